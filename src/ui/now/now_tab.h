#pragma once

// The Now tab: the black band with the player's own war and the other followed wars (a pager,
// folded at first), and the sheet below with the esports agenda, the community tops and the news,
// under one pull to refresh; before any player is followed, only the empty-state card.
//
//   narrow                                   wide (2+ columns)
//   ┌ band: pager 1/view ──────────┐         ┌ band: pager up to 3/view ─────────────┐
//   ├ sheet ───────────────────────┤         ├ sheet ────────────────────────────────┤
//   │ "Your week" · ranked card     │
//   │ "You might like"             │         │ masonry: agenda | tops… | news        │
//   │ agenda · my tops · news      │         │  (with other tops: two columns, the   │
//   │ "A little more" · other tops │         │   second headed "A little more")      │
//   └──────────────────────────────┘         └───────────────────────────────────────┘
//
// The view is rebuilt from the state after each change (coalesced to one rebuild per turn); the
// pagers keep their stops by key across rebuilds.

#include "services/now/now_rules.h"
#include "ui/nav/header_inset_aware.h"
#include "ui/now/swipe_pager.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>

#include <memory>

class AnimationController;
class BandFold;
class BandScaffold;
class BoolNotifier;
class HomeShellState;
class IntNotifier;
class NowTabState;
class TarvokRefresh;
class UsageScreen;

class NowTab : public QWidget, public HeaderInsetAware {
    Q_OBJECT

public:
    // The shell state must outlive the tab.
    explicit NowTab(HomeShellState &shell, QWidget *parent = nullptr);
    ~NowTab() override;

    NowTabState &state() const { return *m_state; }
    BandFold *fold() const { return m_fold; }
    // The band's pager and the sheet's top pager of my tops (for tests); null when absent.
    SwipePager *bandPager() const { return m_bandPager; }
    // The sheet's widgets in their order from the top, each named by its object name.
    QStringList sheetOrder() const;
    QWidget *sheetContent() const { return m_sheet; }
    bool showsEmptyState() const { return m_empty != nullptr; }
    QWidget *emptyState() const { return m_empty; }

    // What the clan league card of the active player's clan is built with: the tab (for what it
    // opens), the band's fold in the wide band (none in the narrow sheet), the flag it reports whether
    // it shows something into, and the counter it reloads on.
    struct LeagueCardArgs {
        QWidget *context = nullptr;
        QString clanTag;
        AnimationController *fold = nullptr;
        BoolNotifier *shown = nullptr;
        IntNotifier *reload = nullptr;
    };
    // Builds the card; none leaves it out. The tab keeps the card across its rebuilds.
    using LeagueCardBuilder = std::function<QWidget *(const LeagueCardArgs &args)>;
    void setLeagueCard(LeagueCardBuilder build)
    {
        m_leagueCard = std::move(build);
        scheduleRebuild();
    }
    // The clan league card of the current build, null without one.
    QWidget *leagueCardWidget() const { return m_leagueHeld; }
    BoolNotifier *leagueShown() const { return m_leagueShown; }

    void setHeaderInset(int inset) override;
    // Rebuilds now instead of at the next turn.
    void rebuildNow();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool tabVisible() const;
    void scheduleRebuild();
    void rebuild();
    QWidget *buildEmpty();
    QWidget *buildBand(bool wide);
    QWidget *buildSheet(bool wide, int columns);
    QWidget *deck(const QString &name, const QList<CommunityTop> &tops);
    // The ranked card for the player, or null without one installed.
    QWidget *rankedCard(bool inBand);
    // The clan league card for the band or the sheet: the one kept from the last build when it is
    // for the same clan and place, else a new one; null without a clan or a builder.
    QWidget *leagueCard(bool inBand);
    void openRanked();
    SwipePager *keep(const QString &name, SwipePager *pager);

    HomeShellState &m_shell;
    NowTabState *m_state;
    BandFold *m_fold;
    BoolNotifier *m_liveAvailable;
    BoolNotifier *m_rankedShown;
    BoolNotifier *m_leagueShown;
    IntNotifier *m_leagueReload;
    UsageScreen *m_usage;
    QWidget *m_body;
    QPointer<QWidget> m_shown;
    QPointer<QWidget> m_empty;
    QPointer<QWidget> m_sheet;
    QPointer<QWidget> m_bandHolder;
    QPointer<QWidget> m_sheetHolder;
    QPointer<SwipePager> m_bandPager;
    // The pagers of the current build by name, and the stops they stood at: the stop, and the key of
    // the card it showed first, which a new build finds again wherever it now stands.
    struct Stop {
        int index = 0;
        QString key;
    };
    QHash<QString, QPointer<SwipePager>> m_pagers;
    QHash<QString, Stop> m_stops;
    int m_headerInset = 0;
    int m_builtColumns = -1;
    bool m_rebuildQueued = false;
    LeagueCardBuilder m_leagueCard;
    QPointer<QWidget> m_leagueHeld;
    QString m_leagueKey;
};
