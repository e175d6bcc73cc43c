/*
 * Runs HomeShellState without widgets and checks how live mode, the wake lock, requests to the
 * window, clan changes under active filters and the start sequence behave. The tests call the
 * state or change the stores it watches, then read its values and count its signals. Time moves
 * only through the manual scheduler, while work queued in the Qt event loop runs when settle() is
 * called or a task is awaited. The state is mounted before init(), and many tests unmount or
 * dispose it to show that a closed shell asks for nothing more. It is destroyed before the shared
 * tickers are reset.
 */
#include "services/home_shell_state.h"

#include "core/app_config.h"
#include "core/time/aligned_ticker.h"
#include "core/time/clock.h"
#include "data/repositories/stats_repository.h"
#include "platform/keep_awake.h"
#include "platform/memory_preferences_store.h"
#include "platform/protected_store.h"
#include "services/live/pip_service.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "state/tactical_catalog.h"
#include "state/verified_accounts.h"
#include "support/await_task.h"
#include "support/recorded_usage.h"
#include "support/recording_keep_awake.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

namespace home_shell_state_test {

namespace {

// A shell state over in-memory stores, mounted as a shell would mount it, on manual time, with a
// recording keep-awake switch and its own catalog and verified accounts. No QApplication: the state
// runs without widgets. The repository points at a closed local port.
class ShellStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:9/api"));
        state = std::make_unique<HomeShellState>(deps());
        state->setMounted(true);
        state->init();
        QObject::connect(state.get(), &HomeShellState::resetFiltersAsked, [this] { ++resetQuestions; });
    }

    void TearDown() override
    {
        // The state goes first, so that deletions and events it leaves behind are handled by
        // settle() while the stores still exist.
        state.reset();
        settle();
        AlignedTicker::resetInstancesForTests();
    }

    HomeShellDeps deps()
    {
        // Filled by position; the fields after the accounts are left at their defaults, so no link
        // source takes part. A fresh value on each call lets a test swap single entries without
        // touching the fixture's state.
        return HomeShellDeps{playerTags, clanTags, filters, repository, nullptr, &catalog, &accounts};
    }

    static void settle()
    {
        // Handling one event can post another, hence several rounds. Deferred deletions are sent
        // explicitly because processEvents() does not run them when no event loop is active, as in
        // these tests.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }

    // Declaration order matters: each override follows the object it installs, and the state comes
    // after the stores it refers to, so it is destroyed before them.
    MemoryPreferencesStore prefs;
    ScopedPreferencesOverride prefsOverride{prefs};
    MemoryProtectedStore secrets;
    ScopedProtectedStoreOverride secretsOverride{secrets};
    ManualClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0, 5))};
    ScopedClockOverride clockOverride{clock};
    ManualScheduler scheduler{clock};
    ScopedSchedulerOverride schedulerOverride{scheduler};
    testsupport::RecordingKeepAwake awake;
    ScopedKeepAwakeOverride awakeOverride{awake};
    SavedTagsState playerTags{prefs, SavedTagsState::kPlayerStorageKey};
    SavedTagsState clanTags{prefs, SavedTagsState::kClanStorageKey, SavedTagsState::kClanMaxItems};
    FilterState filters{prefs};
    StatsRepository repository;
    TacticalCatalog catalog{prefs};
    VerifiedAccounts accounts{prefs, secrets};
    std::unique_ptr<HomeShellState> state;
    int resetQuestions = 0;
};

} // namespace

// --- Live mode ---

TEST_F(ShellStateTest, OpeningLiveFromThePlayerTabShowsTheClanTabAndClosingReturns)
{
    state->selectTab(HomeShellState::kPlayerTab);
    state->openLive();
    EXPECT_TRUE(state->liveMode());
    EXPECT_EQ(state->selectedTab(), HomeShellState::kClanTab);
    EXPECT_EQ(state->tabBeforeLive(), HomeShellState::kPlayerTab);

    // Opening again changes nothing, not even the remembered tab.
    state->openLive();
    EXPECT_EQ(state->tabBeforeLive(), HomeShellState::kPlayerTab);
    EXPECT_EQ(state->selectedTab(), HomeShellState::kClanTab);

    // One war from the Now tab while live keeps the first remembered tab.
    state->openLiveWar(QStringLiteral("#CLAN2"));
    EXPECT_EQ(state->liveWarRequest(), QStringLiteral("#CLAN2"));
    EXPECT_EQ(state->tabBeforeLive(), HomeShellState::kPlayerTab);

    state->closeLive();
    EXPECT_FALSE(state->liveMode());
    EXPECT_EQ(state->selectedTab(), HomeShellState::kPlayerTab);
    EXPECT_EQ(state->tabBeforeLive(), std::nullopt);
}

TEST_F(ShellStateTest, OpeningOneWarOutsideLiveRemembersTheTabItCameFrom)
{
    // The state starts on the Now tab, and that is the tab to be remembered.
    state->openLiveWar(QStringLiteral("#CLAN2"));
    EXPECT_EQ(state->selectedTab(), HomeShellState::kClanTab);
    EXPECT_EQ(state->tabBeforeLive(), HomeShellState::kNowTab);
    // The clan tab opens live mode itself for the requested war.
    state->setLiveWarRequest(std::nullopt);
    // Switching the flag on directly does not touch the remembered tab, so closeLive() can still
    // return to Now.
    state->setLiveMode(true);
    state->closeLive();
    EXPECT_EQ(state->selectedTab(), HomeShellState::kNowTab);
}

TEST_F(ShellStateTest, TheLastLiveWarEndingClosesLiveModeAndReturns)
{
    // Availability is first set to true so that the later false is a real change, as when the last
    // war ends.
    state->setLiveAvailable(true);
    state->selectTab(HomeShellState::kMoreTab);
    state->openLive();
    ASSERT_TRUE(state->liveMode());
    state->setLiveAvailable(false);
    EXPECT_FALSE(state->liveMode());
    EXPECT_EQ(state->selectedTab(), HomeShellState::kMoreTab);
}

TEST_F(ShellStateTest, LeavingLiveForAPlayerOffersTheWayBackAndBackRequestsFollowIt)
{
    state->openLive(); // from Now
    // The tag is tidied before it is saved: spaces trimmed, letters raised, and the letter O read
    // as zero, so " #p2o8 " becomes "#P208".
    state->selectPlayerFromClan(QStringLiteral(" #p2o8 "));
    EXPECT_FALSE(state->liveMode());
    EXPECT_EQ(state->selectedTab(), HomeShellState::kPlayerTab);
    EXPECT_TRUE(state->canReturnToLive());
    EXPECT_EQ(state->returnTabBeforeLive(), HomeShellState::kNowTab);
    EXPECT_EQ(playerTags.activeTag(), QStringLiteral("#P208"));
    EXPECT_TRUE(state->ownsBack());

    // The first back request re-enters live mode and restores Now as the tab to return to. The
    // second one closes live mode and lands there, after which there is nothing left for the shell
    // to handle.
    EXPECT_TRUE(state->handleBack());
    EXPECT_TRUE(state->liveMode());
    EXPECT_EQ(state->selectedTab(), HomeShellState::kClanTab);
    EXPECT_EQ(state->tabBeforeLive(), HomeShellState::kNowTab);

    EXPECT_TRUE(state->handleBack());
    EXPECT_FALSE(state->liveMode());
    EXPECT_EQ(state->selectedTab(), HomeShellState::kNowTab);
    // Outside live mode without a return offer the back request is not the shell's.
    EXPECT_FALSE(state->ownsBack());
    EXPECT_FALSE(state->handleBack());
    EXPECT_EQ(state->selectedTab(), HomeShellState::kNowTab);
}

TEST_F(ShellStateTest, ClosingLiveAfterTheShellWentOnlyClearsTheValues)
{
    state->selectTab(HomeShellState::kPlayerTab);
    state->openLive();
    state->setMounted(false);
    // Without a mounted shell the mode and the remembered tab are cleared, but the selected tab
    // stays on Clan and does not go back to Player.
    state->closeLive();
    EXPECT_FALSE(state->liveMode());
    EXPECT_EQ(state->selectedTab(), HomeShellState::kClanTab);
    EXPECT_EQ(state->tabBeforeLive(), std::nullopt);
}

// --- Wake lock ---

TEST_F(ShellStateTest, LiveModeKeepsTheScreenAwakeUntilTenMinutesPassWithoutAPress)
{
    state->onUserTouch(); // outside live mode a press takes nothing
    EXPECT_TRUE(awake.calls.isEmpty());

    state->openLive();
    EXPECT_EQ(awake.calls, QList<bool>{true});
    EXPECT_TRUE(state->wakeHeld());
    // The attention ticker is paused for as long as live mode lasts, and it runs again after
    // closeLive().
    EXPECT_TRUE(AlignedTicker::attention().paused());

    // The release time is 600 s. This step reaches 599 s, one second before the lock would be
    // released.
    scheduler.advance(HomeShellState::kWakeReleaseMs - 1000);
    EXPECT_TRUE(awake.held);
    // A press restarts the 600 s.
    state->onUserTouch();
    // Now 601 s after opening but only 2 s after the press, so the lock is held because of the
    // press.
    scheduler.advance(2000);
    EXPECT_TRUE(awake.held);
    // A press while the lock is held only restarts the time; it does not switch the lock on a
    // second time.
    EXPECT_EQ(awake.calls, QList<bool>{true});
    // Adds 597 s, which makes 599 s since the press. The next second completes the 600 and
    // releases the lock.
    scheduler.advance(HomeShellState::kWakeReleaseMs - 3000);
    EXPECT_TRUE(awake.held);
    scheduler.advance(1000);
    EXPECT_FALSE(awake.held);
    EXPECT_FALSE(state->wakeHeld());
    EXPECT_EQ(awake.calls, (QList<bool>{true, false}));
    // Running out of time gives up the lock only; live mode itself goes on.
    EXPECT_TRUE(state->liveMode());

    // The next press takes it again and starts a new 600 s.
    state->onUserTouch();
    EXPECT_EQ(awake.calls, (QList<bool>{true, false, true}));
    // One millisecond short of the release, which shows that the press started a full new period
    // and not the rest of an old one.
    scheduler.advance(HomeShellState::kWakeReleaseMs - 1);
    EXPECT_TRUE(awake.held);

    // Leaving live mode releases at once and leaves no timer behind.
    state->closeLive();
    EXPECT_EQ(awake.calls, (QList<bool>{true, false, true, false}));
    EXPECT_FALSE(state->hasWakeTimer());
    EXPECT_FALSE(AlignedTicker::attention().paused());
    // Twice the release time passes without a fifth call, so no old timer was left to switch the
    // lock again.
    scheduler.advance(HomeShellState::kWakeReleaseMs * 2);
    EXPECT_EQ(awake.calls.size(), 4);
}

TEST_F(ShellStateTest, DestroyingTheStateInLiveModeReleasesTheLockAndTheTimer)
{
    state->openLive();
    ASSERT_TRUE(awake.held);
    // Destruction without closeLive() has to undo the same things: the lock, the ticker pause and
    // the timer.
    state.reset();
    EXPECT_FALSE(awake.held);
    EXPECT_FALSE(AlignedTicker::attention().paused());
    // The wake timer went with it: nothing fires later.
    scheduler.advance(HomeShellState::kWakeReleaseMs * 2);
    EXPECT_EQ(awake.calls, (QList<bool>{true, false}));
}

// --- Intents ---

TEST_F(ShellStateTest, TheStreamsPageIsAskedForOnlyWhileMountedAndItsCompareGoesToTheClanTab)
{
    int asked = 0;
    QObject::connect(state.get(), &HomeShellState::streamsPageRequested, [&] { ++asked; });
    state->openEsportsSchedule();
    EXPECT_EQ(asked, 1);
    state->setMounted(false);
    state->openEsportsSchedule();
    EXPECT_EQ(asked, 1);
    state->setMounted(true);

    // Only the first clan is saved, hidden but active. The second is kept just in the compare
    // request, with its tag tidied the same way: " 9cj2ugqo " becomes "#9CJ2UGQ0".
    state->compareFromStreams(SearchHit{QStringLiteral("#2PQ8LR9V"), QStringLiteral("Lobos"), {}, 0},
                              SearchHit{QStringLiteral(" 9cj2ugqo "), QStringLiteral("Elite"), {}, 0});
    EXPECT_EQ(state->selectedTab(), HomeShellState::kClanTab);
    EXPECT_EQ(clanTags.activeTag(), QStringLiteral("#2PQ8LR9V"));
    ASSERT_EQ(clanTags.items().size(), 1);
    EXPECT_FALSE(clanTags.items()[0].shown);
    ASSERT_TRUE(state->compareRequest().has_value());
    EXPECT_EQ(*state->compareRequest(), (CompareRequest{QStringLiteral("Elite"), QStringLiteral("#9CJ2UGQ0")}));
}

TEST_F(ShellStateTest, ThePrivateWarLogNoticeIsAskedForOnlyWhileMounted)
{
    int asked = 0;
    QObject::connect(state.get(), &HomeShellState::privateWarLogNoticeRequested, [&] { ++asked; });
    state->reportPrivateWarLog();
    EXPECT_EQ(asked, 1);
    // Disposing the state silences the notice although the state object still exists.
    state->dispose();
    state->reportPrivateWarLog();
    EXPECT_EQ(asked, 1);
}

TEST_F(ShellStateTest, TheFloatingWindowAsksToCloseTheOverlaysAndRecordsItsEntry)
{
    int asked = 0;
    QObject::connect(state.get(), &HomeShellState::overlaysDismissRequested, [&] { ++asked; });
    // Marks the point from which actions are counted, so that entries recorded earlier do not
    // matter.
    const testsupport::ActionMark before;
    // This value is shared by the whole process rather than owned by the state, so the test has to
    // leave it at false for those that follow.
    PipService::active().setValue(true);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(before.since().count(QStringLiteral("pip_enter")), 1);
    // Leaving the floating window asks for nothing; only entering it closes the overlays.
    PipService::active().setValue(false);
    EXPECT_EQ(asked, 1);

    // Unmounted, nothing is asked for.
    state->setMounted(false);
    PipService::active().setValue(true);
    PipService::active().setValue(false);
    EXPECT_EQ(asked, 1);
}

// --- Active clan and filters ---

class ResetFiltersStateTest : public ShellStateTest {
protected:
    void SetUp() override
    {
        clanTags.add(QStringLiteral("#AAA1"), QStringLiteral("Alpha"));
        clanTags.add(QStringLiteral("#BBB2"), QStringLiteral("Beta"));
        clanTags.add(QStringLiteral("#CCC3"), QStringLiteral("Gamma"));
        ShellStateTest::SetUp();
    }
};

TEST_F(ResetFiltersStateTest, TwoQuickManualChangesAskOnceAndKeepLeavesTheFilters)
{
    testsupport::await(filters.setTeamSize(15));
    // Lets the notifications of the filter change run out before the clan changes, so that the two
    // are not handled together.
    settle();
    // Both changes happen before the event loop runs again. The question is raised from there,
    // once for the pair.
    clanTags.select(QStringLiteral("#AAA1"));
    clanTags.select(QStringLiteral("#BBB2"));
    settle();
    EXPECT_EQ(resetQuestions, 1);
    EXPECT_TRUE(state->resetDialogOpen());
    testsupport::await(state->answerResetFilters(false));
    EXPECT_FALSE(state->resetDialogOpen());
    EXPECT_EQ(filters.teamSize, 15);
    // An answer without a question changes nothing.
    testsupport::await(state->answerResetFilters(true));
    EXPECT_EQ(filters.teamSize, 15);
}

TEST_F(ResetFiltersStateTest, ResetClearsEveryFilterUnlessTheShellWent)
{
    testsupport::await(filters.setTeamSize(15));
    testsupport::await(filters.setPreset(FilterState::kPresetWeek));
    settle();
    // Team size and preset each count as one filter, which shows that a single "yes" clears more
    // than one.
    ASSERT_EQ(filters.activeFilterCount(), 2);
    clanTags.select(QStringLiteral("#AAA1"));
    settle();
    ASSERT_EQ(resetQuestions, 1);
    testsupport::await(state->answerResetFilters(true));
    EXPECT_EQ(filters.activeFilterCount(), 0);

    testsupport::await(filters.setTeamSize(15));
    clanTags.select(QStringLiteral("#BBB2"));
    settle();
    // The counter runs on over the whole test, so the second question makes it 2.
    ASSERT_EQ(resetQuestions, 2);
    state->setMounted(false);
    // The answer still closes the question, but without a mounted shell the filters are not
    // touched, and the team size stays 15.
    testsupport::await(state->answerResetFilters(true));
    EXPECT_FALSE(state->resetDialogOpen());
    EXPECT_EQ(filters.teamSize, 15);
}

TEST_F(ResetFiltersStateTest, AnAutomaticChangeNoActiveFilterOrNoShellAsksNothing)
{
    // No filter is active at this point, so even a manual change has nothing to ask about.
    clanTags.select(QStringLiteral("#AAA1"));
    settle();
    EXPECT_EQ(resetQuestions, 0);

    testsupport::await(filters.setTeamSize(15));
    // The second argument marks the change as automatic. It asks nothing even with a filter
    // active, yet the state still records the new clan as the last active one.
    clanTags.select(QStringLiteral("#BBB2"), true);
    settle();
    EXPECT_EQ(resetQuestions, 0);
    EXPECT_EQ(state->lastActiveClan(), QStringLiteral("#BBB2"));

    state->setMounted(false);
    // A manual change with the team size still set would normally ask; only the unmounted shell
    // prevents it here.
    clanTags.select(QStringLiteral("#CCC3"));
    settle();
    EXPECT_EQ(resetQuestions, 0);
}

TEST_F(ResetFiltersStateTest, AChangeWithAllClansReturnsTheScopeAndAsksOnlyWhenMoreIsActive)
{
    // Showing all clans counts as one active filter. A clan change switches it off by itself,
    // taking the count from 1 to 0, so there is nothing left to ask about.
    testsupport::await(filters.setClanSelectionMode(true));
    settle();
    ASSERT_EQ(filters.activeFilterCount(), 1);
    clanTags.select(QStringLiteral("#AAA1"));
    settle();
    EXPECT_FALSE(filters.allClans);
    EXPECT_EQ(filters.activeFilterCount(), 0);
    EXPECT_EQ(resetQuestions, 0);

    testsupport::await(filters.setClanSelectionMode(true));
    // Now two filters are active. The clan change removes the all-clans scope, the team size of 20
    // remains, and that one is reason enough to ask.
    testsupport::await(filters.setTeamSize(20));
    clanTags.select(QStringLiteral("#BBB2"));
    settle();
    EXPECT_FALSE(filters.allClans);
    EXPECT_EQ(resetQuestions, 1);
}

// --- Start ---

TEST_F(ShellStateTest, TheStartLoadsTheFiltersTheCatalogAndTheAccounts)
{
    int accountLoads = 0;
    // Counts the notifications of the accounts. Exactly one is expected, so the start loads them
    // once.
    QObject::connect(&accounts, &VerifiedAccounts::changed, [&] { ++accountLoads; });
    testsupport::await(state->initSettingsAndFilters());
    EXPECT_TRUE(catalog.isLoaded());
    EXPECT_EQ(accountLoads, 1);
}

// A start whose state goes (or is disposed, as the shell does when it closes) while one step is
// under way runs none of the later steps.
TEST_F(ShellStateTest, AStartWhoseShellGoesMidwayLoadsNothingAfterIt)
{
    enum class Gone { destroyed, disposed };
    // Both endings are tried because they differ in danger: after dispose() the object can still
    // be read, while after destruction the running start must not touch it at all.
    for (Gone gone : {Gone::destroyed, Gone::disposed}) {
        SCOPED_TRACE(gone == Gone::destroyed ? "destroyed" : "disposed");
        // Each pass needs a catalog and accounts that have not loaded yet; otherwise the loaded
        // flag from the first pass would hide a failure in the second.
        TacticalCatalog ownCatalog{prefs};
        VerifiedAccounts ownAccounts{prefs, secrets};
        HomeShellDeps d = deps();
        d.catalog = &ownCatalog;
        d.accounts = &ownAccounts;
        auto owned = std::make_unique<HomeShellState>(d);
        owned->setMounted(true);
        owned->init();
        int accountLoads = 0;
        QObject::connect(&ownAccounts, &VerifiedAccounts::changed, [&] { ++accountLoads; });
        // The shell closes while the catalog loads, after the filters have loaded.
        QObject::connect(&ownCatalog, &TacticalCatalog::changed, [&] {
            if (gone == Gone::destroyed)
                owned.reset();
            else
                owned->dispose();
        });
        // The task is kept in a local variable, apart from the state, so it can still be awaited
        // after the state has been destroyed.
        QCoro::Task<void> start = owned->initSettingsAndFilters();
        testsupport::await(start);
        settle();
        EXPECT_TRUE(ownCatalog.isLoaded());
        EXPECT_EQ(accountLoads, 0);

        // A state disposed before its start loads nothing at all.
        TacticalCatalog idleCatalog{prefs};
        d.catalog = &idleCatalog;
        // Neither mounted nor initialised, only disposed. The start must check for that before its
        // first step, so the catalog stays unloaded.
        HomeShellState idle(d);
        idle.dispose();
        testsupport::await(idle.initSettingsAndFilters());
        EXPECT_FALSE(idleCatalog.isLoaded());
    }
}

} // namespace home_shell_state_test
