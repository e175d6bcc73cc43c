// The ranked overview and comparison through the repository, against the sample service: the
// memory lifetime, forced fetches and the revision, the invalid-reply text, the stored overview,
// and the comparison's tags.

#include "core/int_notifier.h"
#include "core/json/json_read.h"
#include "data/api_exception.h"
#include "data/cache/stats_cache.h"
#include "data/repositories/ranked_road.h"
#include "data/repositories/stats_repository.h"

#include "support/await_task.h"
#include "support/road_fixture.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>


namespace ranked_road_test {

namespace {

using testsupport::await;
using testsupport::requestsTo;

// Made at each use, so that the local time is read by the test that uses it.
QDateTime localNow()
{
    return QDateTime(QDate(2026, 12, 15), QTime(12, 0));
}
const QString kPlayer = QStringLiteral("#2PQ8YV");
const QString kRawPath = QStringLiteral("/api/players/%232PQ8YV/ranked/raw");
const QString kComparePath = QStringLiteral("/api/players/ranked/compare/raw");

class RankedRoadTest : public testsupport::RoadFixture {
protected:
    RankedRoadTest() : RoadFixture(localNow()) {}

    StatsRepository repo;
};

} // namespace

TEST_F(RankedRoadTest, TwoCallsWithinTwoMinutesMakeOneRequestAndForcedOnesMakeTwo)
{
    int changes = 0;
    QObject::connect(&repo.rankedRevision(), &IntNotifier::changed, [&changes] { ++changes; });
    const RankedOverview first = await(repo.getRankedOverview(QStringLiteral(" 2pq8yv ")));
    EXPECT_EQ(first.tag, kPlayer);
    EXPECT_EQ(first.current.groupSize, 100);
    EXPECT_EQ(requestsTo(kRawPath), 1);
    // The army catalog is loaded before the analysis.
    EXPECT_EQ(requestsTo(QStringLiteral("/api/army-catalog")), 1);
    EXPECT_EQ(repo.rankedRevision().value(), 1);

    clock.advance(119 * 1000);
    const RankedOverview again = await(repo.getRankedOverview(kPlayer));
    EXPECT_EQ(again.fetchedAt, first.fetchedAt);
    EXPECT_EQ(requestsTo(kRawPath), 1);
    EXPECT_EQ(repo.rankedRevision().value(), 1);

    await(repo.getRankedOverview(kPlayer, true));
    await(repo.getRankedOverview(kPlayer, true));
    EXPECT_EQ(requestsTo(kRawPath), 3);
    EXPECT_EQ(repo.rankedRevision().value(), 3);
    EXPECT_EQ(changes, 3);

    clock.advance(121 * 1000);
    await(repo.getRankedOverview(kPlayer));
    EXPECT_EQ(requestsTo(kRawPath), 4);
}

TEST_F(RankedRoadTest, CallsWhileAFetchIsUnderWayShareIt)
{
    // A revision bump makes every card ask again at once: one request, one new revision.
    auto first = repo.getRankedOverview(kPlayer);
    auto forced = repo.getRankedOverview(QStringLiteral("#2pq8yv"), true);
    auto third = repo.getRankedOverview(kPlayer);
    const RankedOverview a = await(first);
    EXPECT_EQ(await(forced).fetchedAt, a.fetchedAt);
    EXPECT_EQ(await(third).fetchedAt, a.fetchedAt);
    EXPECT_EQ(requestsTo(kRawPath), 1);
    EXPECT_EQ(repo.rankedRevision().value(), 1);
    // Once it has ended, a forced call fetches again.
    await(repo.getRankedOverview(kPlayer, true));
    EXPECT_EQ(requestsTo(kRawPath), 2);

    // A shared failure reaches every caller, and the next call tries again.
    testsupport::addScenario({{"method", "GET"}, {"path", kRawPath.toStdString()}, {"status", 503}, {"count", 1}});
    auto failing = repo.getRankedOverview(kPlayer, true);
    auto sharing = repo.getRankedOverview(kPlayer, true);
    EXPECT_THROW(await(failing), ApiException);
    EXPECT_THROW(await(sharing), ApiException);
    EXPECT_EQ(requestsTo(kRawPath), 3);
    await(repo.getRankedOverview(kPlayer, true));
    EXPECT_EQ(requestsTo(kRawPath), 4);
}

TEST_F(RankedRoadTest, AReplyThatReadsAsNoOverviewFailsWithTheInvalidReplyText)
{
    testsupport::addScenario({{"method", "GET"}, {"path", kRawPath.toStdString()}, {"body", "raw"}, {"rawBody", R"({"player":[]})"}});
    try {
        await(repo.getRankedOverview(kPlayer));
        ADD_FAILURE() << "no failure";
    } catch (const ApiException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid ranked league response."));
        EXPECT_FALSE(e.statusCode().has_value());
        EXPECT_FALSE(e.reason().has_value());
        EXPECT_FALSE(e.network());
    }
    EXPECT_EQ(repo.rankedRevision().value(), 0);
    EXPECT_FALSE(await(repo.cachedRankedOverview(kPlayer)).has_value());

    // A reply that is an overview already is read as one.
    testsupport::addScenario({{"method", "GET"}, {"path", kRawPath.toStdString()}, {"body", "raw"},
                              {"rawBody", R"({"tag":"#2PQ8YV","name":"Ana","current":{"trophies":12}})"}});
    EXPECT_EQ(await(repo.getRankedOverview(kPlayer)).current.trophies, 12);

    // The scenario control reaches the route: a service failure arrives as it is.
    testsupport::addScenario({{"method", "GET"}, {"path", kRawPath.toStdString()}, {"status", 503},
                              {"message", "Em manutenção"}, {"reason", "MAINTENANCE"}});
    try {
        await(repo.getRankedOverview(kPlayer, true));
        ADD_FAILURE() << "no failure";
    } catch (const ApiException &e) {
        EXPECT_EQ(e.statusCode(), 503);
        EXPECT_EQ(e.reason(), QStringLiteral("MAINTENANCE"));
    }
    EXPECT_EQ(repo.rankedRevision().value(), 1);
}

TEST_F(RankedRoadTest, AnHoursOldOverviewIsServedFromMemoryAndFromTheCache)
{
    const RankedOverview fresh = await(repo.getRankedOverview(kPlayer));
    clock.advance(5 * 3600 * 1000);
    const auto held = await(repo.cachedRankedOverview(QStringLiteral("#2pq8yv")));
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(held->fetchedAt, fresh.fetchedAt);
    EXPECT_EQ(requestsTo(kRawPath), 1);

    // Another repository (an app start) finds the stored copy once it is written.
    StatsRepository later;
    std::optional<RankedOverview> stored;
    ASSERT_TRUE(testsupport::spinUntil([&] {
        stored = await(later.cachedRankedOverview(kPlayer));
        return stored.has_value();
    }));
    EXPECT_EQ(stored->fetchedAt, fresh.fetchedAt);
    EXPECT_EQ(stored->battles.size(), fresh.battles.size());
    EXPECT_EQ(stored->current.standings.size(), 100);
    EXPECT_EQ(requestsTo(kRawPath), 1);
    EXPECT_FALSE(await(later.cachedRankedOverview(QStringLiteral("#2PQ8YC"))).has_value());
}

TEST_F(RankedRoadTest, AComparisonWhoseRepositoryGoesWhileTheCatalogLoadsTouchesNothing)
{
    testsupport::addScenario({{"method", "GET"}, {"path", "/api/army-catalog"}, {"delayMs", 200}, {"count", 1}});
    auto gone = std::make_unique<StatsRepository>();
    auto compare = gone->getRankedCompare({QStringLiteral("#2PQ8YR")});
    gone.reset();
    EXPECT_THROW(await(compare), ApiException);
    EXPECT_EQ(requestsTo(kComparePath), 0);
}

TEST_F(RankedRoadTest, TheComparisonDropsRepeatsAndSendsNothingWithoutTags)
{
    const RankedCompare none = await(repo.getRankedCompare({}));
    EXPECT_TRUE(none.players.isEmpty());
    EXPECT_TRUE(none.failed.isEmpty());
    EXPECT_EQ(requestsTo(kComparePath), 0);

    const RankedCompare compared = await(repo.getRankedCompare(
        {QStringLiteral("#2pq8yv"), QStringLiteral("2PQ8YV"), QStringLiteral(" #2pq8yr "), QStringLiteral("#??")}));
    ASSERT_EQ(requestsTo(kComparePath), 1);
    const auto log = testsupport::requestLog();
    QString query;
    for (const auto &r : log) {
        if (r.path == kComparePath)
            query = r.query;
    }
    // The client encodes the query value, the commas between the tags included.
    EXPECT_EQ(query, QStringLiteral("tags=%232PQ8YV%2C%232PQ8YR%2C%23%3F%3F"));
    ASSERT_EQ(compared.players.size(), 2);
    EXPECT_EQ(compared.players[0].tag, kPlayer);
    EXPECT_EQ(compared.players[0].current.groupSize, 100);
    EXPECT_TRUE(compared.players[1].current.cycle.isLegendTournament());
    EXPECT_EQ(compared.failed, QStringList{QStringLiteral("#??")});
    EXPECT_EQ(repo.rankedRevision().value(), 0);
}

} // namespace ranked_road_test
