// The clan hub's live board state: the home data's wars before the first scan, the card factory's
// identity and actions, opening one war in live mode, the actions that lead out of the board, the
// scores of other wars, the floating window's choice of war and the overlay's covered report.

#include "core/l10n.h"
#include "core/tag_form.h"
#include "core/time/clock.h"
#include "data/api_exception.h"
#include "data/repositories/stats_repository.h"
#include "platform/memory_preferences_store.h"
#include "services/home_shell_state.h"
#include "services/hub/hub_profile_tab_state.h"
#include "services/live/live_hub_state.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "support/fake_hub_source.h"
#include "support/fake_live_source.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace live_hub_state_test {

namespace {

using testsupport::FakeHubSource;

// Counts a signal's emissions.
struct Count {
    int size() const { return n; }
    int n = 0;
};
using testsupport::FakeLiveSource;

// Made at each use, so that the local time is read by the test that uses it.
QDateTime localNow()
{
    // Noon leaves the war times, an hour either side of it, on the same day: 11:00 to 13:00 on 10
    // May 2026.
    return QDateTime(QDate(2026, 5, 10), QTime(12, 0));
}

// Builds a war of five a side that began an hour before the clock's start and ends an hour after
// it. An empty opponent tag leaves the opponent's name empty too, which the tests use for an
// unnamed opponent.
LiveWar liveWar(const QString &clan, const QString &opponent, const QString &state, int stars = 3,
                int opponentStars = 1)
{
    LiveWar w;
    w.clan.tag = clan;
    w.clan.name = QStringLiteral("Clan ") + clan;
    w.opponent.tag = opponent;
    w.opponent.name = opponent.isEmpty() ? QString() : QStringLiteral("Foe ") + opponent;
    w.state = state;
    w.endTime = localNow().addSecs(3600);
    w.startTime = localNow().addSecs(-3600);
    w.teamSize = 5;
    w.clan.stars = stars;
    w.opponent.stars = opponentStars;
    return w;
}

// A war row of the home data's summary.
RecentClanWar homeWar(const QString &warKey, const QString &clanName, const QString &opponentName,
                      const QString &state, const QString &result = {})
{
    RecentClanWar w;
    w.warKey = warKey;
    w.clanName = clanName;
    w.opponentName = opponentName;
    // The tag comes from the name, so "Yak" gives "#YAK". "Mole" gives "#MOLE", which a live key
    // later spells "#M0LE" with a zero.
    w.opponentTag = QStringLiteral("#") + opponentName.toUpper();
    w.state = state;
    // Without a result of its own the row repeats its state there. A test that needs the two to
    // differ, such as a blank state with a result that names the phase, must pass both.
    w.result = result.isEmpty() ? state : result;
    w.date = localNow().addSecs(3600);
    return w;
}

// Name and tag are written both to the home data and to its clan summary. The summary is what
// makes this a clan's data: home data with just a player summary yields no live entries.
HomeData clanHome(const QString &name, const QString &tag, const QList<RecentClanWar> &wars)
{
    HomeData d;
    d.name = name;
    d.tag = tag;
    ClanSummary summary;
    summary.name = name;
    summary.tag = tag;
    summary.recentWars = wars;
    d.clanSummary = summary;
    return d;
}

// The order of the members matters. The clock and scheduler come before the overrides that refer
// to them, and the stores before the states and the shell built on them. Members are destroyed in
// reverse, so nothing outlives what it refers to.
class LiveHubStateTest : public ::testing::Test {
protected:
    ManualClock clock{localNow()};
    ScopedClockOverride useClock{clock};
    ManualScheduler scheduler{clock};
    ScopedSchedulerOverride useScheduler{scheduler};
    MemoryPreferencesStore prefs;
    ScopedPreferencesOverride prefsOverride{prefs};
    SavedTagsState clans{prefs, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems};
    SavedTagsState players{prefs, SavedTagsState::kPlayerStorageKey};
    FilterState filters{prefs};
    StatsRepository repo;
    HomeShellState shell{HomeShellDeps{players, clans, filters, repo}};
    FakeHubSource hubSource;
    FakeLiveSource source;
    // The wars that the fake source reports, keyed by normalised clan tag such as "#2PPY". Fill it
    // before started(), which already runs the first scan.
    QMap<QString, LiveWar> wars;
    std::unique_ptr<HubProfileTabState> tab;

    void SetUp() override
    {
        L10n::setLang(QStringLiteral("en"));
        shell.setMounted(true);
        // The map is read when a scan asks, not when the answer is installed. A tag without a war
        // is left out of the result instead of getting an empty war.
        source.batchAnswer = [this](const QStringList &tags) {
            LiveWarsResult r;
            for (const QString &t : tags)
                if (wars.contains(tag_form::request(t)))
                    r.wars.insert(tag_form::request(t), wars.value(tag_form::request(t)));
            return r;
        };
    }

    void TearDown() override
    {
        // Held scans end before the tab goes.
        for (testsupport::HeldReply<LiveWarsResult> &reply : source.heldBatch)
            if (!reply.done())
                reply.resolve({});
        // A minute on the manual clock lets pending timers run while the tab and the sources it
        // uses still exist. The tab goes next, then the events it leaves queued are handled.
        scheduler.advance(60'000);
        tab.reset();
        QCoreApplication::processEvents();
        // The language is set for the whole process, so it would otherwise stay English for the
        // tests that follow.
        L10n::setLang(QStringLiteral("pt"));
    }

    // Saves the clans, scans them and returns the board.
    LiveHubState &started()
    {
        HubProfileTabDeps deps{true, clans, players, nullptr, filters, hubSource.source(), nullptr, &shell, &source};
        // The hub is reached through this tab, so the returned reference is good only as long as
        // the tab lives. Another call to started() replaces the tab and with it the hub.
        tab = std::make_unique<HubProfileTabState>(std::move(deps));
        tab->setActive(true);
        tab->startLive();
        // Runs what is due now without moving the clock, then delivers the queued events. On
        // return the first scan has been answered from `wars`, unless the test set holdBatch, in
        // which case its reply waits in heldBatch.
        scheduler.runDue();
        QCoreApplication::processEvents();
        return *tab->liveHub();
    }

    void save(const QString &tag, const QString &name)
    {
        clans.addKeepingActive(tag, name);
        QCoreApplication::processEvents();
    }

    // The entry's tag is normalised but `clanTag` is compared as given, so callers must pass the
    // normalised form, "#2PPY" and not "2ppy". When no entry matches, the test is marked as failed
    // and goes on with an empty entry.
    static LiveEntry entryOf(const LiveHubState &hub, const QString &clanTag)
    {
        for (const LiveEntry &e : hub.liveEntries())
            if (tag_form::request(e.tag) == clanTag)
                return e;
        ADD_FAILURE() << "no entry for " << clanTag.toStdString();
        return {};
    }
};

} // namespace

TEST(LiveHubHomeEntries, HomeDataWarsInBattleAndInPreparationBecomeEntriesInBoardOrder)
{
    // This test runs without the fixture, so it sets the language itself and puts it back at the
    // end.
    L10n::setLang(QStringLiteral("en"));
    const RecentClanWar won = homeWar("2PPY1746878400", "Alpha", "Zeta", "WAR_ENDED", "WIN");
    // An ended war that still waits for its result is no more live than one already won: neither
    // may appear in the lists below.
    const RecentClanWar waiting = homeWar("2PPY1746878401", "Alpha", "Quill", "WAR_ENDED", "WAITING");
    // The state is blank and the phase stands in the result, with spaces around it and in lower
    // case. The war must still count as in preparation.
    const RecentClanWar preparing = homeWar("8QQG1746878402", "Beta", "Yak", "", " preparation ");
    const RecentClanWar blankName = homeWar("9CCC1746878403", "  ", "Mole", "IN_WAR");
    // "INWAR" without the underscore must also be taken as in battle, and an empty war key must
    // not drop the row.
    const RecentClanWar noKey = homeWar("", "alpha", "Bee", "INWAR");
    const RecentClanWar badKey = homeWar("not-a-key", "Gamma", "Ant", "IN_WAR");
    const HomeData home =
        clanHome("Alpha", "#2PPY", {won, preparing, waiting, blankName, noKey, badKey});
    HomeData player;
    player.name = "Nia";
    player.tag = "#P2Q";
    player.playerSummary = PlayerSummary{};

    // The wars in battle first, then those in preparation, each in summary order.
    QStringList keys;
    for (const RecentClanWar &w : live_hub::homeWars(home))
        keys.append(w.warKey);
    // Of the six rows, the two ended ones fall out. The three in battle keep their summary order
    // (Mole, Bee, Ant), and Yak's, in preparation, moves behind them although it came second.
    EXPECT_EQ(keys, (QStringList{"9CCC1746878403", "", "not-a-key", "8QQG1746878402"}));

    struct Want {
        QString name, tag, opponent;
        // EXPECT_EQ on the two lists compares their elements with this operator.
        bool operator==(const Want &) const = default;
    };
    struct Case {
        const char *what;
        std::optional<HomeData> data;
        QList<Want> want;
    };
    // In the last case the row with the blank name becomes "Alpha" and sorts as "alpha", level
    // with Bee's row, so the opponent decides: Bee before Mole. The name itself keeps its case.
    // "9CCC1746878403" is the tag 9CCC followed by ten digits and gives "#9CCC"; the empty key and
    // "not-a-key" give no tag, so those rows take "#2PPY".
    const QList<Case> cases = {
        {"no home data", std::nullopt, {}},
        {"a player's home data", player, {}},
        {"a clan without wars live", clanHome("Alpha", "#2PPY", {won, waiting}), {}},
        // Sorted by clan name then opponent, lower case: a blank row name takes the home data's;
        // the tag comes from the war key, else the home data's.
        {"a clan's wars",
         home,
         {{"alpha", "#2PPY", "Bee"}, {"Alpha", "#9CCC", "Mole"}, {"Beta", "#8QQG", "Yak"},
          {"Gamma", "#2PPY", "Ant"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<Want> got;
        for (const LiveEntry &e : live_hub::homeEntries(c.data))
            got.append({e.name, e.tag, e.war.opponentName});
        EXPECT_EQ(got, c.want);
    }
    L10n::setLang(QStringLiteral("pt"));
}

// The tab's home data stands in for the scan until the first result, an empty one too; from then
// on only scans change the entries, and the first one drops no square of the home data's wars.
TEST_F(LiveHubStateTest, TheHomeDataWarsStandInUntilTheFirstScanResultEvenAnEmptyOne)
{
    save("#2PPY", "Alpha");
    const RecentClanWar yak = homeWar("2PPY1746878400", "Alpha", "Yak", "IN_WAR");
    // The blank clan name must be filled from the home data. Both wars then sort under "alpha",
    // and Mole comes before Yak.
    const RecentClanWar mole = homeWar("2PPY1746878401", "", "Mole", "PREPARATION");
    ClanSummary summary = *clanHome("Alpha", "#2PPY", {yak, mole}).clanSummary;
    // A live key is the clan's tag, a bar and the opponent's tag, both normalised; this is why the
    // letter O of "#MOLE" is a zero here.
    const QString yakKey = QStringLiteral("#2PPY|#YAK"), moleKey = QStringLiteral("#2PPY|#M0LE");
    // The squares are stored before the tab is built, so the board starts with both wars placed
    // and the test can tell whether a scan removes one.
    prefs.setStringList(LiveBoardState::kSlotsKey, {moleKey, yakKey});

    for (const bool emptyScan : {false, true}) {
        SCOPED_TRACE(emptyScan ? "an empty first scan" : "a first scan with one war");
        source.holdBatch = true;
        // The answered reply of the first pass is still in the list. Without this the second pass
        // would count two held scans where one is expected.
        source.heldBatch.clear();
        LiveHubState &hub = started();
        Count rebuilds;
        QObject::connect(&hub, &LiveHubState::rebuildRequested, [&] { ++rebuilds.n; });
        ASSERT_EQ(source.heldBatch.size(), 1);
        ASSERT_FALSE(hub.scan().lastScan().has_value());

        // The page shows the tab's home data: its wars stand in, in board order.
        EXPECT_TRUE(hub.liveEntries().isEmpty());
        tab->setShownData(tab->buildClanHomeData("#2PPY", summary, std::nullopt, std::nullopt));
        QCoreApplication::processEvents();
        QStringList keys;
        for (const LiveEntry &e : hub.liveEntries())
            keys.append(live_scan::liveKeyOf(e));
        EXPECT_EQ(keys, (QStringList{moleKey, yakKey})); // "alpha" and Mole before "alpha" and Yak
        EXPECT_EQ(hub.board().entries(), hub.liveEntries());
        // A lower bound, because the test needs the page to be told of the change but does not fix
        // how many times.
        EXPECT_GE(rebuilds.n, 1);
        EXPECT_EQ(hub.board().liveSlots(), (QList<LiveSlot>{moleKey, yakKey}));

        LiveWarsResult result;
        if (!emptyScan)
            result.wars.insert("#2PPY", liveWar("#2PPY", "#YAK", "inWar"));
        source.heldBatch.first().resolve(result);
        // Turned off after the reply is given, so that later scans are answered at once and do not
        // pile up as held ones.
        source.holdBatch = false;
        QCoreApplication::processEvents();
        ASSERT_TRUE(hub.scan().lastScan().has_value());
        const QList<LiveEntry> scanned = hub.liveEntries();
        ASSERT_EQ(scanned.size(), emptyScan ? 0 : 1);
        if (!emptyScan) {
            EXPECT_EQ(live_scan::liveKeyOf(scanned.first()), yakKey);
            // The scan names the clan "Clan #2PPY" while the home data calls it "Alpha", so this
            // name proves that the entry was replaced and not merely kept.
            EXPECT_EQ(scanned.first().war.clanName, QStringLiteral("Clan #2PPY"));
        }
        EXPECT_EQ(hub.board().entries(), scanned);
        // Before the first scan nothing was a scan's war: no square is dropped for leaving it.
        EXPECT_EQ(hub.board().liveSlots(), (QList<LiveSlot>{moleKey, yakKey}));

        // New home data no longer changes the entries.
        tab->setShownData(clanHome("Alpha", "#2PPY", {homeWar("2PPY1746878409", "Alpha", "Newt", "IN_WAR")}));
        QCoreApplication::processEvents();
        EXPECT_EQ(hub.liveEntries(), scanned);
        EXPECT_EQ(hub.board().entries(), scanned);
        // Ends the hub while `rebuilds`, which the connected lambda writes to, is still in scope.
        // It also means the old tab is gone before the next pass builds its own.
        tab.reset();
        QCoreApplication::processEvents();
    }
}

TEST_F(LiveHubStateTest, TheFactoryGivesEachFormItsIdentityInsetAndActions)
{
    save("#2PPY", "Alpha");
    save("#8QQG", "Beta");
    save("#9CCC", "Gamma");
    wars.insert("#2PPY", liveWar("#2PPY", "#YYY", "inWar"));
    wars.insert("#8QQG", liveWar("#8QQG", "#LLL", "preparation"));
    // An opponent without a tag still has a live key, "#9CCC|#", so the card keeps an identity,
    // but there is no opponent page to open and nothing to compare with.
    wars.insert("#9CCC", liveWar("#9CCC", "", "inWar"));
    LiveHubState &hub = started();
    ASSERT_EQ(hub.liveEntries().size(), 3);

    struct Case {
        const char *name;
        QString clan;
        LiveCardOptions options;
        QString identity;
        double topInset;
        bool toggle;
        bool actions;  // clan, player, league
        bool opponent; // opponent page and comparison
    };
    const auto opts = [](bool autoMode, bool canMax, bool compact, bool maximized, bool pip) {
        LiveCardOptions o;
        o.autoMode = autoMode;
        o.canMaximize = canMax;
        o.compact = compact;
        o.maximized = maximized;
        o.pip = pip;
        return o;
    };
    // The identity is "card|", the live key, then compact, maximised and floating. Auto mode is
    // not part of it, so the focus card and the maximised card share one identity and differ in
    // the inset, 64 against 0, and in the control. The maximise control needs canMaximize, no auto
    // mode, no floating window, and a war in battle or already maximised. The floating window has
    // none of the actions that leave the board.
    const Case cases[] = {
        {"square in war", "#2PPY", opts(false, true, true, false, false), "card|#2PPY|#YYY|true|false|false", 0,
         true, true, true},
        {"single card", "#2PPY", opts(false, false, false, false, false), "card|#2PPY|#YYY|false|false|false", 0,
         false, true, true},
        {"focus card", "#2PPY", opts(true, true, false, true, false), "card|#2PPY|#YYY|false|true|false", 64,
         false, true, true},
        {"maximised, not focus", "#2PPY", opts(false, true, false, true, false), "card|#2PPY|#YYY|false|true|false",
         0, true, true, true},
        {"floating window", "#2PPY", opts(false, true, false, false, true), "card|#2PPY|#YYY|false|false|true", 0,
         false, false, false},
        {"in preparation", "#8QQG", opts(false, true, true, false, false), "card|#8QQG|#LLL|true|false|false", 0,
         false, true, true},
        {"blank opponent tag", "#9CCC", opts(false, true, true, false, false), "card|#9CCC|#|true|false|false", 0,
         true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const LiveCardSpec spec = hub.liveCardFor(entryOf(hub, c.clan), c.options);
        EXPECT_EQ(spec.identity, c.identity);
        EXPECT_EQ(spec.topInset, c.topInset);
        EXPECT_EQ(bool(spec.onToggleMaximize), c.toggle);
        EXPECT_EQ(bool(spec.onOpenClan), c.actions);
        EXPECT_EQ(bool(spec.onOpenPlayer), c.actions);
        EXPECT_EQ(bool(spec.onOpenLeague), c.actions);
        EXPECT_EQ(bool(spec.onOpenOpponent), c.opponent);
        EXPECT_EQ(bool(spec.onCompare), c.opponent);
        EXPECT_EQ(spec.params.clanTag, entryOf(hub, c.clan).tag);
        EXPECT_TRUE(spec.params.onLive && spec.params.onEnded);
    }

    // The war in preparation gets its control back once it is the maximised one, and it restores.
    hub.toggleLiveMaximize(QStringLiteral("#8QQG|#LLL"));
    const LiveCardSpec maximised = hub.liveCardFor(entryOf(hub, "#8QQG"), opts(false, true, false, true, false));
    ASSERT_TRUE(maximised.onToggleMaximize);
    // Toggling the key that is already maximised clears it, so one action serves both to maximise
    // and to restore.
    maximised.onToggleMaximize();
    EXPECT_EQ(hub.maximizedKey(), std::nullopt);
    const LiveCardSpec square = hub.liveCardFor(entryOf(hub, "#2PPY"), opts(false, true, true, false, false));
    square.onToggleMaximize();
    EXPECT_EQ(hub.maximizedKey(), QStringLiteral("#2PPY|#YYY"));

    // The league action opens the league page of the card's clan, by the hub's opener.
    QStringList leagues;
    // No opener is set yet, so this call must do nothing: the list checked below holds a single
    // line. The same spec works once the opener is set, because the action looks it up when it is
    // called and not when the card is made.
    square.onOpenLeague();
    hub.setLeagueOpener([&](const QString &tag, const QString &name) { leagues << tag + QLatin1Char(' ') + name; });
    square.onOpenLeague();
    EXPECT_EQ(leagues, QStringList{entryOf(hub, "#2PPY").tag + QLatin1Char(' ') + square.params.clanName});
}

TEST_F(LiveHubStateTest, BoardMemoryOutlivesTheCardsAndOnlyStarChangesBumpTheTick)
{
    save("#2PPY", "Alpha");
    wars.insert("#2PPY", liveWar("#2PPY", "#YYY", "inWar"));
    LiveHubState &hub = started();
    const LiveEntry e = entryOf(hub, "#2PPY");
    const LiveCardSpec first = hub.liveCardFor(e);
    // No card has reported a live war yet, so the board has none to hand on, although the scan
    // already found this one.
    EXPECT_FALSE(first.params.initialLive);
    // The set belongs to the board's memory and is shared through the params, so a key added by
    // one card is seen by the next card of the same war.
    first.params.seenInsightKeys->insert(QStringLiteral("lead|clan"));

    Count ticks;
    QObject::connect(&hub, &LiveHubState::liveTickChanged, &hub, [&ticks] { ++ticks.n; });
    // The scan left the score at 3 to 1. The report of 4 to 1 is a change, its repeat is not, and
    // 4 to 3 is one again: three reports, two ticks.
    first.params.onLive(liveWar("#2PPY", "#YYY", "inWar", 4, 1));
    first.params.onLive(liveWar("#2PPY", "#YYY", "inWar", 4, 1));
    first.params.onLive(liveWar("#2PPY", "#YYY", "inWar", 4, 3));
    EXPECT_EQ(ticks.size(), 2);
    EXPECT_EQ(hub.liveTick(), 2);

    // A card made later for another view starts from the board's war and its delivered keys.
    LiveCardOptions square;
    square.compact = true;
    const LiveCardSpec second = hub.liveCardFor(e, square);
    ASSERT_TRUE(second.params.initialLive);
    // The entry passed in still carries the scan's war with one opponent star. The 3 can come only
    // from the last report the board kept.
    EXPECT_EQ(second.params.initialLive->opponent.stars, 3);
    EXPECT_EQ(second.params.seenInsightKeys, first.params.seenInsightKeys);
    EXPECT_TRUE(second.params.seenInsightKeys->contains(QStringLiteral("lead|clan")));
}

TEST_F(LiveHubStateTest, OpeningOneWarMaximisesTheWarInBattleOfThatClanOrOpponent)
{
    save("#2PPY", "Alpha");
    save("#8QQG", "Beta");
    wars.insert("#2PPY", liveWar("#2PPY", "#YYY", "inWar"));
    wars.insert("#8QQG", liveWar("#8QQG", "#LLL", "preparation"));
    LiveHubState &hub = started();

    struct Case {
        const char *name;
        QString tag;
        std::optional<QString> maximized;
    };
    // With a war in preparation, or none at all, live mode still opens and auto mode still ends,
    // but nothing is maximised.
    const Case cases[] = {
        {"the clan's tag, not normalised", " 2ppy", QStringLiteral("#2PPY|#YYY")},
        {"the opponent's tag", "#YYY", QStringLiteral("#2PPY|#YYY")},
        {"a war in preparation only", "#8QQG", std::nullopt},
        {"no war at all", "#QQQ", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts back the opposite of what the call should bring about, so that no case passes on
        // what the one before it left behind.
        hub.toggleLiveMaximize(std::nullopt);
        hub.setLiveAuto(true);
        shell.setLiveMode(false);
        hub.openLiveWarOf(c.tag);
        EXPECT_TRUE(shell.liveMode());
        EXPECT_FALSE(hub.liveAuto());
        EXPECT_EQ(hub.maximizedKey(), c.maximized);
    }

    // The shell's request is taken (set back to none) before the war opens, so it can come again.
    hub.toggleLiveMaximize(std::nullopt);
    shell.setLiveMode(false);
    // The hub acts on the request within this call: no events are run before the checks.
    shell.openLiveWar(QStringLiteral("#YYY"));
    EXPECT_EQ(shell.liveWarRequest(), std::nullopt);
    EXPECT_TRUE(shell.liveMode());
    EXPECT_EQ(hub.maximizedKey(), QStringLiteral("#2PPY|#YYY"));
}

TEST_F(LiveHubStateTest, OpeningASavedClanLeavesLiveModeAndAnUnsavedOneIsFollowedFirst)
{
    save("#2PPY", "Alpha");
    save("#8QQG", "Beta");
    // Makes the other clan the active one, so that the later change to "#8QQG" can be credited to
    // openLiveClan.
    clans.select("#2PPY");
    wars.insert("#2PPY", liveWar("#2PPY", "#8QQG", "inWar"));
    LiveHubState &hub = started();

    shell.setLiveMode(true);
    // The tag comes without "#" and in lower case, yet must be recognised as the saved clan. It is
    // then selected at once, with no registration.
    hub.openLiveClan(QStringLiteral("8qqg"), QStringLiteral("Beta"));
    EXPECT_FALSE(shell.liveMode());
    EXPECT_EQ(clans.activeTag(), QStringLiteral("#8QQG"));
    EXPECT_TRUE(hubSource.registerCalls.isEmpty());

    shell.setLiveMode(true);
    hub.openLiveClan(QStringLiteral("#VVV"), QStringLiteral("Vega"));
    // An unsaved clan is registered first, and the answer arrives later. The clock and the event
    // queue must both move before the clan is active and live mode closes.
    scheduler.advance(1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(hubSource.registerCalls, QStringList{"#VVV"});
    EXPECT_EQ(clans.activeTag(), QStringLiteral("#VVV"));
    EXPECT_FALSE(shell.liveMode());

    // A private war log: the clan is not added and live mode stays open.
    hubSource.registerError = ApiException(QStringLiteral("private"), 403);
    shell.setLiveMode(true);
    hub.openLiveClan(QStringLiteral("#RRR"), QStringLiteral("Rho"));
    scheduler.advance(1000);
    QCoreApplication::processEvents();
    EXPECT_TRUE(shell.liveMode());
    EXPECT_EQ(clans.activeTag(), QStringLiteral("#VVV"));
}

TEST_F(LiveHubStateTest, OpeningAPlayerScopesTheFilterToTheClanSavesThePlayerAndSelectsIt)
{
    save("#2PPY", "Alpha");
    wars.insert("#2PPY", liveWar("#2PPY", "#YYY", "inWar"));
    LiveHubState &hub = started();
    QStringList selected;
    QObject::connect(tab.get(), &HubProfileTabState::selectPlayerRequested, tab.get(),
                     [&selected](const QString &tag) { selected.append(tag); });
    const LiveCardSpec spec = hub.liveCardFor(entryOf(hub, "#2PPY"));
    LiveMember member;
    // Spaces, lower case and the missing "#" are all normalised on the way, so the page is asked
    // for "#P0Q".
    member.tag = QStringLiteral(" p0q ");
    member.name = QStringLiteral("Nia");
    member.townhallLevel = 15;
    spec.onOpenPlayer(member);
    scheduler.advance(1000);
    QCoreApplication::processEvents();

    EXPECT_EQ(selected, QStringList{"#P0Q"});
    EXPECT_FALSE(filters.allClans);
    EXPECT_EQ(filters.selectedClans, QStringList{"#2PPY"});
    ASSERT_EQ(players.items().size(), 1);
    EXPECT_EQ(players.items().first().name, QStringLiteral("Nia"));
    EXPECT_EQ(players.items().first().thLevel, 15);
    // The player is saved with the clan name of the war on the card, "Clan #2PPY", and not with
    // the name "Alpha" under which the clan was saved.
    EXPECT_EQ(players.items().first().clanName, QStringLiteral("Clan #2PPY"));
}

TEST_F(LiveHubStateTest, ComparingWithTheOpponentRegistersItAndLeavesLiveMode)
{
    save("#2PPY", "Alpha");
    wars.insert("#2PPY", liveWar("#2PPY", "#YYY", "inWar"));
    LiveHubState &hub = started();
    shell.setLiveMode(true);
    // The action takes the opponent from the card's war, so the caller passes no tag. The
    // registration it starts is finished by the clock and event steps that follow.
    hub.liveCardFor(entryOf(hub, "#2PPY")).onCompare();
    scheduler.advance(1000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(shell.liveMode());
    EXPECT_EQ(hubSource.registerCalls, QStringList{"#YYY"});
    EXPECT_EQ(tab->compareTag(), QStringLiteral("#YYY"));
}

TEST_F(LiveHubStateTest, ScoresListTheWarsInBattleWithTheBoardsStarsAndANameForAnUnnamedOpponent)
{
    save("#2PPY", "Alpha");
    save("#8QQG", "Beta");
    save("#9CCC", "Gamma");
    wars.insert("#2PPY", liveWar("#2PPY", "#YYY", "inWar", 5, 2));
    wars.insert("#8QQG", liveWar("#8QQG", "#LLL", "preparation"));
    wars.insert("#9CCC", liveWar("#9CCC", "", "inWar", 1, 0));
    LiveHubState &hub = started();
    // A live report raises the score from the scan's 5 to 2 to 7 to 4. The war of "#9CCC" gets no
    // report, so its score stays as scanned.
    hub.onLive(QStringLiteral("#2PPY|#YYY"), liveWar("#2PPY", "#YYY", "inWar", 7, 4));

    struct Case {
        QString lang;
        QString unnamed;
    };
    for (const Case &c : {Case{"en", "Opponent"}, Case{"pt", "Oponente"}, Case{"es", "Oponente"}}) {
        SCOPED_TRACE(c.lang.toStdString());
        L10n::setLang(c.lang);
        const QList<LiveScore> scores = hub.scoresFor(hub.liveEntries());
        ASSERT_EQ(scores.size(), 2);
        // The opponent's stars come before the clan's: the report had 7 for the clan and 4 for the
        // opponent, and the score reads 4, 7. The war in preparation is left out, which makes
        // "#9CCC" the second score.
        EXPECT_EQ(scores[0], (LiveScore{"Clan #2PPY", "Foe #YYY", 4, 7}));
        EXPECT_EQ(scores[1], (LiveScore{"Clan #9CCC", c.unnamed, 0, 1}));
    }
}

TEST_F(LiveHubStateTest, TheFloatingWindowShowsTheKeyedWarElseTheActiveClansWarInBattleElseTheFirst)
{
    save("#2PPY", "Alpha");
    save("#8QQG", "Beta");
    save("#9CCC", "Gamma");
    wars.insert("#2PPY", liveWar("#2PPY", "#YYY", "preparation"));
    wars.insert("#8QQG", liveWar("#8QQG", "#LLL", "inWar"));
    wars.insert("#9CCC", liveWar("#9CCC", "#KKK", "inWar"));
    LiveHubState &hub = started();
    const QList<LiveEntry> all = hub.liveEntries();
    const auto keyOf = [&](const std::optional<QString> &key) {
        const std::optional<LiveEntry> e = hub.pipEntry(all, key);
        return e ? live_scan::liveKeyOf(*e) : QString();
    };
    clans.select("#9CCC");
    // A key that matches wins over the other rules, even though this war is still in preparation
    // and another clan is active.
    EXPECT_EQ(keyOf(QStringLiteral("#2PPY|#YYY")), QStringLiteral("#2PPY|#YYY"));
    EXPECT_EQ(keyOf(std::nullopt), QStringLiteral("#9CCC|#KKK"));
    clans.select("#2PPY");
    // The key matches no war, and the active clan's own war is only in preparation, so the choice
    // falls to the first war in battle, although "#2PPY" stands before it in the list.
    EXPECT_EQ(keyOf(QStringLiteral("#NONE|#")), QStringLiteral("#8QQG|#LLL"));
    // With no war in battle the first entry is taken, so a lone war in preparation is still shown.
    // An empty list gives no entry.
    EXPECT_EQ(live_scan::liveKeyOf(*hub.pipEntry({all[0]}, std::nullopt)), QStringLiteral("#2PPY|#YYY"));
    EXPECT_FALSE(hub.pipEntry({}, std::nullopt));
}

TEST_F(LiveHubStateTest, CoveredReportsRebuildOnlyOnAChangeAndNotAfterDisposal)
{
    LiveHubState &hub = started();
    Count rebuilds;
    QObject::connect(&hub, &LiveHubState::rebuildRequested, &hub, [&rebuilds] { ++rebuilds.n; });
    // The board starts uncovered, so this report changes nothing and must not ask for a rebuild.
    hub.onLiveCovered(false);
    EXPECT_EQ(rebuilds.size(), 0);
    hub.onLiveCovered(true);
    hub.onLiveCovered(true);
    EXPECT_TRUE(hub.overlayCovers());
    EXPECT_EQ(rebuilds.size(), 1);
    // Disposing leaves the hub object in place, so it can still be read. A late report from the
    // overlay must then change neither the flag nor the count.
    tab->dispose();
    hub.onLiveCovered(false);
    EXPECT_TRUE(hub.overlayCovers());
    EXPECT_EQ(rebuilds.size(), 1);
}

TEST_F(LiveHubStateTest, AStreamedLiveMatchMatchesTheClanByNameWhateverCaseAndSpaces)
{
    LiveHubState &hub = started();
    UpcomingMatch match;
    match.matchId = QStringLiteral("m1");
    match.teamA = QStringLiteral("Night Owls");
    match.teamB = QStringLiteral("Red Fox");
    match.streamed = true;
    match.streams.append(MatchStream{});
    Count rebuilds;
    QObject::connect(&hub, &LiveHubState::rebuildRequested, &hub, [&rebuilds] { ++rebuilds.n; });
    // The second report of the same match brings nothing new, so one rebuild covers both.
    hub.onLiveMatch(match);
    hub.onLiveMatch(match);
    EXPECT_EQ(rebuilds.size(), 1);
    EXPECT_TRUE(hub.streamMatchFor(QStringLiteral("  red FOX ")));
    // The whole name is compared: "Red Foxes" must not match because it begins with "Red Fox".
    EXPECT_FALSE(hub.streamMatchFor(QStringLiteral("Red Foxes")));
    match.matchId = QStringLiteral("m2");
    // The match still says it is streamed, but without a stream in its list it must not be
    // offered. It also takes the place of "m1", so the earlier match is no longer found.
    match.streams.clear();
    hub.onLiveMatch(match);
    EXPECT_FALSE(hub.streamMatchFor(QStringLiteral("Red Fox")));
}

TEST_F(LiveHubStateTest, AnEndedWarOffersItsRecapOnlyToTheActivePlayerWhoFoughtForTheClan)
{
    save("#2PPY", "Alpha");
    wars.insert("#2PPY", liveWar("#2PPY", "#YYY", "inWar"));
    LiveHubState &hub = started();
    ASSERT_EQ(hub.liveEntries().size(), 1);
    // The spec is made while the war is in battle and used for the whole test. Its recap actions
    // take the ended war as an argument and look up the active player at each call, so the same
    // spec first refuses and later agrees.
    const LiveCardSpec spec = hub.liveCardFor(entryOf(hub, "#2PPY"));
    ASSERT_TRUE(spec.canRecap && spec.onOpenRecap);
    struct Opened {
        RecentClanWar clanWar;
        QString name, tag;
        RecentPlayerWar playerWar;
    };
    QList<Opened> opened;
    hub.setRecapOpener([&](const RecentClanWar &clanWar, const QString &name, const QString &tag,
                           const RecentPlayerWar &playerWar) { opened.append({clanWar, name, tag, playerWar}); });

    LiveWar war = liveWar("#2PPY", "#YYY", "warEnded");
    LiveMember own;
    own.tag = QStringLiteral("#P2Q");
    own.name = QStringLiteral("Nia");
    war.clan.members = {own};
    LiveMember foe;
    foe.tag = QStringLiteral("#L8Q");
    war.opponent.members = {foe};

    // No saved player; then one who fought for the other side: no recap.
    EXPECT_FALSE(spec.canRecap(war));
    ASSERT_TRUE(players.add(QStringLiteral("#L8Q"), QStringLiteral("Foe")));
    players.select(QStringLiteral("#L8Q"));
    EXPECT_FALSE(spec.canRecap(war));
    // Opening checks the player for itself and does not rely on the caller having asked canRecap
    // first.
    spec.onOpenRecap(war);
    EXPECT_TRUE(opened.isEmpty());

    // The active player fought for the clan, his tag written in another case and without "#".
    ASSERT_TRUE(players.add(QStringLiteral("p2q"), QStringLiteral("Nia")));
    players.select(tag_form::request(QStringLiteral("p2q")));
    ASSERT_TRUE(players.activeItem().has_value());
    EXPECT_TRUE(spec.canRecap(war));
    spec.onOpenRecap(war);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().name, QStringLiteral("Nia"));
    EXPECT_EQ(tag_form::request(opened.first().tag), QStringLiteral("#P2Q"));
    // The live state "warEnded" becomes "WAR_ENDED" in the recap's row. The clan's row and the
    // player's row carry the same war key, which ties them to one war.
    EXPECT_EQ(opened.first().clanWar.state, QStringLiteral("WAR_ENDED"));
    EXPECT_EQ(opened.first().playerWar.warKey, opened.first().clanWar.warKey);

    // A floating-window card offers no recap at all.
    LiveCardOptions pip;
    pip.pip = true;
    const LiveCardSpec floating = hub.liveCardFor(entryOf(hub, "#2PPY"), pip);
    EXPECT_FALSE(floating.canRecap);
    EXPECT_FALSE(floating.onOpenRecap);
}

} // namespace live_hub_state_test
