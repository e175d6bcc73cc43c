/*
 * Drives the state behind a hub tab with a fake source, a hand-moved clock and a hand-moved
 * scheduler, so every wait is exact and no real time passes. A test builds the tab through
 * makeState, saves tags in the shared stores, then calls load, silentRefresh or one of the opening
 * methods and compares the calls recorded in the fake with what the tab now shows. The filters and
 * the stores are the same objects the tab works on, so changing them between two calls is how a
 * test changes the request. Tests that loop over cases replace the fake before building the next
 * tab, which starts the call counts at zero again.
 */
#include "services/hub/hub_profile_tab_state.h"

#include "core/l10n.h"
#include "core/time/clock.h"
#include "platform/memory_preferences_store.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "support/await_task.h"
#include "support/hub_state_world.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

namespace hub_profile_tab_state_test {

using testsupport::FakeHubSource;

// Expected names further down spell these tags out, as in "Clan #8YJU" or "Player #LQ9P2", so a
// changed tag needs its texts changed too.
const QString kClanA = QStringLiteral("#2PQ8");
const QString kClanB = QStringLiteral("#8YJU");
const QString kPlayer = QStringLiteral("#LQ9P2");

// The world is a base class, so clock, scheduler, filters, stores and fake are plain members here.
// GoogleTest builds a new fixture for each test but not for each round of a loop, so loops have to
// reset what an earlier round changed.
class HubProfileTabStateTest : public ::testing::Test, protected testsupport::HubStateWorld {
protected:
    // The language is set through a static call and the tests compare English texts, such as "2
    // Grouped Clans". TearDown sets another language, so this has to run before each test.
    void SetUp() override { L10n::setLang(QStringLiteral("en")); }

    void TearDown() override
    {
        // Lets every reply and series wait still pending come in, so that no wait outlives the test.
        scheduler.advance(60'000);
        // The state goes before the queued events are processed, while the stores, filters and
        // fake of the fixture still exist for whatever those events reach.
        state.reset();
        QCoreApplication::processEvents();
        L10n::setLang(QStringLiteral("pt"));
    }

    // The tab, made active while no tag is saved so that turning active starts no refresh.
    HubProfileTabState &makeState(bool isClan = true, bool withClanStore = true)
    {
        // The old tab has to go before the stores are emptied, otherwise it would still be there
        // to react to each removal. References returned by earlier makeState calls are dangling
        // from here on.
        state.reset();
        for (SavedTagsState *store : {&clans, &players}) {
            // Loops over a copy of the list, because remove changes the store's own list during
            // the loop.
            for (const TagItem &item : QList<TagItem>(store->items()))
                store->remove(item.tag);
        }
        // A clan tab works on the clan store and gets a null clan pointer. A player tab gets the
        // player store in both places, and the clan store only when withClanStore is true; for a
        // clan tab that flag has no effect.
        HubProfileTabDeps deps{isClan,
                               isClan ? clans : players,
                               players,
                               isClan ? nullptr : (withClanStore ? &clans : nullptr),
                               filters,
                               fake.source()};
        state = std::make_unique<HubProfileTabState>(std::move(deps));
        state->setActive(true);
        return *state;
    }

    // Null until makeState runs. Tests hold a plain reference to the object, so resetting this
    // pointer ends the use of that reference.
    std::unique_ptr<HubProfileTabState> state;
};

// The load is keyed by what it asks for: the same tag and filters hand back the task already
// there, finished or not, while a different team size makes a new one.
TEST_F(HubProfileTabStateTest, RebuildsWithUnchangedFiltersShareOneRequestAndATeamSizeChangeStartsAnother)
{
    HubProfileTabState &s = makeState();
    clans.add(kClanA, QStringLiteral("Alpha"));
    const SharedTask<HomeData> first = s.load(kClanA);
    // With the load above this makes ten calls, and together they may cost one summary, one
    // profile and one series request.
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(s.load(kClanA).isSameAs(first)) << "rebuild " << i;
    EXPECT_EQ(fake.summaryCalls.size(), 1);
    EXPECT_EQ(fake.profileCalls.size(), 1);
    EXPECT_EQ(fake.seriesCalls.size(), 1);

    // Written straight into the field, with no call that tells the tab. The next load has to
    // notice the difference by itself when it compares what it would ask for.
    filters.teamSize = 15;
    const SharedTask<HomeData> second = s.load(kClanA);
    EXPECT_FALSE(second.isSameAs(first));
    ASSERT_EQ(fake.summaryCalls.size(), 2);
    EXPECT_EQ(fake.summaryCalls[1].teamSize, 15);
    EXPECT_TRUE(s.load(kClanA).isSameAs(second));
    EXPECT_EQ(fake.summaryCalls.size(), 2);
}

TEST_F(HubProfileTabStateTest, AForcedLoadStartsANewRequestAndSkipsTheMemoryPreload)
{
    HubProfileTabState &s = makeState();
    clans.add(kClanA);
    // The copy held in memory gets a name of its own, so the shown data can be traced to the
    // preload and not to the summary request, which answers with the usual name.
    ClanSummary held = fake.clanSummaryOf(kClanA);
    held.name = QStringLiteral("From memory");
    fake.immediateClan = held;

    const SharedTask<HomeData> first = s.load(kClanA);
    EXPECT_EQ(fake.immediateCalls, 1);
    ASSERT_TRUE(s.shownData());
    EXPECT_EQ(s.shownData()->name, QStringLiteral("From memory"));

    // Emptied first so that a preload by the forced load would show up. The load must leave it
    // empty and the count of memory lookups at 1.
    s.setShownData(std::nullopt);
    const SharedTask<HomeData> forced = s.load(kClanA, true);
    EXPECT_FALSE(forced.isSameAs(first));
    EXPECT_EQ(fake.immediateCalls, 1);
    EXPECT_FALSE(s.shownData());
    ASSERT_EQ(fake.summaryCalls.size(), 2);
    EXPECT_TRUE(fake.summaryCalls[1].forceRefresh);
    ASSERT_EQ(fake.profileCalls.size(), 2);
    // The force flag has to reach both requests: it is the second member of a recorded profile
    // call and a named field of a summary call.
    EXPECT_TRUE(fake.profileCalls[1].second);
}

TEST_F(HubProfileTabStateTest, ANewKeyWithNothingInMemoryClearsThePreviousClansData)
{
    HubProfileTabState &s = makeState();
    // The clan added last becomes the active one, so A is active for the first load and B needs
    // the explicit select later.
    clans.add(kClanB);
    clans.add(kClanA);
    fake.immediateClan = fake.clanSummaryOf(kClanA);
    s.load(kClanA);
    ASSERT_TRUE(s.shownData());
    EXPECT_EQ(s.shownData()->tag, kClanA);

    // With nothing in memory for B, the tab has no early data to show. It must then show none at
    // all, since keeping the old value would put A's figures under B's tag.
    fake.immediateClan.reset();
    clans.select(kClanB);
    s.load(kClanB);
    EXPECT_FALSE(s.shownData());
}

// The tag passed to load is A in every case, so any other tag or scope in the recorded call comes
// from the filter.
TEST_F(HubProfileTabStateTest, TheRequestScopeFollowsTheClanFilter)
{
    struct Case {
        const char *name;
        bool allClans;
        QStringList selected;
        QString expectedTag;
        QStringList expectedScope;
        int expectedProfileCalls;
        QString expectedName;
    };
    // With all clans grouped the request names B but covers B and A, and no profile is fetched as
    // no single clan is meant. With B selected, B is asked for although A is active. With nothing
    // selected, the active clan is used.
    const QList<Case> cases = {
        // The scope keeps the saved order: the first saved clan is the one asked for.
        {"two clans grouped", true, {}, kClanB, {kClanB, kClanA}, 0, QStringLiteral("2 Grouped Clans")},
        {"one selected clan that is not the active one", false, {kClanB}, kClanB, {kClanB}, 1,
         QStringLiteral("Clan #8YJU")},
        {"the active clan", false, {}, kClanA, {kClanA}, 1, QStringLiteral("Clan #2PQ8")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeHubSource();
        filters.allClans = c.allClans;
        filters.selectedClans = c.selected;
        HubProfileTabState &s = makeState();
        clans.add(kClanB);
        clans.add(kClanA);
        // Guards the second case, which proves something only while the selected clan B is not the
        // active one.
        ASSERT_EQ(clans.activeTag(), kClanA);

        const HomeData data = testsupport::await(s.load(kClanA).get());
        ASSERT_EQ(fake.summaryCalls.size(), 1);
        EXPECT_EQ(fake.summaryCalls[0].tag, c.expectedTag);
        EXPECT_EQ(fake.summaryCalls[0].clanTags, c.expectedScope);
        EXPECT_EQ(fake.profileCalls.size(), c.expectedProfileCalls);
        EXPECT_EQ(data.name, c.expectedName);
        // The whole scope goes into one stale call, not one call per clan.
        ASSERT_EQ(fake.staleCalls.size(), 1);
        EXPECT_EQ(fake.staleCalls[0], c.expectedScope);
    }
}

// With no clan store there are no clans to scope by, so the clan list stays empty and the stale
// call gets the player's own tag. The result then carries a player summary and no clan summary.
TEST_F(HubProfileTabStateTest, ThePlayerHubAsksForThePlayerAloneWhenThereIsNoClanStore)
{
    HubProfileTabState &s = makeState(false, false);
    players.add(kPlayer);
    const HomeData data = testsupport::await(s.load(kPlayer).get());
    ASSERT_EQ(fake.summaryCalls.size(), 1);
    EXPECT_EQ(fake.summaryCalls[0].tag, kPlayer);
    EXPECT_TRUE(fake.summaryCalls[0].clanTags.isEmpty());
    ASSERT_EQ(fake.staleCalls.size(), 1);
    EXPECT_EQ(fake.staleCalls[0], QStringList{kPlayer});
    EXPECT_EQ(data.name, QStringLiteral("Player #LQ9P2"));
    ASSERT_TRUE(data.playerSummary);
    EXPECT_FALSE(data.clanSummary);
}

TEST_F(HubProfileTabStateTest, TurningTheComparisonOnOrOffIsANewLoadWithTheRightComparePeriod)
{
    HubProfileTabState &s = makeState();
    clans.add(kClanA);
    // The first toggle must switch the comparison off, so the test depends on it being on at the
    // start.
    ASSERT_TRUE(filters.compareEnabled);
    const SharedTask<HomeData> with = s.load(kClanA);
    const QString withKey = s.loadKey();

    filters.toggleCompare();
    const SharedTask<HomeData> without = s.load(kClanA);
    EXPECT_FALSE(without.isSameAs(with));
    EXPECT_NE(s.loadKey(), withKey);

    // Switching back gives the first key again, yet a third request is made: only the latest load
    // is reused, not an earlier one with an equal key.
    filters.toggleCompare();
    s.load(kClanA);
    EXPECT_EQ(s.loadKey(), withKey);
    ASSERT_EQ(fake.summaryCalls.size(), 3);
    EXPECT_EQ(fake.summaryCalls[0].comparePeriod, filters.comparePeriod());
    // With the comparison off the period is left unset, so the request asks for no comparison.
    EXPECT_FALSE(fake.summaryCalls[1].comparePeriod);
    EXPECT_EQ(fake.summaryCalls[2].comparePeriod, filters.comparePeriod());
}

TEST_F(HubProfileTabStateTest, SilentRefreshesCloserThanTheGapStartOneFetch)
{
    struct Case {
        qint64 gapMs;
        int expectedFetches;
    };
    // The gap counts as over at exactly 800 ms: 799 still swallows the second refresh, 800 lets it
    // through. The first refresh always fetches, although the tab turned active just before,
    // because no tag was saved then.
    for (const Case c : {Case{500, 1}, Case{799, 1}, Case{800, 2}, Case{1500, 2}}) {
        SCOPED_TRACE(c.gapMs);
        fake = FakeHubSource();
        HubProfileTabState &s = makeState();
        clans.add(kClanA);
        s.silentRefresh();
        clock.advance(c.gapMs);
        s.silentRefresh();
        EXPECT_EQ(fake.summaryCalls.size(), c.expectedFetches);
        // The failed expectation above does not stop the test, so the empty check keeps the index
        // from reading past an empty list. A silent refresh must not force.
        EXPECT_FALSE(fake.summaryCalls.isEmpty() || fake.summaryCalls[0].forceRefresh);
    }
}

TEST_F(HubProfileTabStateTest, ASilentRefreshAppliesItsResultOnlyWhileTagAndKeyStand)
{
    for (const bool switchClan : {false, true}) {
        SCOPED_TRACE(switchClan ? "switched to another clan" : "same clan");
        fake = FakeHubSource();
        HubProfileTabState &s = makeState();
        clans.add(kClanB);
        clans.add(kClanA);
        const SharedTask<HomeData> initial = s.load(kClanA);
        ASSERT_TRUE(initial.isDone());

        // Name and delay change only after the first load has ended, so "Fresh" can come from
        // nothing but the silent refresh, and that refresh is still under way when the clan is
        // switched.
        ClanSummary fresh = fake.clanSummaryOf(kClanA);
        fresh.name = QStringLiteral("Fresh");
        fake.clanSummaries.insert(kClanA, fresh);
        fake.summaryDelayMs = 1000;
        clock.advance(HubProfileTabState::kSilentRefreshGapMs);
        s.silentRefresh();
        // Stays a default task in the same-clan round, where it is not read.
        SharedTask<HomeData> loadOfB;
        if (switchClan) {
            clans.select(kClanB);
            loadOfB = s.load(kClanB);
        }
        // In the switching round the late answer for A arrives here. It may neither show A's data
        // under B nor replace B's task, so both are checked.
        scheduler.advance(1000);
        if (switchClan) {
            EXPECT_FALSE(s.shownData() && s.shownData()->tag == kClanA);
            EXPECT_TRUE(s.loadFuture().isSameAs(loadOfB));
        } else {
            ASSERT_TRUE(s.shownData());
            EXPECT_EQ(s.shownData()->name, QStringLiteral("Fresh"));
            // An accepted refresh also puts a new, already finished task in place of the old one,
            // so whoever reads the load next gets the fresh data without waiting.
            EXPECT_TRUE(s.loadFuture().isDone());
            EXPECT_FALSE(s.loadFuture().isSameAs(initial));
        }
        // Ends all waits that remain before the next round replaces the fake and the tab.
        scheduler.advance(10'000);
    }
}

TEST_F(HubProfileTabStateTest, AFailedSilentRefreshLeavesTheShownDataAlone)
{
    HubProfileTabState &s = makeState();
    clans.add(kClanA);
    fake.immediateClan = fake.clanSummaryOf(kClanA);
    s.load(kClanA);
    ASSERT_TRUE(s.shownData());
    // Set after the first load, so only the silent refresh fails. The second summary call proves
    // that it was tried and not held back by the gap.
    fake.summaryError = ApiException(QStringLiteral("down"), 500);
    clock.advance(HubProfileTabState::kSilentRefreshGapMs);
    s.silentRefresh();
    EXPECT_EQ(fake.summaryCalls.size(), 2);
    ASSERT_TRUE(s.shownData());
    EXPECT_EQ(s.shownData()->tag, kClanA);
}

TEST_F(HubProfileTabStateTest, TurningActiveRefreshesSilentlyAndReopensThePlayerClansCheck)
{
    HubProfileTabState &s = makeState();
    clans.add(kClanA);
    s.setActive(false);
    // Set while the tab is inactive, so turning active is what clears it.
    s.setAskedClansKey(QStringLiteral("key"));
    clock.advance(HubProfileTabState::kSilentRefreshGapMs);
    s.setActive(true);
    EXPECT_EQ(fake.summaryCalls.size(), 1);
    EXPECT_FALSE(s.askedClansKey());
    // Already active and with the clock unmoved: nothing more is fetched.
    s.setActive(true);
    EXPECT_EQ(fake.summaryCalls.size(), 1);
}

TEST_F(HubProfileTabStateTest, AnEmptyMonthFallsBackToTheLastThirtyDaysOnce)
{
    struct Case {
        const char *name;
        qint64 wars;
        qint64 attacks;
        bool active;
        QString expectedPreset;
    };
    // Only a month with neither wars nor attacks, on an active tab, moves to the last thirty days.
    // A single attack or a single war is enough to keep the month.
    const QList<Case> cases = {
        {"no war and no attack", 0, 0, true, FilterState::kPresetThirty},
        {"one attack", 0, 1, true, FilterState::kPresetMonth},
        {"one war", 1, 0, true, FilterState::kPresetMonth},
        {"tab not active", 0, 0, false, FilterState::kPresetMonth},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The first case leaves the filter on thirty days, so preset, period and fallback flag go
        // back to the month before each case.
        filters.preset = FilterState::kPresetMonth;
        filters.period = DatePeriod::currentMonth();
        filters.presetFromFallback = false;
        fake = FakeHubSource();
        ClanSummary empty = fake.clanSummaryOf(kClanA);
        empty.metrics.wars = c.wars;
        empty.metrics.attacks = c.attacks;
        fake.clanSummaries.insert(kClanA, empty);
        HubProfileTabState &s = makeState();
        // Done before the tag is saved, so the change of activity starts no refresh that would add
        // to the call count.
        s.setActive(c.active);
        clans.add(kClanA);
        int changes = 0;
        // The tab is the context object, so the connection ends when the next makeState destroys
        // it.
        QObject::connect(&filters, &FilterState::changed, &s, [&] { ++changes; });

        s.load(kClanA);
        EXPECT_EQ(filters.preset, c.expectedPreset);
        const int expectedChanges = c.expectedPreset == FilterState::kPresetThirty ? 1 : 0;
        EXPECT_EQ(changes, expectedChanges);
        // The new key loads again and finds nothing again: the fallback does not run twice.
        s.load(kClanA);
        EXPECT_EQ(filters.preset, c.expectedPreset);
        EXPECT_EQ(changes, expectedChanges);
        // In the fallback case the first load asks for the month and the second for thirty days,
        // making 1 + 1 = 2 calls. In the others nothing changed, so the second load shares the
        // first and the count stays at 0 + 1 = 1.
        EXPECT_EQ(fake.summaryCalls.size(), expectedChanges + 1);
    }
}

TEST_F(HubProfileTabStateTest, ASlowOrFailedSeriesHoldsTheHomeDataAtMostSixSeconds)
{
    struct Case {
        const char *name;
        qint64 seriesDelayMs;
        bool seriesFails;
        qint64 expectedReadyMs;
    };
    // The home data is ready at the series' answer or at the limit, whichever comes first. Two
    // seconds wait two, ten seconds are cut at the limit, an immediate failure costs no wait, and
    // a failure after nine seconds comes too late to matter.
    const QList<Case> cases = {
        {"ten-second series", 10'000, false, HubProfileTabState::kSeriesWaitMs},
        {"two-second series", 2'000, false, 2'000},
        {"failed series", 0, true, 0},
        {"series failing after nine seconds", 9'000, true, HubProfileTabState::kSeriesWaitMs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeHubSource();
        fake.seriesDelayMs = c.seriesDelayMs;
        if (c.seriesFails)
            fake.seriesError = ApiException(QStringLiteral("series down"), 500);
        HubProfileTabState &s = makeState();
        clans.add(kClanA);
        const SharedTask<HomeData> load = s.load(kClanA);
        if (c.expectedReadyMs > 0) {
            // Stops one millisecond short and then takes that last step, so both a load that ends
            // early and one that ends late are caught.
            scheduler.advance(c.expectedReadyMs - 1);
            EXPECT_FALSE(load.isDone());
            scheduler.advance(1);
        }
        EXPECT_TRUE(load.isDone());
        // Awaiting would throw if the series' failure had failed the load; only the summary may do
        // that.
        const HomeData data = testsupport::await(load.get());
        EXPECT_EQ(data.tag, kClanA);
        scheduler.advance(20'000);
    }
}

TEST_F(HubProfileTabStateTest, AFailedSummaryFailsTheLoad)
{
    HubProfileTabState &s = makeState();
    clans.add(kClanA);
    fake.summaryError = ApiException(QStringLiteral("Not found"), 404);
    const SharedTask<HomeData> load = s.load(kClanA);
    ASSERT_TRUE(load.isDone());
    // Catching the exception by hand lets the test read the status code, which shows that the
    // source's own error reaches the caller unchanged.
    try {
        testsupport::await(load.get());
        ADD_FAILURE() << "the load succeeded";
    } catch (const ApiException &e) {
        EXPECT_EQ(e.statusCode(), 404);
    }
    // No series is asked for once the summary has failed.
    EXPECT_TRUE(fake.seriesCalls.isEmpty());
}

TEST_F(HubProfileTabStateTest, AStateGoneDuringALoadTouchesNeitherStoresNorFilters)
{
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "disposed");
        fake = FakeHubSource();
        // Gives each check below something to catch: a name other than the saved "Alpha", a member
        // the player store does not know, and metrics left at their defaults.
        ClanSummary empty;
        empty.tag = kClanA;
        empty.name = QStringLiteral("Renamed");
        empty.scouting.append(ClanMemberScouting{});
        empty.scouting[0].tag = kPlayer;
        empty.scouting[0].name = QStringLiteral("Member");
        fake.clanSummaries.insert(kClanA, empty);
        fake.summaryDelayMs = 500;
        HubProfileTabState &s = makeState();
        clans.add(kClanA, QStringLiteral("Alpha"));
        const SharedTask<HomeData> load = s.load(kClanA);
        // Covers both ways to go: the object destroyed, and the object still there but disposed.
        // The answer is due at 500 ms, so it arrives after either.
        if (destroy)
            state.reset();
        else
            s.dispose();
        scheduler.advance(1000);
        QCoreApplication::processEvents();
        // The task still ends, so whoever holds it is not left waiting for a tab that is gone.
        EXPECT_TRUE(load.isDone());
        EXPECT_EQ(clans.activeItem()->name, QStringLiteral("Alpha"));
        EXPECT_TRUE(players.items().isEmpty());
        EXPECT_EQ(filters.preset, FilterState::kPresetMonth);
    }
}

TEST_F(HubProfileTabStateTest, ViewOpponentFollowsTheClanUnlessTheListIsFullOrTheLogIsPrivate)
{
    struct Case {
        const char *name;
        int savedClans;
        std::optional<ApiException> error;
        bool leagueOnly;
        bool expectRegistration;
        bool expectAdded;
        QString expectedNotice;
        bool expectLeagueNotice;
    };
    const QString limitText = TagLimitReached(SavedTagsState::kClanMaxItems).toString();
    // The limit is checked before any request, so a full list registers nothing. A 403 stops the
    // clan from being saved, while a 500 is passed over silently and the clan is saved. With 49
    // saved, the last free place can still be used.
    const QList<Case> cases = {
        {"full list", 50, std::nullopt, false, false, false, limitText, false},
        {"private log", 1, ApiException(QStringLiteral("Forbidden"), 403), false, true, false,
         QStringLiteral("The war log of Rivals is private."), false},
        {"league only", 1, std::nullopt, true, true, true, QString(), true},
        {"other failure", 1, ApiException(QStringLiteral("boom"), 500), false, true, true, QString(), false},
        {"public log", 49, std::nullopt, false, true, true, QString(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeHubSource();
        fake.registerError = c.error;
        fake.registerResult = c.leagueOnly;
        HubProfileTabState &s = makeState();
        for (const TagItem &item : QList<TagItem>(clans.items()))
            clans.remove(item.tag);
        // The number is padded to two digits, so 7 gives "#2PQ807". This makes up to 50 different
        // tags, none of them the opponent's.
        for (int i = 0; i < c.savedClans; ++i)
            clans.add(QStringLiteral("#2PQ8%1").arg(i, 2, 10, QLatin1Char('0')));
        QStringList notices;
        int leagueNotices = 0;
        QList<int> scrolls;
        QObject::connect(&s, &HubProfileTabState::snackBarRequested, &s, [&](const QString &text, int ms) {
            notices.append(text);
            EXPECT_EQ(ms, 4000);
        });
        QObject::connect(&s, &HubProfileTabState::privateWarLogLeagueNoticeRequested, &s, [&] { ++leagueNotices; });
        QObject::connect(&s, &HubProfileTabState::scrollToTopRequested, &s, [&](int ms) { scrolls.append(ms); });

        // The tag is trimmed, put in capitals and its letter O read as zero: " #9oyl " becomes
        // "#90YL", and that form is registered and saved.
        testsupport::await(s.viewOpponent(QStringLiteral(" #9oyl "), QStringLiteral("Rivals")));
        const QString tag = QStringLiteral("#90YL");
        EXPECT_EQ(fake.registerCalls, c.expectRegistration ? QStringList{tag} : QStringList());
        EXPECT_EQ(notices, c.expectedNotice.isEmpty() ? QStringList() : QStringList{c.expectedNotice});
        EXPECT_EQ(leagueNotices, c.expectLeagueNotice ? 1 : 0);
        EXPECT_EQ(clans.activeTag() == tag, c.expectAdded);
        // The page scrolls up only when the opponent was really added, since otherwise the shown
        // clan has not changed.
        EXPECT_EQ(scrolls, c.expectAdded ? QList<int>{350} : QList<int>());
        if (c.expectAdded) {
            EXPECT_EQ(clans.activeItem()->name, QStringLiteral("Rivals"));
            EXPECT_FALSE(clans.activeItem()->shown);
        }
    }
}

TEST_F(HubProfileTabStateTest, ViewOpponentWithABlankTagDoesNothing)
{
    HubProfileTabState &s = makeState();
    testsupport::await(s.viewOpponent(QStringLiteral("  "), QStringLiteral("Nobody")));
    EXPECT_TRUE(fake.registerCalls.isEmpty());
    EXPECT_TRUE(clans.items().isEmpty());
}

TEST_F(HubProfileTabStateTest, AWarMemberIsSavedHiddenOnceAndSelectedEitherWay)
{
    HubProfileTabState &s = makeState();
    // Already saved but not shown. Opening this member must neither add a second entry nor
    // overwrite the stored name.
    players.add(QStringLiteral("#PQ22"), QStringLiteral("Hidden"), 10, QString(), false);
    QStringList selected;
    QObject::connect(&s, &HubProfileTabState::selectPlayerRequested, &s,
                     [&](const QString &tag) { selected.append(tag); });

    // No number sign and small letters, yet it has to match "#PQ22". Without that step a duplicate
    // would be saved.
    s.openWarMember(QStringLiteral("pq22"));
    EXPECT_EQ(players.items().size(), 1);
    EXPECT_EQ(players.items()[0].name, QStringLiteral("Hidden"));

    s.openWarMember(QStringLiteral(" #lqo9 "));
    ASSERT_EQ(players.items().size(), 2);
    EXPECT_EQ(players.items()[1].tag, QStringLiteral("#LQ09"));
    EXPECT_FALSE(players.items()[1].shown);
    EXPECT_EQ(selected, (QStringList{QStringLiteral("#PQ22"), QStringLiteral("#LQ09")}));

    // A member without a tag is neither saved nor opened.
    s.openWarMember(QStringLiteral("  "));
    // A lone number sign counts as blank too, so the check has to look at what follows it.
    s.openWarMember(QStringLiteral("#"));
    EXPECT_EQ(players.items().size(), 2);
    EXPECT_EQ(selected.size(), 2);
}

} // namespace hub_profile_tab_state_test
