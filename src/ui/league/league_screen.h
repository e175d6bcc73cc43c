#pragma once

// The league page of one clan: the black header band with the clan, its favourite and share
// buttons and the summary card (folding as the sheet scrolls), and under it the sheet with the
// loader, the not-in-league or error message, or the dashboard of the Standings, Rounds and Players
// sections (a warning strip above it when the last refresh failed over stored data). Pull to
// refresh while the band is open. A short landscape window with a league shows a section rail
// beside the page instead, the summary scrolling away with the sections. Built from
// LeagueScreenState; while the arrangement stays, a change shows in the views already there: the
// header row and the summary are built again only when what they show changed, the sections take
// the new league in their rows.

#include "services/league/league_screen_state.h"
#include "ui/league/league_players.h"
#include "ui/league/league_rounds.h"
#include "ui/league/league_standings.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class BandFold;
class BandScaffold;
class BandScrollArea;
class SectionRail;
class SectionSpy;
class StagedParts;
class QVBoxLayout;
class SavedTagsState;
class StatsRepository;
class UsageScreen;

namespace clan_war_league_screen {

class ClanWarLeagueScreen : public QWidget {
    Q_OBJECT

public:
    // Widths of the dashboard where its sections change.
    static constexpr int kWideStandingsFrom = 560;
    static constexpr int kWidePlayersFrom = 700;
    static constexpr int kSideBySideFrom = 820;
    static constexpr int kWideMarginsFrom = 1000;
    static constexpr int kMaxWidth = 1360;

    ClanWarLeagueScreen(const QString &clanTag, const QString &clanName, StatsRepository &repository,
                        SavedTagsState *saved, QWidget *parent = nullptr);
    ~ClanWarLeagueScreen() override;

    // Pushes the page over the context's window.
    static void open(QWidget *context, const QString &clanTag, const QString &clanName, StatsRepository &repository,
                     SavedTagsState *saved);

    // How a page shows that the service follows a clan's league wars only (its war log being
    // private); installed by the shell.
    static void setLeagueOnlyNotice(std::function<void(QWidget *context)> show);

    LeagueScreenState *state() const { return m_state; }
    BandFold *fold() const { return m_fold; }
    // The sheet's content now: the loader, a message or the dashboard column.
    QWidget *body() const { return m_body; }
    // The subtitle of the header now.
    QString subtitle() const;
    UsageScreen *usage() const { return m_usage; }
    // The rail layout: a short landscape window with a league.
    bool railLayout() const { return m_railMode; }
    SectionRail *rail() const;
    SectionSpy *spy() const { return m_spy; }
    // The scroll area of the sections now.
    BandScrollArea *list() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    void rebuildViews();
    // The page knows the size of its window: it is in one, or was given a size.
    bool sized() const;
    // The Tab order follows the page's layouts, also after views were built again.
    void syncTabOrder();
    bool wantsRail() const;
    void setRailMode(bool rail);
    QWidget *buildRailPage();
    QWidget *buildHero(bool folding);
    void checkArrangement();
    QWidget *buildHeader();
    QWidget *buildHeaderRow();
    QString headerKey() const;
    QString heroKey(const QList<CwlStanding> &standings) const;
    QWidget *buildBody();
    QWidget *buildStale();
    QWidget *buildDashboard(int width);
    StandingsCard *buildStandings(const QList<CwlStanding> &standings, int width);
    RoundsPanel *buildRounds(const QList<CwlStanding> &standings);
    PlayersPanel *buildPlayers(int width);
    // The Rounds, then the Players section in the places the dashboard kept for them, one a turn.
    void scheduleLater();
    void buildLater();
    // The Summary, Standings, Rounds and Players sections, or the places kept for them.
    QList<QWidget *> sectionKeys() const;
    // The same arrangement with a league: the change goes into the views there.
    bool keepsArrangement() const;
    void updateInPlace();
    // The fresh view takes the old one's place in its layout; the old one leaves.
    static void replace(QWidget *old, QWidget *fresh);
    void reveal(LeagueScreenState::SectionId section);
    // Opens the clan picker; a pick replaces the page by the picked clan's.
    QCoro::Task<void> switchClan();
    int dashboardWidth() const;

    LeagueScreenState *m_state;
    BandFold *m_fold;
    UsageScreen *m_usage = nullptr;
    BandScaffold *m_scaffold = nullptr;
    QWidget *m_bandHolder = nullptr;
    QVBoxLayout *m_bandLayout = nullptr;
    QWidget *m_sheetHolder = nullptr;
    QVBoxLayout *m_sheetLayout = nullptr;
    QWidget *m_bandPage = nullptr;
    QVBoxLayout *m_pagesLayout = nullptr;
    // The rail layout's page and the holders its rebuilds fill.
    QPointer<QWidget> m_railPage;
    QPointer<SectionRail> m_rail;
    QPointer<BandScrollArea> m_railList;
    QVBoxLayout *m_railHeaderLayout = nullptr;
    QVBoxLayout *m_railHeroLayout = nullptr;
    QVBoxLayout *m_railBodyLayout = nullptr;
    QPointer<QWidget> m_railHero;
    SectionSpy *m_spy = nullptr;
    bool m_railMode = false;
    QPointer<QWidget> m_band;
    QPointer<QWidget> m_headerRow;
    QPointer<QWidget> m_hero;
    QString m_headerKey;
    QString m_heroKey;
    QPointer<QWidget> m_body;
    QPointer<PlayersPanel> m_players;
    // Where the Rounds and Players sections go while they are still to be built.
    QPointer<QWidget> m_roundsSlot;
    QPointer<QWidget> m_playersSlot;
    // Builds them; replaced with the dashboard.
    QPointer<StagedParts> m_staged;
    int m_builtWidth = 0;
    QPointer<StandingsCard> m_standings;
    QPointer<RoundsPanel> m_rounds;
    // The body was built with a league; its column and the warning strip in it.
    bool m_builtData = false;
    QPointer<QVBoxLayout> m_bodyLayout;
    QPointer<QWidget> m_stale;
    // The timeline of the last Rounds section: the next one moves its circles from there.
    QList<TimelineNodeState> m_timeline;
    int m_builtBucket = -1;
    bool m_shownData = false;
    // The state's first changes inside the constructor build nothing: the page is built once after them.
    bool m_starting = false;
};

} // namespace clan_war_league_screen
