/*
 * Checks the compare mode of the hub tab, in which a second tag is loaded next to the active one,
 * for the clan hub and the player hub. The fixture builds the tab over real tag stores, filters
 * and usage recorder, while a fake source answers the requests and counts them. A typical test
 * builds a tab, saves a tag, triggers a compare through the selector, an opponent or a shell
 * request, and then reads the tab, the stores and the recorded actions. Stores and filters outlive
 * a rebuilt tab, so looping tests set the values they depend on again in every round. The last
 * tests call the `hub_compare` helpers directly, without a tab.
 */
#include "services/hub/hub_profile_tab_state.h"

#include "core/app_config.h"
#include "core/time/aligned_ticker.h"
#include "core/l10n.h"
#include "core/time/clock.h"
#include "data/repositories/stats_repository.h"
#include "platform/memory_preferences_store.h"
#include "services/home_shell_state.h"
#include "services/hub/hub_compare.h"
#include "services/usage/usage.h"
#include "state/filter_state.h"
#include "state/saved_tags_state.h"
#include "support/await_task.h"
#include "support/hub_state_world.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>

namespace hub_compare_test {

using testsupport::FakeHubSource;

// Tests also pass these tags in raw form: " #9oyl " must come out as `kOther`, so trimming, upper
// case, the letter O read as zero and a missing "#" all matter to the expected values.
const QString kOwn = QStringLiteral("#2PQ8");
const QString kOther = QStringLiteral("#90YL");
const QString kPlayer = QStringLiteral("#LQ9P2");

class HubCompareTest : public ::testing::Test, protected testsupport::HubStateWorld {
protected:
    void SetUp() override
    {
        // The language is global state. Notices are compared as English text and the compare key
        // contains "en", so it has to be set before a tab exists.
        L10n::setLang(QStringLiteral("en"));
        AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:9/api"));
        testsupport::await(usage.start(false));
    }

    void TearDown() override
    {
        // Pending timers run out while the tab and the shell still exist. The tab then goes before
        // the shell, because its deps hold a raw pointer to the shell.
        scheduler.advance(60'000);
        state.reset();
        shell.reset();
        QCoreApplication::processEvents();
        AlignedTicker::resetInstancesForTests();
        L10n::setLang(QStringLiteral("pt"));
    }

    // The tab over empty stores; the clan hub gets the shell's notifiers.
    HubProfileTabState &makeState(bool isClan = true)
    {
        // Same order as in `TearDown`: the old tab points into the old shell, so it has to go
        // first. References returned by an earlier call dangle from here on.
        state.reset();
        shell.reset();
        for (SavedTagsState *store : {&clans, &players}) {
            // Iterates over a copy, because `remove` changes the store's own list during the loop.
            for (const TagItem &item : QList<TagItem>(store->items()))
                store->remove(item.tag);
        }
        shell = std::make_unique<HomeShellState>(HomeShellDeps{players, clans, filters, repository});
        // The two hubs are wired differently. The clan hub works on `clans` and gets the shell but
        // no separate clan store; the player hub works on `players`, gets `clans` as its clan
        // store and has no shell, so a shell request can reach the clan hub alone.
        HubProfileTabDeps deps{isClan,
                               isClan ? clans : players,
                               players,
                               isClan ? nullptr : &clans,
                               filters,
                               fake.source(),
                               &usage,
                               isClan ? shell.get() : nullptr};
        state = std::make_unique<HubProfileTabState>(std::move(deps));
        state->setActive(true);
        // The tab is also the context object of both connections, so they end with it and a
        // rebuilt tab does not report twice. A notice is kept as "text/duration", for example "The
        // war log of Rivals is private./4000".
        QObject::connect(state.get(), &HubProfileTabState::snackBarRequested, state.get(),
                         [this](const QString &text, int ms) { notices.append(QStringLiteral("%1/%2").arg(text).arg(ms)); });
        QObject::connect(state.get(), &HubProfileTabState::privateWarLogLeagueNoticeRequested, state.get(),
                         [this] { ++leagueNotices; });
        // Taken after `setActive`, so that whatever activation records does not count as an action
        // of the test.
        actionsBefore = actionsOf(usage).size();
        notices.clear();
        leagueNotices = 0;
        return *state;
    }

    // "name:option" of the actions recorded since the state was made (or since the last mark).
    QStringList actions() const { return actionsOf(usage).mid(actionsBefore); }
    // The mark is an index into the recorder's queue, so `actions()` is right as long as entries
    // are only appended between the mark and the read.
    void markActions() { actionsBefore = actionsOf(usage).size(); }

    static QStringList actionsOf(const Usage &recorder)
    {
        // Other event types are skipped. An action without an option still yields its colon, as in
        // "name:", so a missing option shows up in a comparison instead of passing unseen.
        QStringList out;
        for (const auto &entry : recorder.queue()) {
            const auto &event = entry["e"];
            if (event["type"] == "action")
                out.append(QString::fromStdString(event["name"].get<std::string>()) + QLatin1Char(':') +
                           QString::fromStdString(event.value("option", std::string())));
        }
        return out;
    }

    // The tab compares kOwn (saved, active) with kOther through the selector's result.
    HubProfileTabState &comparing(bool isClan = true)
    {
        HubProfileTabState &s = makeState(isClan);
        (isClan ? clans : players).add(isClan ? kOwn : kPlayer);
        s.applyCompareChoice(kOther);
        // Drops the "compare_start" that entering compare mode has just recorded; tests built on
        // this helper see later actions alone.
        markActions();
        return s;
    }

    // Declaration order matters here. Members are destroyed in reverse, so `usage` goes before
    // `state`, although the tab holds a pointer to it; the explicit reset in `TearDown` ensures
    // that the tab is already gone by then.
    ScopedPreferencesOverride prefsOverride{prefs};
    StatsRepository repository;
    std::unique_ptr<HomeShellState> shell;
    std::unique_ptr<HubProfileTabState> state;
    Usage usage{prefs};
    qsizetype actionsBefore = 0;
    QStringList notices;
    int leagueNotices = 0;
};

// Whatever changes the answer of a compare load has to be in the key, or a load made for other
// filters would be reused. The expected key is put together from the live filter values, so the
// test does not depend on the current date.
TEST_F(HubCompareTest, TheCompareKeyNamesTagFiltersScopeLanguageAndTheCompareSwitch)
{
    for (const bool isClan : {true, false}) {
        SCOPED_TRACE(isClan ? "clan hub" : "player hub");
        HubProfileTabState &s = makeState(isClan);
        filters.teamSize = 15;
        // The scope part differs by hub: the compared clan's own tag in the clan hub, "ALL" in the
        // player hub. `arg` on the suffix further down binds before the `+`, so it fills the two
        // compare dates without touching this base.
        const QString base = QStringLiteral("#90YL|month|%1|%2|null|15|%3|%4|en")
                                 .arg(filters.period.fromQuery(), filters.period.toQuery(),
                                      war_type_filter::name(filters.warType), isClan ? kOther : QStringLiteral("ALL"));
        ASSERT_TRUE(filters.compareEnabled);
        EXPECT_EQ(s.compareKeyFor(kOther), base + QStringLiteral("|compare|%1|%2").arg(filters.comparePeriod().fromQuery(),
                                                                                        filters.comparePeriod().toQuery()));
        // Switched off, the key ends in "|single"; the second toggle restores the switch for the
        // rest of this round and for the next hub.
        filters.toggleCompare();
        EXPECT_EQ(s.compareKeyFor(kOther), base + QStringLiteral("|single"));
        filters.toggleCompare();
        L10n::setLang(QStringLiteral("es"));
        EXPECT_TRUE(s.compareKeyFor(kOther).contains(QStringLiteral("|es|")));
        L10n::setLang(QStringLiteral("en"));
        filters.teamSize.reset();
    }
}

// A view may ask for the compare load on every build, so `loadCompare` has to hand out the same
// shared task while the key stays the same. Ten calls, the first one and nine more, must cost one
// request.
TEST_F(HubCompareTest, RepeatedBuildsShareOneCompareLoadAndAKeyChangeOrForceStartsAnother)
{
    for (const bool isClan : {true, false}) {
        SCOPED_TRACE(isClan ? "clan hub" : "player hub");
        // Call lists are counted from zero for each hub, so the fake is replaced before the tab is
        // built.
        fake = FakeHubSource();
        HubProfileTabState &s = comparing(isClan);
        const SharedTask<HomeData> first = s.loadCompare(kOther);
        for (int i = 0; i < 9; ++i)
            EXPECT_TRUE(s.loadCompare(kOther).isSameAs(first)) << "build " << i;
        ASSERT_EQ(fake.summaryCalls.size(), 1);
        // The compared side alone (a clan) or across every clan (a player), no stale mark, no series.
        EXPECT_EQ(fake.summaryCalls[0].tag, kOther);
        EXPECT_EQ(fake.summaryCalls[0].clanTags, isClan ? QStringList{kOther} : QStringList());
        EXPECT_EQ(fake.summaryCalls[0].comparePeriod, filters.comparePeriod());
        EXPECT_TRUE(fake.seriesCalls.isEmpty());
        EXPECT_TRUE(fake.staleCalls.isEmpty());
        // The tab remembers the key it loaded under; the next call is measured against it.
        EXPECT_EQ(s.compareKey(), s.compareKeyFor(kOther));
        EXPECT_EQ(testsupport::await(first.get()).tag, kOther);

        // The compare switch is part of the key: turning it off asks without a compare period.
        filters.toggleCompare();
        const SharedTask<HomeData> single = s.loadCompare(kOther);
        EXPECT_FALSE(single.isSameAs(first));
        ASSERT_EQ(fake.summaryCalls.size(), 2);
        EXPECT_FALSE(fake.summaryCalls[1].comparePeriod);
        filters.toggleCompare();

        // Turning the switch back on has already changed the key, so a new request would follow
        // anyway. What the force adds here is the `forceRefresh` flag on the call; forcing under
        // an unchanged key is checked by the failure test below.
        const SharedTask<HomeData> forced = s.loadCompare(kOther, true);
        ASSERT_EQ(fake.summaryCalls.size(), 3);
        EXPECT_TRUE(fake.summaryCalls[2].forceRefresh);
        // The forced task replaces the stored one, so later readers wait for the new answer.
        EXPECT_TRUE(s.compareFuture().isSameAs(forced));
    }
}

// Compare mode overrides the "all clans" filter for the main side. Otherwise a single clan would
// be set against the sum of all saved ones.
TEST_F(HubCompareTest, InCompareModeTheClanHubLoadsTheActiveClanAloneAsTheMainSide)
{
    HubProfileTabState &s = makeState();
    clans.add(QStringLiteral("#8YJU"));
    clans.add(kOwn);
    // With two saved clans the scope is first both, in saved order. Once a compare tag is set it
    // shrinks to `kOwn`, the active clan, while the filter itself is not touched by the test.
    filters.allClans = true;
    EXPECT_EQ(s.resolveClans(), (QStringList{QStringLiteral("#8YJU"), kOwn}));
    s.applyCompareChoice(kOther);
    EXPECT_EQ(s.resolveClans(), QStringList{kOwn});
    s.load(kOwn);
    ASSERT_EQ(fake.summaryCalls.size(), 1);
    EXPECT_EQ(fake.summaryCalls[0].clanTags, QStringList{kOwn});
}

// A failure is cached like a result. Without that, each rebuild of a failing view would send
// another request; a retry therefore has to be forced.
TEST_F(HubCompareTest, AForcedCompareLoadAfterAFailureAsksAgainUnderTheSameKey)
{
    HubProfileTabState &s = comparing();
    fake.summaryError = ApiException(QStringLiteral("down"), 500);
    const SharedTask<HomeData> failed = s.loadCompare(kOther);
    // The fake fails without delay, so the shared task is finished at once and keeps its exception
    // for whoever awaits it.
    ASSERT_TRUE(failed.isDone());
    EXPECT_THROW(testsupport::await(failed.get()), ApiException);
    // An unforced build keeps the failure.
    EXPECT_TRUE(s.loadCompare(kOther).isSameAs(failed));

    fake.summaryError.reset();
    const SharedTask<HomeData> again = s.loadCompare(kOther, true);
    EXPECT_FALSE(again.isSameAs(failed));
    ASSERT_EQ(fake.summaryCalls.size(), 2);
    EXPECT_TRUE(fake.summaryCalls[1].forceRefresh);
    EXPECT_EQ(fake.summaryCalls[1].tag, kOther);
    EXPECT_EQ(testsupport::await(again.get()).tag, kOther);
    // After the retry, unforced calls get the good task: it has taken the place of the failed one
    // under the same key.
    EXPECT_TRUE(s.loadCompare(kOther).isSameAs(again));
}

// Registering the opponent comes before the comparison, and its outcome decides what follows. A
// 403 means a private war log: a notice and no comparison. Another error, such as 500, is ignored
// and the comparison starts. A true result starts it as well, but raises the league notice once.
TEST_F(HubCompareTest, ComparingWithAnOpponentFollowsTheRegistrationResult)
{
    struct Case {
        const char *name;
        std::optional<ApiException> error;
        bool leagueOnly;
        bool expectCompare;
        QStringList expectedNotices;
        int expectedLeagueNotices;
    };
    const QList<Case> cases = {
        {"public log", std::nullopt, false, true, {}, 0},
        {"league only", std::nullopt, true, true, {}, 1},
        {"private log", ApiException(QStringLiteral("Forbidden"), 403), false, false,
         {QStringLiteral("The war log of Rivals is private./4000")}, 0},
        {"other failure", ApiException(QStringLiteral("boom"), 500), false, true, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeHubSource();
        fake.registerError = c.error;
        fake.registerResult = c.leagueOnly;
        HubProfileTabState &s = makeState();
        clans.add(kOwn);
        // Live mode must end in every row, even the refused one, so it is switched on before each
        // call.
        shell->setLiveMode(true);
        // Stale compare data is planted so that its removal on a new start can be seen.
        s.setCompareData(HomeData{});

        testsupport::await(s.compareWithOpponent(QStringLiteral(" #9oyl "), QStringLiteral("Rivals")));
        EXPECT_EQ(fake.registerCalls, QStringList{kOther});
        EXPECT_FALSE(shell->liveMode());
        EXPECT_EQ(notices, c.expectedNotices);
        EXPECT_EQ(leagueNotices, c.expectedLeagueNotices);
        if (c.expectCompare) {
            EXPECT_EQ(s.compareTag(), kOther);
            // Data, task and key are dropped together. A leftover key would make the next
            // `loadCompare` treat the previous load as current.
            EXPECT_FALSE(s.compareData());
            EXPECT_FALSE(s.compareFuture().isValid());
            EXPECT_TRUE(s.compareKey().isEmpty());
            EXPECT_EQ(actions(), QStringList{QStringLiteral("compare_start:clan")});
        } else {
            EXPECT_FALSE(s.compareTag());
            EXPECT_TRUE(actions().isEmpty());
        }
        // The compared clan is not saved.
        EXPECT_EQ(clans.items().size(), 1);
        EXPECT_EQ(clans.activeTag(), kOwn);
    }
}

// A comparison opened from a war takes over that war's settings, so both sides are measured on the
// same kind of war. The own clan is selected when its normalized tag is saved, and "all clans" is
// then turned off.
TEST_F(HubCompareTest, AWarCompareSelectsTheSavedOwnClanAndTakesTheWarsModalityAndSize)
{
    struct Case {
        const char *name;
        std::optional<QString> clanTag;
        bool allClans;
        std::optional<QString> modality;
        std::optional<int> teamSize;
        QString expectedActive;
        bool expectedAllClans;
        std::optional<Modality> expectedModality;
        std::optional<int> expectedTeamSize;
    };
    const QString second = QStringLiteral("#8YJU");
    // The rows start from team size 10. A size of 15 or 5 is taken over, 7 turns the filter to
    // "any", and a missing size leaves 10 in place. "8yju" is matched to the saved "#8YJU",
    // whereas an unsaved or too short tag changes neither the active clan nor "all clans". The
    // unknown modality "nonsense" ends as no modality.
    const QList<Case> cases = {
        {"size 15 stays", kOwn, false, std::nullopt, 15, kOwn, false, std::nullopt, 15},
        {"size 7 becomes any", kOwn, false, std::nullopt, 7, kOwn, false, std::nullopt, std::nullopt},
        {"saved own clan not active, all clans", QStringLiteral("8yju"), true, QStringLiteral("esport"), 5, second,
         false, Modality::esport, 5},
        {"own clan not saved", QStringLiteral("#QQQQ"), true, QStringLiteral("nonsense"), std::nullopt, kOwn, true,
         std::nullopt, 10},
        {"own tag too short", QStringLiteral("#8Y"), true, std::nullopt, std::nullopt, kOwn, true, std::nullopt, 10},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeHubSource();
        HubProfileTabState &s = makeState();
        clans.add(second);
        // The tag added last becomes the active one, so `kOwn` is active and `second` is merely
        // saved.
        clans.add(kOwn);
        filters.allClans = c.allClans;
        filters.modality.reset();
        filters.teamSize = 10;

        testsupport::await(s.compareWithOpponent(kOther, QStringLiteral("Rivals"), c.clanTag, c.modality, c.teamSize));
        EXPECT_EQ(clans.activeTag(), c.expectedActive);
        EXPECT_EQ(filters.allClans, c.expectedAllClans);
        EXPECT_EQ(filters.modality, c.expectedModality);
        EXPECT_EQ(filters.teamSize, c.expectedTeamSize);
        EXPECT_EQ(s.compareTag(), kOther);
    }
}

// The coroutine may resume after its tab was disposed or even destroyed. It then has to stop
// before it touches filters, usage or compare state.
TEST_F(HubCompareTest, AStateGoneWhileRegisteringStartsNoComparison)
{
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "destroyed" : "disposed");
        fake = FakeHubSource();
        HubProfileTabState &s = makeState();
        clans.add(kOwn);
        filters.teamSize = 10;
        fake.registerDelayMs = 500;
        // Stays suspended in the registration for 500 ms. The task is kept, not awaited, so that
        // the tab can be ended in the middle; size 15 is passed to show whether the war's settings
        // were applied.
        QCoro::Task<void> running = s.compareWithOpponent(kOther, QStringLiteral("Rivals"), kOwn, QString(), 15);
        if (destroy)
            state.reset();
        else
            s.dispose();
        // Lets the registration answer arrive now that the tab is gone, which is the moment under
        // test.
        scheduler.advance(500);
        testsupport::await(std::move(running));
        EXPECT_EQ(fake.registerCalls, QStringList{kOther});
        EXPECT_TRUE(actions().isEmpty());
        EXPECT_EQ(filters.teamSize, 10);
        // `s` dangles in the destroyed round, so it may be read in the disposed one alone.
        // `actions()` and `filters` belong to the fixture and can be read in both.
        if (!destroy)
            EXPECT_FALSE(s.compareTag());
    }
}

// The shell hands over a compare request through a notifier. The tab clears it when taking it, so
// it cannot start a second comparison, and as no war settings come with it, the team size stays
// 10.
TEST_F(HubCompareTest, AShellRequestIsTakenOnceAndComparesWithoutScopeChanges)
{
    HubProfileTabState &s = makeState();
    clans.add(kOwn);
    filters.teamSize = 10;
    shell->setCompareRequest(CompareRequest{QStringLiteral("Elite"), QStringLiteral("#9cj2ugq0")});
    // The request is not handled inside the setter call, so queued events and zero-delay work have
    // to run before anything is checked.
    QCoreApplication::processEvents();
    scheduler.advance(0);
    EXPECT_FALSE(shell->compareRequest());
    EXPECT_EQ(fake.registerCalls, QStringList{QStringLiteral("#9CJ2UGQ0")});
    EXPECT_EQ(s.compareTag(), QStringLiteral("#9CJ2UGQ0"));
    EXPECT_EQ(filters.teamSize, 10);
    EXPECT_EQ(actions(), QStringList{QStringLiteral("compare_start:clan")});
}

// The selector has three kinds of answer. A tag starts or reloads, `kCompareClear` ends compare
// mode, and no value means the sheet was dismissed and nothing may change.
TEST_F(HubCompareTest, TheSelectorsResultStartsReloadsOrEndsCompareMode)
{
    struct Case {
        const char *name;
        std::optional<QString> before;
        std::optional<QString> result; // none: dismissed
        std::optional<QString> expectedTag;
        bool expectStart;
        bool expectCleared;
    };
    // A start is recorded when the tag differs from the current one. Choosing `kOther` while it is
    // already compared clears the loaded data, so that it is fetched again, but counts no new
    // start.
    const QList<Case> cases = {
        {"new tag", std::nullopt, kOther, kOther, true, true},
        {"another tag while comparing", QStringLiteral("#8YJU"), kOther, kOther, true, true},
        {"the compared tag again reloads it", kOther, kOther, kOther, false, true},
        {"exit", kOther, HubProfileTabState::kCompareClear, std::nullopt, false, true},
        {"dismissed", kOther, std::nullopt, kOther, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeHubSource();
        HubProfileTabState &s = makeState();
        clans.add(kOwn);
        std::optional<CompareSelectorRequest> seen;
        // The opener refers to locals of this round. That holds because the modal is awaited
        // below, within the round, and the next round replaces the tab together with its opener.
        s.setCompareSelectorOpener([&](CompareSelectorRequest request) -> QCoro::Task<std::optional<QString>> {
            seen = request;
            co_return c.result;
        });
        if (c.before) {
            // Entering compare mode, planting data and loading give the tab data, task and key, so
            // a clear has something to remove. The mark below then hides the start recorded here.
            s.applyCompareChoice(*c.before);
            s.setCompareData(HomeData{});
            s.loadCompare(*c.before);
        }
        s.setCompareSide(1);
        markActions();

        testsupport::await(s.openCompareModal());
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->ownTag, kOwn);
        EXPECT_EQ(seen->compareTag, c.before);
        EXPECT_EQ(s.compareTag(), c.expectedTag);
        EXPECT_EQ(actions(), c.expectStart ? QStringList{QStringLiteral("compare_start:clan")} : QStringList());
        EXPECT_EQ(!s.compareData() && !s.compareFuture().isValid() && s.compareKey().isEmpty(), c.expectCleared);
        // The side of the war history outlives compare mode.
        EXPECT_EQ(s.compareSide(), 1);
    }
}

// The selector request carries its own search function, wired to the source of the tab. It still
// works after the sheet has closed, which lets the test call it from the saved request.
TEST_F(HubCompareTest, TheSelectorSearchesTheHubsKind)
{
    for (const bool isClan : {true, false}) {
        SCOPED_TRACE(isClan ? "clan hub" : "player hub");
        fake = FakeHubSource();
        fake.searchHits = {SearchHit{kOther, QStringLiteral("Rivals"), QString(), 0}};
        HubProfileTabState &s = makeState(isClan);
        std::optional<CompareSelectorRequest> seen;
        s.setCompareSelectorOpener([&](CompareSelectorRequest request) -> QCoro::Task<std::optional<QString>> {
            seen = request;
            co_return std::nullopt;
        });
        testsupport::await(s.openCompareModal());
        ASSERT_TRUE(seen && seen->search);
        const QList<SearchHit> hits = testsupport::await(seen->search(QStringLiteral("riv")));
        ASSERT_EQ(hits.size(), 1);
        EXPECT_EQ(hits[0].tag, kOther);
        EXPECT_EQ(fake.searchCalls, QStringList{QStringLiteral("riv")});
    }
}

// Registering saves the compared clan for good, unlike a comparison. Adding a tag normally makes
// it active, so the main clan has to be kept active on purpose.
TEST_F(HubCompareTest, RegisteringANewClanSavesItAndItsMembersWhileTheMainClanStaysActive)
{
    struct Case {
        const char *name;
        QString profileName;
        QString expectedName;
    };
    for (const Case &c : {Case{"profile named", QStringLiteral("Rivals"), QStringLiteral("Rivals")},
                          Case{"profile without name", QString(), QStringLiteral("Summary Rivals")}}) {
        SCOPED_TRACE(c.name);
        fake = FakeHubSource();
        // Starts from the fake's default summary and changes just the name and the members, then
        // stores it back for `kOther`.
        ClanSummary summary = fake.clanSummaryOf(kOther);
        summary.name = QStringLiteral("Summary Rivals");
        ClanMemberScouting member;
        member.tag = kPlayer;
        member.name = QStringLiteral("Member");
        member.townhallLevel = 15;
        summary.scouting.append(member);
        fake.clanSummaries.insert(kOther, summary);
        ClanProfile profile;
        profile.name = c.profileName;
        fake.clanProfile = profile;
        HubProfileTabState &s = makeState();
        clans.add(kOwn);

        // The tag is given without "#" and with the letter O, and must be saved as "#90YL".
        testsupport::await(s.registerCompared(QStringLiteral("9oyl")));
        scheduler.advance(0);
        QCoreApplication::processEvents();
        EXPECT_EQ(clans.activeTag(), kOwn);
        ASSERT_EQ(clans.items().size(), 2);
        EXPECT_EQ(clans.items()[1].tag, kOther);
        // The profile name wins; when it is empty the name of the summary is used, here "Summary
        // Rivals". The saved members carry the same clan name.
        EXPECT_EQ(clans.items()[1].name, c.expectedName);
        EXPECT_TRUE(clans.items()[1].shown);
        ASSERT_EQ(fake.summaryCalls.size(), 1);
        EXPECT_TRUE(fake.summaryCalls[0].forceRefresh);
        EXPECT_EQ(fake.registerCalls, QStringList{kOther});
        ASSERT_EQ(players.items().size(), 1);
        EXPECT_EQ(players.items()[0].tag, kPlayer);
        EXPECT_EQ(players.items()[0].name, QStringLiteral("Member"));
        EXPECT_EQ(players.items()[0].thLevel, 15);
        EXPECT_EQ(players.items()[0].clanName, c.expectedName);
    }
}

// Saving comes last, so a failure at any earlier step leaves the store and the active tag as they
// were. Unlike a comparison, the caller gets the exception itself.
TEST_F(HubCompareTest, ARefusedRegistrationSavesNothing)
{
    struct Case {
        const char *name;
        int savedClans;
        std::optional<ApiException> registerError;
        std::optional<ApiException> summaryError;
        bool expectLimit;
        int expectedStatus;
    };
    const QList<Case> cases = {
        {"full clan store", 50, std::nullopt, std::nullopt, true, 0},
        {"private war log", 1, ApiException(QStringLiteral("Forbidden"), 403), std::nullopt, false, 403},
        {"summary fails", 1, std::nullopt, ApiException(QStringLiteral("Not found"), 404), false, 404},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeHubSource();
        fake.registerError = c.registerError;
        fake.summaryError = c.summaryError;
        HubProfileTabState &s = makeState();
        // Gives distinct tags with a two-digit ending, "#2PQ800" to "#2PQ849" for 50 clans,
        // because a repeated tag would not add to the count.
        for (int i = 0; i < c.savedClans; ++i)
            clans.add(QStringLiteral("#2PQ8%1").arg(i, 2, 10, QLatin1Char('0')));
        const QString active = *clans.activeTag();
        try {
            testsupport::await(s.registerCompared(kOther));
            ADD_FAILURE() << "the registration succeeded";
        } catch (const TagLimitReached &) {
            // The limit is checked before the server is asked: no register call may have gone out.
            // The expected status of this row is not read.
            EXPECT_TRUE(c.expectLimit);
            EXPECT_TRUE(fake.registerCalls.isEmpty());
        } catch (const ApiException &e) {
            EXPECT_EQ(e.statusCode(), c.expectedStatus);
        }
        EXPECT_EQ(clans.items().size(), c.savedClans);
        EXPECT_EQ(clans.activeTag(), active);
    }
}

// A player has no war log to register, so saving one takes the profile for its name and makes
// neither a register nor a summary call.
TEST_F(HubCompareTest, RegisteringANewPlayerSavesItUnderItsProfileName)
{
    HubProfileTabState &s = makeState(false);
    players.add(kPlayer);
    PlayerProfile profile;
    profile.name = QStringLiteral("Rival");
    fake.playerProfile = profile;
    testsupport::await(s.registerCompared(kOther));
    EXPECT_EQ(players.activeTag(), kPlayer);
    ASSERT_EQ(players.items().size(), 2);
    EXPECT_EQ(players.items()[1].tag, kOther);
    EXPECT_EQ(players.items()[1].name, QStringLiteral("Rival"));
    EXPECT_TRUE(fake.registerCalls.isEmpty());
    EXPECT_TRUE(fake.summaryCalls.isEmpty());
    EXPECT_EQ(s.usageSide(), QStringLiteral("player"));
}

TEST_F(HubCompareTest, EndingKeepsTheWarHistorySideAndRecordsNoStart)
{
    HubProfileTabState &s = comparing();
    s.loadCompare(kOther);
    s.setCompareSide(1);
    int changes = 0;
    // Connected after the load, so it counts the signals of `endCompare` alone. Views get one
    // change for the whole end, not one per cleared field.
    QObject::connect(&s, &HubProfileTabState::compareChanged, &s, [&] { ++changes; });
    s.endCompare();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(s.compareTag());
    EXPECT_FALSE(s.compareFuture().isValid());
    EXPECT_TRUE(s.compareKey().isEmpty());
    EXPECT_EQ(s.compareSide(), 1);
    EXPECT_TRUE(actions().isEmpty());
    EXPECT_EQ(s.usageSide(), QStringLiteral("clan"));
}

// Order is part of the check, since the rows appear as listed. The player hub leaves out win rate,
// fail rate and safety floor and has duration instead. The extra parentheses keep the macro from
// splitting the list at its commas.
TEST_F(HubCompareTest, TheMetricRowsStartWithTheTripleRateInTheHubsOrder)
{
    EXPECT_EQ(hub_compare::metricRows(true),
              (QList<HubMetric>{HubMetric::tripleRate, HubMetric::hitRate, HubMetric::destruction, HubMetric::stars,
                                HubMetric::wars, HubMetric::winRate, HubMetric::missed, HubMetric::failRate,
                                HubMetric::safetyFloor, HubMetric::defense}));
    EXPECT_EQ(hub_compare::metricRows(false),
              (QList<HubMetric>{HubMetric::tripleRate, HubMetric::hitRate, HubMetric::destruction, HubMetric::stars,
                                HubMetric::wars, HubMetric::missed, HubMetric::duration, HubMetric::defense}));
}

// The triple rate is worked out from the attack details of the recent wars, while the other
// metrics are read from the `metrics` map. Missing input gives a dash, so that it cannot be
// mistaken for zero.
TEST_F(HubCompareTest, EachSidesValueComesFromItsOwnHomeData)
{
    // A clan war whose members made `triples` three-star attacks out of `detailed` attacks with detail.
    const auto withAttacks = [](int triples, int detailed, int plainAttacks) {
        HomeData data;
        ClanSummary summary;
        RecentClanWar war;
        ClanWarMemberPerformance member;
        for (int i = 0; i < detailed; ++i) {
            WarAttackDetail detail;
            // The first `triples` attacks get three stars and the rest one. With 2 of 3 the rate
            // is 66.7 percent, shown as "67%".
            detail.stars = i < triples ? 3 : 1;
            member.attackDetails.append(detail);
        }
        member.attacks = detailed + plainAttacks;
        war.members.append(member);
        summary.recentWars.append(war);
        data.clanSummary = summary;
        return data;
    };
    struct Case {
        const char *name;
        HomeData data;
        HubMetric metric;
        QString expected;
    };
    HomeData hits;
    hits.metrics[HubMetric::hitRate] = 0.42;
    hits.metrics[HubMetric::wars] = 12;
    // Five attacks without detail give a dash and not "0%": with no details there is nothing to
    // divide by.
    const QList<Case> cases = {
        {"two of three triples", withAttacks(2, 3, 0), HubMetric::tripleRate, QStringLiteral("67%")},
        {"every attack a triple", withAttacks(4, 4, 0), HubMetric::tripleRate, QStringLiteral("100%")},
        {"attacks without detail only", withAttacks(0, 0, 5), HubMetric::tripleRate, QStringLiteral("—")},
        {"no summary", HomeData{}, HubMetric::tripleRate, QStringLiteral("—")},
        {"hit rate", hits, HubMetric::hitRate, HubMetric(HubMetric::hitRate).format(0.42)},
        {"wars", hits, HubMetric::wars, HubMetric(HubMetric::wars).format(12)},
        {"missing metric", hits, HubMetric::defense, QStringLiteral("—")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hub_compare::valueText(c.data, c.metric), c.expected) << c.name;
}

// The limit is eight rows, and the link appears when more exist: nine lines give eight rows and a
// link, exactly eight give no link.
TEST_F(HubCompareTest, TheWarHistoryListsEightLinesOfTheChosenSideAndLinksTheRest)
{
    const auto withLines = [](const QString &tag, int count) {
        HomeData data;
        data.tag = tag;
        for (int i = 0; i < count; ++i)
            data.warLines.append(WarLine{QDateTime(QDate(2026, 3, 1).addDays(i), QTime(12, 0)), QString(), {}, {}});
        return data;
    };
    const HomeData main = withLines(kOwn, 9);
    const HomeData other = withLines(kOther, 8);
    struct Case {
        int compareSide;
        QString expectedTag;
        int expectedRows;
        bool expectLink;
    };
    // Side 0 is the main one. Both 1 and -1 lead to the compared side, so the value works as "zero
    // or not" rather than as an index.
    for (const Case &c : {Case{0, kOwn, 8, true}, Case{1, kOther, 8, false}, Case{-1, kOther, 8, false}}) {
        SCOPED_TRACE(c.compareSide);
        const HomeData &side = hub_compare::historySide(c.compareSide, main, other);
        EXPECT_EQ(side.tag, c.expectedTag);
        const QList<WarLine> rows = hub_compare::listedLines(side);
        ASSERT_EQ(rows.size(), c.expectedRows);
        EXPECT_EQ(rows.first().date, side.warLines.first().date);
        EXPECT_EQ(hub_compare::hasHistoryLink(side), c.expectLink);
    }
}

} // namespace hub_compare_test
