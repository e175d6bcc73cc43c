// The league page's state against the sample service: the stored season before the network's, the
// fresh one without passing through the loader, failures over stored data and without it, the
// not-in-league answer, the usage results, the live subscriptions of the group and their release,
// the reload after store changes (one for a burst), and the registration step of the favourite.

#include "core/async/worker.h"
#include "core/bool_notifier.h"
#include "core/int_notifier.h"
#include "data/league/league_store.h"
#include "data/repositories/stats_repository.h"
#include "services/league/clan_picker_state.h"
#include "services/league/league_screen_state.h"

#include "support/await_task.h"
#include "support/live_control.h"
#include "support/road_fixture.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QCoroTimer>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>

namespace league_screen_state_test {

namespace {

using testsupport::await;
using testsupport::requestsTo;
using testsupport::spinUntil;

// Round 2 is on its battle day.
const QDateTime kAt(QDate(2026, 12, 3), QTime(20, 0), QTimeZone::utc());

// The number sign has to be encoded, because in a URL it would start the fragment: "#2PP" becomes
// "%232PP". Scenarios and request counts both use this form.
QString leaguePath(const QString &tag)
{
    return QStringLiteral("/api/clans/") + QString::fromLatin1(QUrl::toPercentEncoding(tag)) +
           QStringLiteral("/league");
}

// Runs the event loop for the whole time, so timers, replies and coroutines go on meanwhile; a
// plain sleep would stop them. It serves checks that something does not happen, where spinUntil
// would have no condition to wait for.
void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The raw texts the push channel received on every connection, in order.
QStringList hubMessages()
{
    QStringList out;
    const json::Document log = testsupport::getControl(QStringLiteral("/_control/live-hub/log"));
    for (const json::Element c : json::objects(json::member(log.root(), "connections"))) {
        for (const json::Element m : json::elements(json::member(c, "received")))
            out << json::textForm(m);
    }
    return out;
}

// Target and tag must stand in the same message. The quotes around the target keep "Subscribe"
// from matching an "Unsubscribe" message.
bool hubSaw(const QString &target, const QString &tag)
{
    const QStringList all = hubMessages();
    return std::any_of(all.begin(), all.end(), [&](const QString &m) {
        return m.contains(QStringLiteral("\"") + target + QStringLiteral("\"")) && m.contains(tag);
    });
}

class LeagueScreenStateTest : public testsupport::RoadFixture {
protected:
    LeagueScreenStateTest() : RoadFixture(kAt) {}

    void SetUp() override
    {
        RoadFixture::SetUp();
        // The clock is set before the repository exists, so nothing is asked at another time. The
        // reply also lists the sample clans, and their places fix the roles: 1 and 2 share a
        // league group, 0 is in none.
        service = testsupport::setLiveClock(kAt);
        inLeague = service.clans[1];
        groupMate = service.clans[2];
        noLeague = service.clans[0];
        repo = std::make_unique<StatsRepository>();
    }
    void TearDown() override
    {
        // The repository is released while the base fixture is still up, so whatever it closes on
        // its way out happens before the base is torn down.
        repo.reset();
        RoadFixture::TearDown();
    }

    // The page receives the repository by reference, so it has to be gone before TearDown; tests
    // keep it in a local variable, which ensures that. It is not started here, which lets a test
    // connect to its signals first.
    std::unique_ptr<LeagueScreenState> page(const QString &tag, const QString &name = QStringLiteral("Given"))
    {
        return std::make_unique<LeagueScreenState>(tag, name, *repo, nullptr);
    }
    // Starts the page and waits for its first refresh to end.
    void openPage(LeagueScreenState &state)
    {
        state.start();
        // A failed ASSERT returns from this helper only, and the test that called it goes on.
        // Tests that need data therefore check for it themselves.
        ASSERT_TRUE(spinUntil([&] { return !state.isLoading(); }));
    }

    testsupport::LiveControlState service;
    QString inLeague, groupMate, noLeague;
    std::unique_ptr<StatsRepository> repo;
};

} // namespace

TEST_F(LeagueScreenStateTest, TheStoredLeagueShowsBeforeTheNetworkAndTheFreshOneWithoutTheLoader)
{
    // Fills the store, so that the page opened later has a season to show before any answer.
    ASSERT_TRUE(await(repo->openLeague(inLeague)).snapshot.has_value());
    // Starts the request log anew, so the count of 1 further down covers the page alone. The clock
    // is set again after the reset.
    testsupport::resetService();
    testsupport::setLiveClock(kAt);
    // Holds the answer back for 1.5 seconds, which gives the test time to see stored data on the
    // page while the request still runs.
    testsupport::addScenario({{"path", leaguePath(inLeague).toStdString()}, {"delayMs", 1500}});

    // Given in small letters: the page must bring the tag into its usual form, or it would not
    // find the stored season.
    auto state = page(inLeague.toLower());
    struct Seen {
        bool data;
        bool loading;
    };
    QList<Seen> seen;
    // Connected before start, so the first change is recorded too.
    QObject::connect(state.get(), &LeagueScreenState::changed,
                     [&] { seen.append({state->data().has_value(), state->isLoading()}); });
    state->start();
    EXPECT_EQ(state->tag(), inLeague);
    ASSERT_TRUE(spinUntil([&] { return state->data().has_value(); }));
    // Shown while the request still waits.
    EXPECT_TRUE(state->isLoading());
    // The usage results come from the stored season as well and do not wait for the network.
    EXPECT_FALSE(state->usageLoading());
    EXPECT_EQ(state->usageResult(), QStringLiteral("ok"));
    ASSERT_TRUE(spinUntil([&] { return !state->isLoading(); }, 10000));
    EXPECT_EQ(requestsTo(leaguePath(inLeague)), 1);
    EXPECT_FALSE(state->error());
    ASSERT_TRUE(state->data().has_value());
    // Once data showed it never went away.
    const auto first = std::find_if(seen.begin(), seen.end(), [](const Seen &s) { return s.data; });
    // Needed before the check that follows: over an empty range all_of is true, so without any
    // data the test would pass for nothing.
    ASSERT_NE(first, seen.end());
    EXPECT_TRUE(std::all_of(first, seen.end(), [](const Seen &s) { return s.data; }));
    // The group's names and the profile shape the header.
    ASSERT_TRUE(state->ownStanding().has_value());
    EXPECT_EQ(state->displayName(), state->ownStanding()->clan.name);
    // The profile comes separately from the season, so it may still be on its way when loading has
    // ended.
    ASSERT_TRUE(spinUntil([&] { return state->profile().has_value(); }));
    EXPECT_EQ(state->league(), CwlLeagues::byId(state->profile()->warLeagueId));
    EXPECT_TRUE(state->leagueName().has_value());
}

TEST_F(LeagueScreenStateTest, FailuresKeepStoredDataAndWithoutItReadAsErrorOrNotInLeague)
{
    // Only this clan gets a stored season. The group mate has none, which makes the second case
    // differ from the first by the store alone.
    ASSERT_TRUE(await(repo->openLeague(inLeague)).snapshot.has_value());
    serviceDown();
    struct Case {
        const char *name;
        QString tag;
        bool data;
        bool notInLeague;
        QString usage;
    };
    const QList<Case> cases = {{"stored, refresh failed", inLeague, true, false, "ok"},
                               {"nothing stored, refresh failed", groupMate, false, false, "error"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto state = page(c.tag);
        openPage(*state);
        // Stored data and an error can stand together: a failed refresh reports its error but does
        // not take away what is shown. Without stored data the same failure also turns the usage
        // result to "error".
        EXPECT_EQ(state->data().has_value(), c.data);
        EXPECT_TRUE(state->error());
        EXPECT_FALSE(state->errorText().isEmpty());
        EXPECT_EQ(state->usageResult(), c.usage);
        EXPECT_FALSE(state->usageLoading());
        if (!c.data) {
            // Try again clears the error and shows the loader while it runs.
            serviceUp();
            // The loader may be gone again by the time retry returns, so it is looked for on each
            // change and remembered.
            bool sawLoader = false;
            QObject::connect(state.get(), &LeagueScreenState::changed, [&] {
                sawLoader = sawLoader || (state->isLoading() && !state->error());
            });
            await(state->retry());
            EXPECT_TRUE(sawLoader);
            EXPECT_TRUE(state->data().has_value());
            EXPECT_FALSE(state->error());
            // Puts the service back as the loop found it, for any case that follows.
            serviceDown();
        }
    }
    // Being in no league is an answer and not a failure, so the service has to be up: the page
    // then reports it without an error and with the usage result "empty".
    serviceUp();
    auto outside = page(noLeague);
    openPage(*outside);
    EXPECT_FALSE(outside->data().has_value());
    EXPECT_TRUE(outside->notInLeague());
    EXPECT_FALSE(outside->error());
    EXPECT_EQ(outside->usageResult(), QStringLiteral("empty"));
    // Without data the header names the clan from its profile once it arrives.
    ASSERT_TRUE(spinUntil([&] { return outside->profile().has_value(); }));
    EXPECT_EQ(outside->displayName(), outside->profile()->name);
}

TEST_F(LeagueScreenStateTest, TheGroupIsSubscribedOnceAndReleasedWhenThePageCloses)
{
    auto state = page(inLeague);
    openPage(*state);
    ASSERT_TRUE(state->data().has_value());
    QStringList tags;
    for (const CwlGroupClan &c : state->data()->group().clans)
        tags << c.tag;
    ASSERT_EQ(tags.size(), 8);
    // The key is the sorted tags joined by commas, so the same eight clans in another order give
    // the same key and no new subscription.
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(state->watchKey(), tags.join(u','));
    EXPECT_EQ(state->liveSubscriptions(), 8);
    ASSERT_TRUE(spinUntil([&] { return hubSaw(QStringLiteral("Subscribe"), tags.last()); }, 10000));

    // The same group again (a refresh) leaves the subscriptions alone.
    const int before = int(hubMessages().size());
    await(state->refresh());
    // Waits longer than the 250 ms debounce, so a reload set off by the refresh writing to the
    // store has also run before the messages are compared.
    settle(400);
    EXPECT_EQ(state->liveSubscriptions(), 8);
    const QStringList after = hubMessages().mid(before);
    // Without its first letter the word matches both subscribing and unsubscribing, so a release
    // followed by a new subscription would be noticed too.
    EXPECT_TRUE(std::none_of(after.begin(), after.end(),
                             [](const QString &m) { return m.contains(QLatin1String("ubscribe")); }));

    // Destroying the page is what releases the group. The repository lives on, and each of the
    // eight tags must be seen leaving.
    state.reset();
    for (const QString &t : tags)
        EXPECT_TRUE(spinUntil([&] { return hubSaw(QStringLiteral("Unsubscribe"), t); }, 10000)) << t.toStdString();
}

TEST_F(LeagueScreenStateTest, AStoreBurstReloadsOnce250MsAfterTheLastChange)
{
    auto state = page(inLeague);
    openPage(*state);
    int changes = 0;
    QElapsedTimer sinceLast;
    qint64 reloadAfter = -1;
    QObject::connect(state.get(), &LeagueScreenState::changed, [&] {
        ++changes;
        reloadAfter = sinceLast.elapsed();
    });
    // The page's own refresh wrote the store and the push channel subscribes the group: wait until
    // the page has been quiet for 600 ms.
    QElapsedTimer waited;
    waited.start();
    // Each round clears the count and listens for 600 ms; one change starts another round. The
    // 15-second limit ends the wait on a page that never settles, and the assertion below then
    // fails.
    do {
        changes = 0;
        settle(600);
    } while (changes > 0 && waited.elapsed() < 15000);
    ASSERT_EQ(changes, 0);
    IntNotifier &revision = repo->leagueStore().revision();
    // The changes come 100 ms apart, each within the 250 ms debounce, so each has to restart the
    // wait. A timer that ran on from the first change would fire at 250 ms, inside this loop of
    // about 300 ms, and the count would no longer be 0.
    for (int i = 0; i < 3; ++i) {
        revision.increment();
        sinceLast.start();
        settle(100);
    }
    EXPECT_EQ(changes, 0);
    ASSERT_TRUE(spinUntil([&] { return changes > 0; }));
    // Leaves time for a second reload, which would show that the burst had not been merged.
    settle(500);
    EXPECT_EQ(changes, 1);
    // Allows the timer to fire slightly early: with a debounce of 250 ms, 230 ms still pass.
    EXPECT_GE(reloadAfter, LeagueScreenState::kDebounceMs - 20);
}

// Snapshots are read on a worker: one given while an earlier one is still being read wins, in
// either order, and the earlier one never lands over it.
TEST_F(LeagueScreenStateTest, OnlyTheLastSnapshotGivenIsShown)
{
    auto opened = page(inLeague);
    openPage(*opened);
    const std::optional<LeagueSnapshot> stored = await(repo->cachedLeague(inLeague));
    ASSERT_TRUE(stored.has_value());
    ASSERT_FALSE(stored->wars.isEmpty());
    // The same season with its wars taken out, so the number of wars tells which of the two
    // snapshots is on the page.
    LeagueSnapshot warless = *stored;
    warless.wars = CwlRawWars();
    struct Case {
        const char *name;
        const LeagueSnapshot *first;
        const LeagueSnapshot *last;
    };
    for (const Case &c : {Case{"warless last", &*stored, &warless}, Case{"full last", &warless, &*stored}}) {
        SCOPED_TRACE(c.name);
        auto state = page(inLeague);
        // Empty until the matching apply has ended, which lets the wait below tell "not finished"
        // from "finished and refused".
        std::optional<bool> firstShown, lastShown;
        // Captures nothing and takes the snapshot by value, so the copy lives in the coroutine's
        // own frame. The page and the result are references and have to outlive the task. The task
        // runs at once up to its first wait, so calling give already hands the snapshot over.
        auto give = [](LeagueScreenState &state, LeagueSnapshot snapshot, std::optional<bool> &shown)
            -> QCoro::Task<void> { shown = co_await state.apply(std::move(snapshot)); };
        // Every worker held until both are given, so the first is still being read then.
        QThreadPool &threads = worker::pool();
        const int held = threads.maxThreadCount();
        const auto gate = std::make_shared<QSemaphore>();
        // Both semaphores are shared, and each blocked job holds its own copy, so they exist until
        // the last job has let go of them.
        const auto started = std::make_shared<QSemaphore>();
        // Opens the gate on every way out. If an assertion ended the test early without this, the
        // jobs would stay blocked and keep the pool's threads for good.
        struct Opener {
            std::shared_ptr<QSemaphore> gate;
            int held;
            void open()
            {
                if (gate)
                    gate->release(held);
                // Dropping the pointer makes a second call do nothing, so the destructor does not
                // release again after the explicit open.
                gate.reset();
            }
            ~Opener() { open(); }
        } opener{gate, held};
        for (int k = 0; k < held; ++k)
            threads.start([gate, started] {
                started->release();
                gate->acquire();
            });
        // Queuing the jobs is not enough: only when each has reported in are all threads taken and
        // the reads below sure to queue behind them.
        ASSERT_TRUE(started->tryAcquire(held, 5000));
        auto first = give(*state, *c.first, firstShown);
        auto last = give(*state, *c.last, lastShown);
        opener.open();
        ASSERT_TRUE(spinUntil([&] { return firstShown && lastShown; }));
        // The earlier apply learns that it was overtaken: it returns false and leaves the page
        // alone, whichever snapshot was the fuller one.
        EXPECT_FALSE(*firstShown);
        EXPECT_TRUE(*lastShown);
        ASSERT_TRUE(state->data().has_value());
        EXPECT_EQ(state->data()->wars().size(), c.last->wars.isEmpty() ? 0 : opened->data()->wars().size());
        // The standings have a row for every clan of the group even when the snapshot holds no
        // wars.
        EXPECT_EQ(state->standings().size(), state->data()->group().clans.size());
    }
}

TEST_F(LeagueScreenStateTest, APushedWarOfAGroupMateReachesTheOpenPage)
{
    auto state = page(inLeague);
    openPage(*state);
    settle(600);
    ASSERT_TRUE(spinUntil([&] { return repo->liveHubConnected().value(); }, 10000));
    // The group mate's subscription must have reached the service before the clock moves,
    // otherwise the push could go out with nobody listening.
    ASSERT_TRUE(spinUntil([&] { return hubSaw(QStringLiteral("Subscribe"), groupMate); }, 10000));
    const CwlRound round = CwlAnalyzer::round(*state->data(), state->data()->currentRound(), inLeague);
    // The test needs a battle under way, since stars can only rise in the hours that follow if the
    // round's wars are still being fought.
    ASSERT_EQ(round.state, CwlRoundState::inWar);
    // The service looks at its clock once a second; it must have seen this instant before the move.
    ASSERT_TRUE(spinUntil([] {
        const json::Document log = testsupport::getControl(QStringLiteral("/_control/live-hub/log"));
        return QDateTime::fromString(json::readText(log.root(), "leagueSeenAt"), Qt::ISODateWithMs) == kAt;
    }));
    int changes = 0;
    QObject::connect(state.get(), &LeagueScreenState::changed, [&] { ++changes; });
    // Six hours on, the wars of the round have moved: the service pushes them to the group.
    testsupport::setLiveClock(kAt.addSecs(6 * 3600));
    // Adds the stars of both sides over all wars of the round, so progress in any of them counts,
    // whichever clan it belongs to.
    const auto stars = [&](const CwlRound &r) {
        qint64 sum = 0;
        for (const CwlWar &w : r.wars)
            sum += w.clan.stars + w.opponent.stars;
        return sum;
    };
    const qint64 starsBefore = stars(round);
    // Other changes (the page's own refresh on a loaded machine) may come first: wait for the push's.
    EXPECT_TRUE(spinUntil([&] {
        return changes > 0 &&
               stars(CwlAnalyzer::round(*state->data(), state->data()->currentRound(), inLeague)) > starsBefore;
    }, 15000));
}

TEST_F(LeagueScreenStateTest, ARefusedRegistrationNamesTheClanAndSavesNothing)
{
    // This page is never started, so neither a season nor a profile can supply a name and the
    // notice has to use the one given here.
    auto state = page(inLeague, QStringLiteral("Fallback"));
    QStringList notices;
    QObject::connect(state.get(), &LeagueScreenState::notice, [&](const QString &text, int ms) {
        EXPECT_EQ(ms, LeagueScreenState::kNoticeMs);
        notices << text;
    });
    const QString wars = QStringLiteral("/api/clans/") + QString::fromLatin1(QUrl::toPercentEncoding(inLeague)) +
                         QStringLiteral("/wars");
    testsupport::addScenario({{"method", "POST"}, {"path", wars.toStdString()}, {"status", 403}, {"message", "private"}});
    // False tells the caller not to save the clan. Only the 403 does this; the 500 below returns
    // true and adds no second notice.
    EXPECT_FALSE(await(state->registerClan()));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], QStringLiteral("The war log of Fallback is private."));
    // Any other failure saves without a word.
    testsupport::addScenario({{"method", "POST"}, {"path", wars.toStdString()}, {"status", 500}});
    EXPECT_TRUE(await(state->registerClan()));
    EXPECT_EQ(notices.size(), 1);
}

TEST_F(LeagueScreenStateTest, TheSectionsCallbacksKeepTheirSelections)
{
    auto state = page(inLeague);
    openPage(*state);
    const int current = state->data()->currentRound();
    EXPECT_EQ(state->shownRound(), current);
    state->chooseRound(1);
    EXPECT_EQ(state->shownRound(), 1);
    state->toggleShowAll();
    EXPECT_TRUE(state->showAllPlayers());
    // Sorting keeps the list unfolded, whereas both ways of choosing a clan below fold it again.
    state->chooseSort(CwlPlayerSort::defense);
    EXPECT_TRUE(state->showAllPlayers());
    QList<LeagueScreenState::SectionId> reveals;
    QObject::connect(state.get(), &LeagueScreenState::revealRequested,
                     [&](LeagueScreenState::SectionId s) { reveals << s; });
    // One tap in the standings does three things: it filters the players by that clan, folds the
    // list and asks for the players section to be revealed.
    state->chooseStandingsClan(groupMate);
    EXPECT_EQ(state->playersFilter(), groupMate);
    EXPECT_FALSE(state->showAllPlayers());
    EXPECT_EQ(reveals, QList<LeagueScreenState::SectionId>{LeagueScreenState::SectionId::players});
    state->toggleShowAll();
    state->choosePlayersClan(QStringLiteral("ALL"));
    EXPECT_EQ(state->playersFilter(), QStringLiteral("ALL"));
    EXPECT_FALSE(state->showAllPlayers());
    // The sort chosen earlier lasts through both changes of the filter.
    EXPECT_EQ(state->playerSort(), CwlPlayerSort::defense);
}

} // namespace league_screen_state_test

namespace league_screen_state_test {

namespace {

TagItem saved(const QString &tag, const QString &name, bool favorite = false)
{
    TagItem t;
    t.tag = tag;
    t.name = name;
    t.favorite = favorite;
    return t;
}

// Plays the search service: it notes each query when asked and answers 20 ms later. Failure flag
// and hits are read after that pause, so their values at the time of the answer count.
struct Searches {
    QStringList asked;
    QList<SearchHit> hits;
    bool fail = false;
    ClanPickerState::SearchFn fn()
    {
        // The function keeps a pointer to this object, so the object has to outlive the picker;
        // tests declare it first for that reason.
        return [this](QString q) -> QCoro::Task<QList<SearchHit>> {
            asked << q;
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            if (fail)
                throw std::runtime_error("down");
            co_return hits;
        };
    }
};

} // namespace

TEST(ClanPickerStateTest, TypedTagsSavedClansAndHitsFollowTheListRules)
{
    Searches search;
    // One hit is already saved, one is new and one is the clan on screen, so only the new one may
    // be left in the found list.
    SearchHit known{QStringLiteral("#Q2Q2"), QStringLiteral("Known"), {}, 0};
    SearchHit fresh{QStringLiteral("#R8R8"), QStringLiteral("Fresh wolves"), {}, 0};
    SearchHit current{QStringLiteral("#CUR"), QStringLiteral("Current"), {}, 0};
    search.hits = {known, fresh, current};
    // The current clan is written "#cur" in the list and "cur" as the argument. Both must be read
    // as the same tag for the picker to leave it out.
    ClanPickerState state({saved(QStringLiteral("#Q2Q2"), QStringLiteral("Known"), true),
                           saved(QStringLiteral("#cur"), QStringLiteral("Current"), true),
                           saved(QStringLiteral("#LL22"), QString())},
                          QStringLiteral("cur"), search.fn());
    // Opened: all saved clans but the current one, and the favourites.
    EXPECT_EQ(state.savedMatches().size(), 2);
    EXPECT_EQ(state.favorites().size(), 2);
    // The current clan stays among the favourites but gives no pick, as choosing it would change
    // nothing.
    EXPECT_FALSE(state.pickOfFavorite(state.favorites()[1]).has_value());
    EXPECT_EQ(state.pickOfFavorite(state.favorites()[0])->tag, QStringLiteral("#Q2Q2"));

    struct Case {
        const char *typed;
        std::optional<QString> entry;
    };
    // "#2P" fails on its length and "#ABC", as long as the accepted "#2pp", on its letters. The
    // last two are well formed but already in reach: one is saved, the other is on screen.
    for (const Case &c : {Case{"#2pp", QStringLiteral("#2PP")}, Case{"#2P", std::nullopt}, Case{"#ABC", std::nullopt},
                          Case{"#Q2Q2", std::nullopt}, Case{"#cur", std::nullopt}}) {
        state.onChanged(QString::fromLatin1(c.typed));
        EXPECT_EQ(state.tagEntry(), c.entry) << c.typed;
        EXPECT_TRUE(state.favorites().isEmpty());
    }

    // One search 400 ms after the last keystroke; hits already saved or on screen are left out.
    state.onChanged(QStringLiteral("wol"));
    ASSERT_TRUE(spinUntil([&] { return !search.asked.isEmpty() && !state.isLoading(); }));
    // The five texts of the loop above were typed without the event loop running, so each replaced
    // the one before it and none was searched for.
    EXPECT_EQ(search.asked, QStringList{QStringLiteral("wol")});
    ASSERT_EQ(state.foundClans().size(), 1);
    EXPECT_EQ(state.foundClans()[0].tag, QStringLiteral("#R8R8"));
    EXPECT_EQ(ClanPickerState::pickOf(state.foundClans()[0]), (ClanPick{"#R8R8", "Fresh wolves"}));
    EXPECT_TRUE(state.savedMatches().isEmpty());
    // A saved clan's tag or name matches ignoring case.
    state.onChanged(QStringLiteral("ll2"));
    ASSERT_EQ(state.savedMatches().size(), 1);
    // This clan was saved without a name, so the pick uses its tag as the name.
    EXPECT_EQ(ClanPickerState::pickOf(state.savedMatches()[0]), (ClanPick{"#LL22", "#LL22"}));

    // Clearing brings back every saved clan and the favourites, and drops the results.
    state.onChanged(QString());
    EXPECT_EQ(state.savedMatches().size(), 2);
    EXPECT_EQ(state.favorites().size(), 2);
    EXPECT_TRUE(state.results().isEmpty());
}

TEST(ClanPickerStateTest, OnlyTheReplyOfTheQueryInTheFieldAppliesAndAFailureWarnsUntilTheNextKey)
{
    Searches search;
    search.hits = {SearchHit{QStringLiteral("#R8R8"), QStringLiteral("Far"), {}, 0}};
    ClanPickerState state({}, QStringLiteral("#CUR"), search.fn());
    state.onChanged(QStringLiteral("far"));
    // Waits until the search is really running, so that the next key overtakes a query already
    // sent.
    ASSERT_TRUE(spinUntil([&] { return state.isLoading(); }));
    // Typed on while it runs: its reply is dropped.
    state.onChanged(QStringLiteral("fa"));
    ASSERT_TRUE(spinUntil([&] { return !state.isLoading(); }));
    EXPECT_TRUE(state.results().isEmpty());
    // Dropping a reply says nothing about the text now in the field, so the page must not claim
    // that nothing was found.
    EXPECT_FALSE(state.showsNothingFound());

    search.fail = true;
    state.onChanged(QStringLiteral("zzz"));
    // The two queries are "far" and "zzz"; "fa" was never sent.
    ASSERT_TRUE(spinUntil([&] { return search.asked.size() == 2 && !state.isLoading(); }));
    EXPECT_TRUE(state.hasError());
    // A failed search and an empty answer are kept apart: only the second may read as nothing
    // found.
    EXPECT_FALSE(state.showsNothingFound());
    search.fail = false;
    search.hits.clear();
    state.onChanged(QStringLiteral("zzzz"));
    // Checked before the event loop runs again, so it is the key itself that clears the warning
    // and not the new answer.
    EXPECT_FALSE(state.hasError());
    ASSERT_TRUE(spinUntil([&] { return search.asked.size() == 3 && !state.isLoading(); }));
    EXPECT_TRUE(state.showsNothingFound());
}

} // namespace league_screen_state_test
