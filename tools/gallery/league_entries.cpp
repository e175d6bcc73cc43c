// Gallery entries of the league screen's panels and sheets over a generated group of 8 clans and 7
// rounds (three ended, the fourth on its battle day, the fifth preparing, two not drawn): the
// summary card and the table in a league with zones and in one without, the rounds panel in three
// round states, the players panel, the war sheet and the player's league sheet on both tabs.
#include "gallery.h"

#include "data/league/cwl_analyzer.h"
#include "data/league/cwl_history.h"
#include "data/league/cwl_leagues.h"
#include "ui/league/league_player_sheet.h"
#include "ui/league/league_players.h"
#include "ui/league/league_rounds.h"
#include "ui/league/league_standings.h"
#include "ui/league/league_war_sheet.h"
#include "ui/nav/overlay_host.h"
#include "ui/widgets/pressable.h"

#include "league/league_fixture.h"

#include <QVBoxLayout>

namespace gallery {
namespace {

using namespace clan_war_league_screen;

// Both ids must be known to CwlLeagues::byId, because the entries below use its result without a
// check.
constexpr qint64 kChampionIII = 48000016;
constexpr qint64 kLegend = 48000022;

// Generated on the first call and then shared by all the entries here, so the panels and sheets
// show the same season. The first call comes from a builder, not from the registration, and the
// reference stays valid until the program ends.
const CwlData &group()
{
    static const CwlData data = [] {
        const league_fixture::Season s = league_fixture::fullSeason("2024-05", 3);
        return league_fixture::dataOf(s.group, s.wars);
    }();
    return data;
}

// The first clan of the group plays the user's own clan. The group must not be empty, as first()
// requires an element.
QString ownTag()
{
    return group().group().clans.first().tag;
}

QVBoxLayout *pageColumn(QWidget *page)
{
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(20);
    return layout;
}

const bool standings = add(QStringLiteral("league_standings"), [](const Context &c, QWidget *page) {
    const QList<CwlStanding> table = CwlAnalyzer::standings(group());
    // The 32 px are the two side margins of the page. A width of 360 leaves 328 and gives the
    // narrow table, 1000 leaves 968 and gives the wide one; the change comes at 592.
    const bool wide = c.width - 32 >= 560;
    QVBoxLayout *l = pageColumn(page);
    l->addWidget(new HeroCard(group(), ownTag(), table, CwlLeagues::byId(kChampionIII)->name(), {},
                              CwlLeagues::byId(kChampionIII), nullptr, {}));
    l->addWidget(new StandingsCard(table, ownTag(), CwlLeagues::byId(kChampionIII), wide, {}));
    // The last clan's view of a league without zones.
    l->addWidget(new HeroCard(group(), table.last().clan.tag, table, CwlLeagues::byId(kLegend)->name(), {},
                              CwlLeagues::byId(kLegend), nullptr, {}));
    l->addWidget(new StandingsCard(table, table.last().clan.tag, CwlLeagues::byId(kLegend), wide, {}));
    return 0;
});

const bool rounds = add(QStringLiteral("league_rounds"), [](const Context &, QWidget *page) {
    const QList<CwlStanding> table = CwlAnalyzer::standings(group());
    QVBoxLayout *l = pageColumn(page);
    // The current round is read from the data, while 1, 5 and 6 are fixed and rely on how many
    // rounds the fixture has played. A change to the argument of fullSeason may give these three
    // numbers other states.
    for (int round : {group().currentRound(), 1, 5, 6})
        l->addWidget(new RoundsPanel(group(), ownTag(), table, round, {}, {}));
    return 0;
});

const bool players = add(QStringLiteral("league_players"), [](const Context &c, QWidget *page) {
    // Same calculation as for the standings but with a higher limit: the players panel turns wide
    // from a page width of 732.
    const bool wide = c.width - 32 >= 700;
    QVBoxLayout *l = pageColumn(page);
    l->addWidget(new PlayersPanel(group(), ownTag(), std::nullopt, CwlPlayerSort::stars, false, wide, {}));
    l->addWidget(new PlayersPanel(group(), ownTag(), kAllClans, CwlPlayerSort::destruction, false, wide, {}));
    return 0;
});

// Returns a fixed height because the layout holds only an empty widget and could not give a useful
// one. That widget serves as the context from which the scripts open their sheets.
int leagueHost(const Context &, QWidget *page)
{
    auto *screen = new QWidget;
    screen->setObjectName(QStringLiteral("league_context"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    new OverlayHost(page);
    return 900;
}

// The name has to match the one set in leagueHost. The context is looked up again because the
// builder and the script share nothing but the page.
QWidget *leagueContext(QWidget *page)
{
    return page->findChild<QWidget *>(QStringLiteral("league_context"));
}

const bool warSheet = add(QStringLiteral("league_war_sheet"), leagueHost, [](QWidget *page) {
    // The sheet is opened after the page is shown, when it already has its size. The round must
    // have at least one war for first(), so only a round that has been drawn can be used.
    const CwlRound round = CwlAnalyzer::round(group(), group().currentRound(), ownTag());
    showWar(leagueContext(page), round.wars.first(), ownTag(), {});
});

const bool warSheetPrep = add(QStringLiteral("league_war_sheet_preparation"), leagueHost, [](QWidget *page) {
    const CwlRound round = CwlAnalyzer::round(group(), 5, ownTag());
    showWar(leagueContext(page), round.wars.first(), ownTag(), {});
});

QString firstPlayer()
{
    return group().group().clans.first().members.first().tag;
}

// A previous season of three wars: a triple, a miss and a two-star hit.
QCoro::Task<QList<CwlPastSeason>> pastSeasons(QString, QString)
{
    // The parameters are ignored, so any player gets this same season. The coroutine awaits
    // nothing, and a QCoro task starts when it is called, so the result is ready as soon as the
    // caller has the task.
    CwlPastSeason s{2024, 4, {}};
    // The wars fall on 2, 3 and 4 April at 10:00 UTC, through addDays(1) and addDays(2) below.
    const QDateTime day(QDate(2024, 4, 2), QTime(10, 0), QTimeZone::utc());
    s.wars.append(CwlPastWar{day, QStringLiteral("Clan 1"), QStringLiteral("Lobos do Norte"), 1, 3, 100, 4, 2, 71, true});
    s.wars.append(CwlPastWar{day.addDays(1), QStringLiteral("Clan 1"), QStringLiteral("Tarvok Elite"), 0, 0, 0, {}, 0, 0, false});
    s.wars.append(CwlPastWar{day.addDays(2), QStringLiteral("Clan 1"), QString(), 1, 2, 88, 7, 3, 100, true});
    co_return QList<CwlPastSeason>{s};
}

const bool playerSheet = add(QStringLiteral("league_player_sheet"), leagueHost, [](QWidget *page) {
    showPlayerLeague(leagueContext(page), group(), PastSeasonsFn(pastSeasons), firstPlayer());
});

const bool playerSheetPast = add(QStringLiteral("league_player_sheet_previous"), leagueHost, [](QWidget *page) {
    showPlayerLeague(leagueContext(page), group(), PastSeasonsFn(pastSeasons), firstPlayer());
    // The first step lets the sheet come in before it is looked up and switched; the second, after
    // select, lets the change of tab run. If no sheet is found the switch is skipped and the
    // picture is still taken.
    advance(400);
    if (auto *sheet = page->findChild<PlayerLeagueSheet *>())
        sheet->select(1);
    advance(400);
});

} // namespace
} // namespace gallery
