#pragma once

// The application's home page: the five tabs in an animated stack, the black header over the
// Clan, Player and Now tabs (and in live mode), the bottom bar with the notices above it or, in a
// short landscape window, the side rail with the notices alone at the bottom. The same tab widgets
// stay in the stack whichever navigation shows; the Community tab is built at its first visit.
//
//   bar layout                         rail layout (short landscape)
//   ┌ header (tabs 0-2, live) ────┐    ┌rail┬ header ───────────────┐
//   │ stack                       │    │    │ stack                 │
//   ├ notices ────────────────────┤    │    │                       │
//   │ [Clã][Jogador][Agora][..][..]│   ├────┴ notices ────────────┤
//   └─────────────────────────────┘    └──────────────────────────┘
//   live mode or floating window: the stack alone (and the header in live mode).
//
// The shell turns the state's intents into views: the streams page, the reset-filters dialog, the
// store update notice, the private war log notice, and the closing of every overlay when the
// floating window comes up. Tab contents that implement HeaderInsetAware learn the header's inset.
//
// Every press in the shell first reaches HomeShellState::onUserTouch. Esc, Alt+Left and the mouse's
// back button are back requests: live mode closes, or the return offer goes back to live mode.

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class AnimatedIndexedStack;
class HomeShellState;
struct HomeShellDeps;
class NavBar;
class NavRail;
class NoticesColumn;
class ShellHeader;

class HomeShell : public QWidget {
    Q_OBJECT

public:
    // Usage's width classes start here.
    static constexpr int kThreeFrom = 1100;
    static constexpr int kWideFrom = 840;

    using TabBuilder = std::function<QWidget *(int tab, HomeShellState &state, QWidget *parent)>;

    // What deps names must outlive the shell. tabs builds each tab's content (home_tabs::build by
    // default); the Community tab is built at its first visit.
    explicit HomeShell(const HomeShellDeps &deps, QWidget *parent = nullptr, TabBuilder tabs = {});
    ~HomeShell() override;

    HomeShellState &state() const { return *m_state; }
    AnimatedIndexedStack *stack() const { return m_stack; }
    ShellHeader *header() const { return m_header; }
    NavBar *bar() const { return m_bar; }
    NavRail *rail() const { return m_rail; }
    NoticesColumn *notices() const { return m_notices; }
    // The tab's content; nullptr for the Community tab before its first visit.
    QWidget *tabContent(int tab) const;
    bool usesRail() const;
    bool showsHeader() const;
    int headerHeight() const;

    // "three" from kThreeFrom, "wide" from kWideFrom, else "narrow".
    static QString usageLayoutFor(int width);

    // Where Tab goes from here: the header, the shown tab, the notices, the bar or the rail, each in
    // reading order.
    QList<QWidget *> focusOrder() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void relayout();
    void ensureCommunity();
    bool backRequest();
    // The state's intents.
    void openStreamsPage();
    void openSettingsPage(bool fromClanTab);
    static QCoro::Task<void> askResetFilters(QPointer<HomeShell> self);
    static QCoro::Task<void> showStoreNotice(QPointer<HomeShell> self);
    void dismissOverlays();

    HomeShellState *m_state;
    TabBuilder m_tabBuilder;
    AnimatedIndexedStack *m_stack;
    std::array<QWidget *, 5> m_slots{};
    std::array<QPointer<QWidget>, 5> m_contents{};
    ShellHeader *m_header = nullptr;
    NavBar *m_bar;
    NavRail *m_rail;
    NoticesColumn *m_notices;
    ulong m_lastPressTime = 0;
    bool m_pressSeen = false;
};
