/*
 * Tests that a hub load, for a clan or a player, runs its summary and performance requests side by
 * side and merges both answers into one snapshot. FakeRepository hands the loader a source whose
 * requests wait on two gates, one per kind of request, and records the options it receives. A test
 * fills in the answers, starts a load, then releases the gates in the order it wants to examine.
 * Releasing a gate resumes the waiting coroutine at once, so effects can be checked on the next
 * line without an event loop. LoadRun collects the outcome where a test has to watch a load that
 * is still pending.
 */
#include "data/api_exception.h"
#include "data/hub/hub_loader.h"
#include "data/models/performance.h"
#include "data/repositories/stats_repository.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <memory>

namespace hub_loader_test {

namespace {

// A reply that stays pending until the test opens it, then succeeds or fails.
struct Gate {
    // Holds a single coroutine: a second one suspending on the same gate would overwrite the
    // first, which would then never be resumed.
    std::coroutine_handle<> waiter;
    bool open = false;
    bool fail = false;

    bool await_ready() const noexcept { return open; }
    void await_suspend(std::coroutine_handle<> h) { waiter = h; }
    void await_resume() const
    {
        // Throws inside the coroutine that awaits the gate, so the failure reaches the loader
        // through the request's task, not through the call to release().
        if (fail)
            throw ApiException(QStringLiteral("Falhou"), 500);
    }
    // With nobody waiting, this just leaves the gate open, and a later await passes straight
    // through with the stored outcome.
    void release(bool failing = false)
    {
        // Both flags must be set before the resume below, because the resumed coroutine reads fail
        // immediately in await_resume().
        fail = failing;
        open = true;
        // The handle is cleared before resuming, so a second release cannot resume the same
        // suspension twice.
        if (auto h = std::exchange(waiter, {}))
            h.resume();
    }
};

// Awaits the gate itself (an awaitable may be taken by copy).
struct GateWait {
    // Copies of this awaitable point at the same gate, so the waiter is registered where release()
    // will look for it.
    Gate *gate;
    bool await_ready() const noexcept { return gate->await_ready(); }
    void await_suspend(std::coroutine_handle<> h) { gate->await_suspend(h); }
    void await_resume() const { gate->await_resume(); }
};

// Both parameters live in the coroutine frame: the shared pointer keeps the gate alive while the
// request is suspended, and value is the answer as it stood when the request was made. Changing
// the repository's answer after that has no effect on a pending request.
template <typename T>
QCoro::Task<T> gated(std::shared_ptr<Gate> gate, T value)
{
    co_await GateWait{gate.get()};
    co_return value;
}

DatePeriod period()
{
    return DatePeriod(QDateTime(QDate(2026, 11, 1), QTime(0, 0)), QDateTime(QDate(2026, 11, 30), QTime(0, 0)));
}

WarAttackDetail attack(qint64 stars)
{
    WarAttackDetail d;
    d.stars = stars;
    return d;
}

struct FakeRepository {
    // Clan and player requests share these gates and the two counters, so a test should run one
    // load per repository.
    std::shared_ptr<Gate> summaryGate = std::make_shared<Gate>();
    std::shared_ptr<Gate> performanceGate = std::make_shared<Gate>();
    int summaryCalls = 0;
    int performanceCalls = 0;
    ClanSummary clan;
    ClanPerformance clanPerformance;
    PlayerSummary player;
    PlayerPerformance playerPerformance;
    ClanSummaryOptions clanSummaryOptions;
    ClanPerformanceOptions clanPerformanceOptions;
    PlayerSummaryOptions playerSummaryOptions;
    PlayerPerformanceOptions playerPerformanceOptions;

    // The callbacks capture this, so the repository must stay in place and outlive any request
    // made through the returned source.
    HubSource source()
    {
        HubSource s;
        s.clanSummary = [this](QString, DatePeriod, ClanSummaryOptions o) {
            ++summaryCalls;
            clanSummaryOptions = o;
            return gated(summaryGate, clan);
        };
        s.clanPerformance = [this](QString, DatePeriod, ClanPerformanceOptions o) {
            ++performanceCalls;
            clanPerformanceOptions = o;
            return gated(performanceGate, clanPerformance);
        };
        s.playerSummary = [this](QString, DatePeriod, PlayerSummaryOptions o) {
            ++summaryCalls;
            playerSummaryOptions = o;
            return gated(summaryGate, player);
        };
        s.playerPerformance = [this](QString, DatePeriod, PlayerPerformanceOptions o) {
            ++performanceCalls;
            playerPerformanceOptions = o;
            return gated(performanceGate, playerPerformance);
        };
        return s;
    }
};

// Drives a load to its end and counts how often it completed.
struct LoadRun {
    int completions = 0;
    std::optional<HubSnapshot> snapshot;
    std::optional<QString> error;
    // Must stay the last member. The task starts running while it is being initialised, and with
    // open gates drive() can write completions, snapshot and error before the constructor returns,
    // so those must already be constructed.
    QCoro::Task<void> task;

    explicit LoadRun(QCoro::Task<HubSnapshot> load) : task(drive(std::move(load))) {}

    // Keeps using this after suspending, so a LoadRun must not be moved or destroyed while its
    // load is pending.
    QCoro::Task<void> drive(QCoro::Task<HubSnapshot> load)
    {
        try {
            snapshot = co_await std::move(load);
        } catch (const ApiException &e) {
            error = e.message();
        }
        // Reached after success and after an ApiException alike; another exception type would skip
        // it and leave the count at 0.
        ++completions;
    }
};

} // namespace

// The answers are filled in before the load starts because gated() copies them when the requests
// are issued.
TEST(HubLoaderTest, IssuesBothRequestsBeforeEitherCompletesAndPacksTheSnapshot)
{
    FakeRepository repo;
    repo.clan.metrics.hitRate = 0.62;
    repo.clan.metrics.wars = 4;
    repo.clan.metrics.wins = 3;
    repo.clan.metrics.losses = 1;
    RecentClanWar war;
    ClanWarMemberPerformance line;
    line.attacks = 2;
    // One three-star attack out of two gives the triple rate of 0.5 expected below.
    line.attackDetails = {attack(3), attack(2)};
    war.members = {line};
    repo.clan.recentWars = {war};
    ClanStatMetrics before;
    before.hitRate = 55;
    // Non-zero counts make the comparison count as present; with neither wars nor attacks the
    // snapshot would have no comparison metrics.
    before.wars = 2;
    before.attacks = 6;
    repo.clan.compareMetrics = before;
    PerformanceSeriesPoint point;
    point.wars = 1;
    repo.clanPerformance.series = {point};
    // One point against two, so that swapping the two series would be noticed.
    repo.clanPerformance.compareSeries = {point, point};

    const DatePeriod compare(QDateTime(QDate(2026, 10, 1), QTime(0, 0)), QDateTime(QDate(2026, 10, 31), QTime(0, 0)));
    LoadRun run(HubLoader::clan(repo.source(), QStringLiteral("#2PQ"), QStringList{QStringLiteral("#2PQ")},
                            Modality::normal, period(), 15, WarTypeFilter::random, compare));
    EXPECT_EQ(repo.summaryCalls, 1);
    EXPECT_EQ(repo.performanceCalls, 1) << "both requests are under way while neither has answered";
    EXPECT_EQ(repo.clanSummaryOptions.comparePeriod, compare);
    EXPECT_FALSE(repo.clanSummaryOptions.forceRefresh);
    EXPECT_EQ(repo.clanSummaryOptions.teamSize, 15);
    EXPECT_EQ(repo.clanPerformanceOptions.clanTags, QStringList{QStringLiteral("#2PQ")});
    EXPECT_EQ(repo.clanPerformanceOptions.warType, WarTypeFilter::random);
    EXPECT_EQ(repo.clanPerformanceOptions.modality, Modality::normal);

    // The performance answers first; the load still waits for the summary.
    repo.performanceGate->release();
    EXPECT_EQ(run.completions, 0);
    repo.summaryGate->release();
    ASSERT_EQ(run.completions, 1);
    ASSERT_TRUE(run.snapshot);
    const HubSnapshot &s = *run.snapshot;

    QList<HubMetric> order;
    for (const auto &[k, v] : s.metrics)
        order.append(k);
    QList<HubMetric> expected = HubMetric::clanSet();
    expected.append(HubMetric::tripleRate);
    EXPECT_EQ(order, expected) << "the triple rate is appended last";
    EXPECT_DOUBLE_EQ(*s.metrics.find(HubMetric::tripleRate), 0.5);
    ASSERT_TRUE(s.compareMetrics);
    EXPECT_FALSE(s.compareMetrics->contains(HubMetric::tripleRate));
    EXPECT_DOUBLE_EQ(*s.delta(HubMetric::hitRate), 7) << "0.62 against 55 is 62 − 55 points";
    // A delta needs a value on both sides, and the comparison has no triple rate.
    EXPECT_EQ(s.delta(HubMetric::tripleRate), std::nullopt);
    EXPECT_EQ(s.series.size(), 1);
    EXPECT_EQ(s.compareSeries.size(), 2);
    EXPECT_TRUE(s.clanPerformance);
    EXPECT_FALSE(s.playerPerformance);
}

TEST(HubLoaderTest, ComparisonMetricsNeedAWarOrAnAttack)
{
    struct Case {
        const char *name;
        std::optional<PlayerStatMetrics> compare;
        bool expectMap;
    };
    PlayerStatMetrics warsOnly;
    // Each sample sets just one of the two counts, to show that either is enough alone.
    warsOnly.wars = 2;
    PlayerStatMetrics attacksOnly;
    attacksOnly.attacks = 1;
    const Case cases[] = {
        {"no comparison period", std::nullopt, false},
        {"comparison period with nothing", PlayerStatMetrics{}, false},
        {"wars but no attacks", warsOnly, true},
        {"attacks", attacksOnly, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeRepository repo;
        // Gates opened beforehand never suspend the requests, so the load can be awaited directly.
        repo.summaryGate->open = repo.performanceGate->open = true;
        repo.player.metrics.hitRate = 0.5;
        repo.player.compareMetrics = c.compare;
        HubPlayerOptions options;
        options.clanTag = QStringLiteral("#CLAN");
        const HubSnapshot s = testsupport::await(HubLoader::player(repo.source(), QStringLiteral("#P2"), std::nullopt,
                                                                   period(), std::nullopt, WarTypeFilter::all, options));
        EXPECT_EQ(repo.playerSummaryOptions.clanTag, QStringLiteral("#CLAN"));
        EXPECT_EQ(repo.playerPerformanceOptions.clanTag, QStringLiteral("#CLAN"));
        EXPECT_EQ(s.compareMetrics.has_value(), c.expectMap);
        if (!c.expectMap) {
            for (HubMetric m : HubMetric::all())
                EXPECT_EQ(s.delta(m), std::nullopt) << m.index();
        } else {
            // The current 0.5 is read as 50 points and the comparison's hit rate is left unset,
            // which counts as 0: 50 − 0.
            EXPECT_EQ(s.delta(HubMetric::hitRate), 50.0);
        }
        EXPECT_FALSE(s.metrics.contains(HubMetric::tripleRate)) << "no attack detail, no triple rate";
        EXPECT_TRUE(s.playerPerformance);
        EXPECT_FALSE(s.clanPerformance);
    }
}

TEST(HubLoaderTest, AFailingPerformanceRequestFailsTheLoadEvenAfterTheSummary)
{
    FakeRepository repo;
    LoadRun run(HubLoader::clan(repo.source(), QStringLiteral("#2PQ"), std::nullopt, std::nullopt, period(),
                            std::nullopt, WarTypeFilter::all));
    // The opposite order to the first test: a good summary alone must not complete the load.
    repo.summaryGate->release();
    EXPECT_EQ(run.completions, 0);
    repo.performanceGate->release(true);
    EXPECT_EQ(run.completions, 1);
    EXPECT_FALSE(run.snapshot);
    EXPECT_EQ(run.error, QStringLiteral("Falhou"));
}

TEST(HubLoaderTest, ASummaryFailingFirstEndsTheLoadOnceAndTheLaterPerformanceAnswerIsDropped)
{
    for (bool performanceFails : {false, true}) {
        SCOPED_TRACE(performanceFails ? "performance fails later" : "performance succeeds later");
        FakeRepository repo;
        // Held by pointer so that the run can be destroyed while the performance request is still
        // suspended.
        auto run = std::make_unique<LoadRun>(HubLoader::player(repo.source(), QStringLiteral("#P2"), std::nullopt,
                                                           period(), std::nullopt, WarTypeFilter::all));
        repo.summaryGate->release(true);
        EXPECT_EQ(run->completions, 1);
        EXPECT_EQ(run->error, QStringLiteral("Falhou"));
        // The caller may be gone by the time the second answer arrives.
        const int completions = run->completions;
        // The count was copied out first, since the run is freed here. The gate still holds a bare
        // handle to the suspended performance request, so the release that follows relies on that
        // coroutine's frame outliving the run.
        run.reset();
        repo.performanceGate->release(performanceFails);
        EXPECT_EQ(completions, 1);
    }
}

} // namespace hub_loader_test
