#pragma once

// The profile tab of the home shell, built twice: the clan hub (the active saved clan) and the
// player hub (the active saved player). It owns the tab's HubProfileTabState, shows its body inside
// the "clan" / "player" usage screen (active while its tab is selected), follows the shell's
// selected tab, and turns the state's intents into views (snack bars, the private war log notice,
// the player clans sheet, selecting a player).

#include "services/analytics/metric_detail_controller.h"
#include "ui/hub/hub_profile_body.h"
#include "ui/nav/header_inset_aware.h"

#include <QWidget>

class BoolNotifier;
class HomeShellState;
class HubProfileTabState;
class LiveTabLayers;
class ReportExport;
class UsageScreen;

class HubProfileTab : public QWidget, public HeaderInsetAware {
    Q_OBJECT

public:
    // Opens the metric detail page over the context's window.
    using MetricDetailOpener = std::function<void(QWidget *context, MetricDetailArgs args)>;

    // The body shows the profile page for each home data unless content is given, and the tab's own
    // compare page unless compare hooks are given.
    HubProfileTab(bool isClan, HomeShellState &shell, QWidget *parent = nullptr,
                  HubProfileBody::ContentBuilder content = {}, HubProfileBody::CompareHooks compare = {},
                  MetricDetailOpener openMetricDetail = {});
    ~HubProfileTab() override;

    // Builds the clan hub's league card for the page's clan (context: the page, for what it opens).
    using LeagueCardBuilder =
        std::function<QWidget *(QWidget *context, const QString &clanTag, const QString &clanName, qreal topGap,
                                BoolNotifier *shown)>;
    void setLeagueCard(LeagueCardBuilder build) { m_leagueCard = std::move(build); }
    // Opens a clan's league page over the context: the live board's league action.
    using LeagueOpener = std::function<void(QWidget *context, const QString &clanTag, const QString &clanName)>;
    void setLeagueOpener(LeagueOpener open);

    bool isClan() const { return m_isClan; }
    HubProfileTabState &state() const { return *m_state; }
    HubProfileBody *body() const { return m_body; }
    UsageScreen *usageScreen() const { return m_screen; }
    // The live overlay and header controls over the page: the clan hub's only, else null.
    LiveTabLayers *liveLayers() const { return m_live; }

    void setHeaderInset(int inset) override;

    // What the metric detail page opens with for a metric of the shown home data: the tab's
    // filters, clan scope and, in compare mode, the compared side as the rival.
    MetricDetailArgs metricDetailArgs(const HomeData &data, HubMetric metric) const;
    // Opens it; nothing without an opener.
    void openMetricDetail(const HomeData &data, HubMetric metric);

    // Builds the community medal of a tag for the identity band (null for none); pages built
    // afterwards show it.
    using CommunityMedalBuilder = std::function<QWidget *(const QString &tag, bool isClan)>;
    void setCommunityMedalBuilder(CommunityMedalBuilder builder) { m_communityMedal = std::move(builder); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void syncActive();
    void syncScreenName();
    // The live board's scores or scan changed: the band cards that show them are built again.
    void liveScoresChanged();
    QWidget *profilePage(const HomeData &data, QWidget *parent);

    bool m_isClan;
    HomeShellState &m_shell;
    HubProfileTabState *m_state;
    HubProfileBody *m_body;
    UsageScreen *m_screen;
    LiveTabLayers *m_live = nullptr;
    // The tab's report export: one at a time, whichever page started it.
    ReportExport *m_report = nullptr;
    MetricDetailOpener m_openMetricDetail;
    LeagueCardBuilder m_leagueCard;
    CommunityMedalBuilder m_communityMedal;
};
