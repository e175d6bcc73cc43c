#pragma once

// The profile tab of the home shell, built twice: the clan hub (the active saved clan) and the
// player hub (the active saved player). It owns the tab's HubProfileTabState, shows its body inside
// the "clan" / "player" usage screen (active while its tab is selected), follows the shell's
// selected tab, and turns the state's intents into views (snack bars, the private war log notice,
// the player clans sheet, selecting a player).

#include "ui/hub/hub_profile_body.h"
#include "ui/shell/header_inset_aware.h"

#include <QWidget>

class HomeShellState;
class HubProfileTabState;
class UsageScreen;

class HubProfileTab : public QWidget, public HeaderInsetAware {
    Q_OBJECT

public:
    // content builds the page for one home data; without compare hooks the tab's own compare page
    // is used.
    HubProfileTab(bool isClan, HomeShellState &shell, HubProfileBody::ContentBuilder content,
                  HubProfileBody::CompareHooks compare = {}, QWidget *parent = nullptr);
    ~HubProfileTab() override;

    bool isClan() const { return m_isClan; }
    HubProfileTabState &state() const { return *m_state; }
    HubProfileBody *body() const { return m_body; }
    UsageScreen *usageScreen() const { return m_screen; }

    void setHeaderInset(int inset) override;

private:
    void syncActive();
    void syncScreenName();

    bool m_isClan;
    HomeShellState &m_shell;
    HubProfileTabState *m_state;
    HubProfileBody *m_body;
    UsageScreen *m_screen;
};
