/*
 * Runs StatsRepository against scripted service replies and a clock the tests move by hand. A
 * summary call asks the service for a clan's wars, keeps them in StatsCacheManager and has the
 * totals built from them, so the tests look at the request log, the held records, the stale mark
 * and the summary itself. The cache is shared by all repositories of the process: resetting it
 * stands for a restart, and clearing it separates the cases of a loop. A scripted reply must be
 * added before the call meant to receive it, and the clock moved on before an unforced call is
 * expected to ask again.
 */
#include "core/app_config.h"
#include "core/json/json_write.h"
#include "core/l10n.h"
#include "core/tag_form.h"
#include "core/time/clock.h"
#include "core/time/iso8601.h"
#include "data/api_exception.h"
#include "data/cache/stats_cache.h"
#include "data/engines/clan_metrics.h"
#include "data/engines/performance_series.h"
#include "data/repositories/stats_repository.h"
#include "data/repositories/war_records_road.h"
#include "platform/app_paths.h"
#include "platform/memory_preferences_store.h"

#include "support/await_task.h"
#include "support/road_fixture.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace clan_summary_road_test {

namespace {

using testsupport::await;

// Noon keeps "n days ago" on the same calendar day in every zone the tests run in.
// Made at each use, so that the local time is read by the test that uses it.
QDateTime localNow()
{
    return QDateTime(QDate(2026, 12, 15), QTime(12, 0));
}
// %23 is the escaped # of the tag; the request log is compared with the path in this form.
const QString kClanWars = QStringLiteral("/api/clans/%232PQ8/wars");

// Requests come back in the order they were logged and add up over a test, so later checks expect
// a running total and index the newest ones.
QList<testsupport::LoggedRequest> warRequests(const QString &path = kClanWars)
{
    QList<testsupport::LoggedRequest> out;
    for (const auto &r : testsupport::requestLog()) {
        if (r.path == path)
            out.append(r);
    }
    return out;
}

class ClanSummaryRoadTest : public testsupport::RoadFixture {
protected:
    ClanSummaryRoadTest() : RoadFixture(localNow()) {}

    // Taken from the fixed date, so it is December 2026 whatever day the tests run on.
    DatePeriod month = DatePeriod::currentMonth(localNow());

    void TearDown() override
    {
        // The switch is static and would outlive the test. Resetting it here covers a test that
        // stops at a failed assertion before its own reset.
        StatsRepository::setFailHeavyWorkerForTesting(false);
        RoadFixture::TearDown();
    }

    // `count` ended wars of clan #BIG within the last weeks, as the service would send them.
    static std::string bigReply(int count)
    {
        json::Ordered wars = json::Ordered::array();
        for (int i = 0; i < count; ++i) {
            // The wars end four hours apart, the first four hours ago. Even the 150th ended 600
            // hours, or 25 days, ago, so all of them fall within the 62 days asked for below.
            const QDateTime end = localNow().addSecs(-3600LL * 4 * (i + 1));
            json::Ordered players = json::Ordered::array();
            for (int p = 0; p < 5; ++p) {
                // Remainders of the two indices vary the numbers but repeat exactly on each run:
                // war 0 and player 1 give 2 attacks, 3 stars and 57.0 destruction. A second reply
                // of the same count is therefore identical.
                players.push_back({{"tag", QStringLiteral("#P%1").arg(p).toStdString()},
                                   {"name", QStringLiteral("Player %1").arg(p).toStdString()},
                                   {"mapPosition", p + 1},
                                   {"attacks", (i + p) % 3 == 0 ? 1 : 2},
                                   {"stars", (i * 7 + p * 3) % 7},
                                   {"avgDestructionPercentage", 50.0 + (i * 13 + p * 7) % 50},
                                   {"opponentAttacks", (i + p) % 2},
                                   {"bestOpponentAttackStars", (i + p) % 4}});
            }
            // The index is padded to ten digits, as in BIG0000000007, so each war has its own key
            // and none can be merged with another.
            wars.push_back(
                {{"warKey", QStringLiteral("BIG%1").arg(i, 10, 10, QLatin1Char('0')).toStdString()},
                 {"clanTag", "#BIG"},
                 {"clanName", "Big Clan"},
                 {"state", "warEnded"},
                 {"endTime", iso8601::write(end).toStdString()},
                 {"teamSize", 5},
                 {"attacksPerMember", 2},
                 {"clanStars", (i * 11) % 16},
                 {"warType", i % 3 == 0 ? "CWL" : "random"},
                 {"players", std::move(players)}});
        }
        return json::dump({{"ended", {{"wars", std::move(wars)}}}});
    }
};

} // namespace

// The three calls spell the tag differently and must still share one stored entry; otherwise the
// second would send a request of its own.
TEST_F(ClanSummaryRoadTest, FirstCallSyncsInFullThenSkipsThenSyncsIncrementally)
{
    StatsRepository repo;
    const ClanSummary first = await(repo.getClanSummary(QStringLiteral("#2pq8"), month));
    auto requests = warRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, QStringLiteral("GET"));
    // With nothing stored the whole window is asked for: 62 days before 15 December is 14 October.
    EXPECT_EQ(requests[0].query, QStringLiteral("from=") + localNow().date().addDays(-62).toString(Qt::ISODate));
    EXPECT_EQ(first.tag, QStringLiteral("#2PQ8"));
    EXPECT_GT(first.metrics.wars, 0);

    // Half a minute after the fetch the stored records are still used without asking. The further
    // 30 seconds below make it a full minute, at which a request goes out again.
    clock.advance(30 * 1000);
    const ClanSummary skipped = await(repo.getClanSummary(QStringLiteral("#2PQ8"), month));
    EXPECT_EQ(warRequests().size(), 1);
    EXPECT_EQ(skipped, first);

    clock.advance(30 * 1000);
    await(repo.getClanSummary(QStringLiteral("2PQ8"), month));
    requests = warRequests();
    ASSERT_EQ(requests.size(), 2);
    // With records already stored, the request reaches back just 14 days, to 1 December, and the
    // older wars come from the cache.
    EXPECT_EQ(requests[1].query, QStringLiteral("from=") + localNow().date().addDays(-14).toString(Qt::ISODate));
    EXPECT_FALSE(repo.staleSince({QStringLiteral("#2PQ8")}));
}

TEST_F(ClanSummaryRoadTest, CallsUnderWayAreSharedUnlessOneIsForced)
{
    StatsRepository repo;
    auto a = repo.getClanSummary(QStringLiteral("#2PQ8"), month);
    // Made before the first call is awaited; awaiting that one at once would test the skipping of
    // recent fetches instead of the sharing.
    auto b = repo.getClanSummary(QStringLiteral("#2pq8"), month);
    EXPECT_EQ(await(std::move(a)), await(std::move(b)));
    EXPECT_EQ(warRequests().size(), 1);

    // A minute on, the plain call has to ask again too. Together with the forced one, which may
    // not join it, that makes three requests in all.
    clock.advance(60 * 1000);
    ClanSummaryOptions forced;
    forced.forceRefresh = true;
    auto c = repo.getClanSummary(QStringLiteral("#2PQ8"), month);
    auto d = repo.getClanSummary(QStringLiteral("#2PQ8"), month, forced);
    await(std::move(c));
    await(std::move(d));
    const auto requests = warRequests();
    ASSERT_EQ(requests.size(), 3);
    // The forced one asks for the whole window again.
    QStringList queries{requests[1].query, requests[2].query};
    // Membership is checked instead of a position, as the test does not fix which of the two
    // requests is logged first.
    EXPECT_TRUE(queries.contains(QStringLiteral("from=") + localNow().date().addDays(-62).toString(Qt::ISODate)));
}

TEST_F(ClanSummaryRoadTest, FailedRefreshServesStoredRecordsMarkedStaleUntilTheNextSuccess)
{
    StatsRepository repo;
    const ClanSummary fresh = await(repo.getClanSummary(QStringLiteral("#2PQ8"), month));
    // Read before the failure, because the stale mark must name the time the served records were
    // saved, not the time the refresh failed.
    const QDateTime savedAt = *StatsCacheManager::savedAt(QStringLiteral("#2PQ8"), true);

    clock.advance(60 * 1000);
    serviceDown();
    const ClanSummary served = await(repo.getClanSummary(QStringLiteral("#2PQ8"), month));
    EXPECT_EQ(served.metrics, fresh.metrics);
    // A clan that was never fetched adds nothing to the answer, and an empty list of tags gives no
    // time at all.
    EXPECT_EQ(repo.staleSince({QStringLiteral("#2pq8"), QStringLiteral("#OTHER")}), savedAt);
    EXPECT_FALSE(repo.staleSince({}));

    // A fresh process with the service down still finds the entry on disk.
    StatsCacheManager::resetForTesting();
    StatsRepository later;
    // The new repository has seen no success of its own, so both the records and their saved time
    // must come from the stored entry.
    EXPECT_EQ(await(later.getClanSummary(QStringLiteral("#2PQ8"), month)).metrics, fresh.metrics);
    EXPECT_EQ(later.staleSince({QStringLiteral("#2PQ8")}), savedAt);

    serviceUp();
    // Moves past the interval in which a repeated call is skipped, so that the service is really
    // asked and the mark can be lifted.
    clock.advance(60 * 1000);
    await(later.getClanSummary(QStringLiteral("#2PQ8"), month));
    EXPECT_FALSE(later.staleSince({QStringLiteral("#2PQ8")}));
}

TEST_F(ClanSummaryRoadTest, WithoutStoredRecordsTheFailureReachesTheCaller)
{
    StatsRepository repo;
    serviceDown();
    try {
        await(repo.getClanSummary(QStringLiteral("#2PQ8"), month));
        FAIL() << "expected a failure";
    } catch (const ApiException &e) {
        // A network failure carries no status code, since no reply arrived; that sets it apart
        // from the 404 in the test of several clans.
        EXPECT_TRUE(e.network());
        EXPECT_FALSE(e.statusCode());
    }
    // The stale mark belongs to old records that were served. Here there were none, so the failure
    // leaves no mark.
    EXPECT_FALSE(repo.staleSince({QStringLiteral("#2PQ8")}));
}

TEST_F(ClanSummaryRoadTest, RepliesOfAnotherShapeNeverEmptyTheStoredHistory)
{
    StatsRepository repo;
    const ClanSummary fresh = await(repo.getClanSummary(QStringLiteral("#2PQ8"), month));
    const size_t stored = (*StatsCacheManager::getMemoryClanWars(QStringLiteral("#2PQ8")))->size();
    // With an empty history the size comparisons below would hold even if a bad reply had wiped
    // it.
    ASSERT_GT(stored, 0u);

    struct Case {
        const char *name;
        json::Ordered scenario;
    } cases[] = {
        {"an html page", {{"body", "raw"}, {"rawBody", "<html><body>Sign in</body></html>"}}},
        {"a blank body", {{"body", "blank"}}},
        {"an object of another endpoint", {{"body", "raw"}, {"rawBody", "{\"items\":[]}"}}},
    };
    // The clock stands still in this test, so without forcing, the calls could be answered from
    // the cache and the bad replies never read.
    ClanSummaryOptions forced;
    forced.forceRefresh = true;
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.scenario["path"] = kClanWars.toStdString();
        c.scenario["count"] = 1;
        // The status says success in all three cases, so the shape of the body alone must make the
        // reply count as failed: old records kept, stale mark set.
        c.scenario["status"] = 200;
        testsupport::addScenario(c.scenario);
        const ClanSummary served = await(repo.getClanSummary(QStringLiteral("#2PQ8"), month, forced));
        EXPECT_EQ(served.metrics, fresh.metrics);
        EXPECT_EQ((*StatsCacheManager::getMemoryClanWars(QStringLiteral("#2PQ8")))->size(), stored);
        EXPECT_TRUE(repo.staleSince({QStringLiteral("#2PQ8")}));
    }

    // The stored text still holds the records after a restart.
    StatsCacheManager::resetForTesting();
    const auto reloaded = await(StatsCacheManager::getCachedClanWars(QStringLiteral("#2PQ8")));
    ASSERT_TRUE(reloaded);
    EXPECT_EQ((*reloaded)->size(), stored);
}

TEST_F(ClanSummaryRoadTest, SeveralClansCountSharedWarsOnceAndOneMissingClanFailsAll)
{
    StatsRepository repo;
    const ClanSummary single = await(repo.getClanSummary(QStringLiteral("#2PQ8"), month));
    ClanSummaryOptions twice;
    // The same clan in two spellings. Each war must count once, so the metrics equal the single
    // clan's, yet the joined tag and the group name still count both entries.
    twice.clanTags = {QStringLiteral("#2PQ8"), QStringLiteral("2pq8")};
    // When the options list clans, the tag argument plays no part.
    const ClanSummary merged = await(repo.getClanSummary(QStringLiteral("ignored"), month, twice));
    EXPECT_EQ(merged.metrics, single.metrics);
    EXPECT_EQ(merged.tag, QStringLiteral("#2PQ8,#2PQ8"));
    EXPECT_EQ(merged.name, QStringLiteral("2 grouped clans"));

    ClanSummaryOptions withUnknown;
    withUnknown.clanTags = {QStringLiteral("#2PQ8"), QStringLiteral("#NOSUCHCLAN")};
    clock.advance(60 * 1000);
    try {
        await(repo.getClanSummary(QString(), month, withUnknown));
        FAIL() << "expected a failure";
    } catch (const ApiException &e) {
        // The first clan can be answered, but its records are not returned as a partial summary;
        // the unknown clan's status reaches the caller.
        EXPECT_EQ(e.statusCode(), 404);
    }
}

// Merged lists know a war by its normalised clan tag; a record with a junk clan tag is known by the
// tag of the clan whose list holds it, so two clans' wars that share a start time both stay.
TEST_F(ClanSummaryRoadTest, SeveralClansMergeByTheNormalisedTagAndJunkTagsCollideWithNothing)
{
    const QString other = QStringLiteral("#8QV9LUY0");
    const auto war = [](const char *key, const char *clanTag, int daysAgo) {
        const QDateTime end = localNow().addDays(-daysAgo);
        return json::Ordered{{"warKey", key},
                             {"clanTag", clanTag},
                             {"state", "warEnded"},
                             {"teamSize", 5},
                             {"startTime", iso8601::write(end.addDays(-1)).toStdString()},
                             {"endTime", iso8601::write(end).toStdString()}};
    };
    const auto reply = [](const QString &path, json::Ordered wars) {
        // The wars are sent as a bare array here, while bigReply wraps them under "ended"; both
        // shapes are read as a list of wars.
        testsupport::addScenario({{"path", path.toStdString()}, {"body", "raw"}, {"rawBody", json::dump(wars)}});
    };
    // Five records go in and four stay. S1 is in both lists, and " #2pq8 " and "#2PQ8" normalise
    // to the same tag, so it merges. A1 and B1 share the tag "#." and the start time but come from
    // different clans' lists, so both remain.
    reply(kClanWars, json::Ordered::array({war("A1", "#.", 2), war("S1", " #2pq8 ", 3)}));
    reply(QStringLiteral("/api/clans/%238QV9LUY0/wars"),
          json::Ordered::array({war("B1", "#.", 2), war("B2", "../", 4), war("S1", "#2PQ8", 3)}));
    StatsRepository repo;
    WarRecordsRoad road(repo.api());
    const RawRecords merged = await(road.clansWars({QStringLiteral("#2PQ8"), other}, month, true));
    QStringList keys;
    for (const RawRecord &r : merged)
        keys.append(r.text("warKey"));
    // Sorted because the order of the merged list is not what is being tested.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("B2"),
                                 QStringLiteral("S1")}));
    // The lists held in memory merge the same way.
    const std::optional<RawRecords> held = road.heldClansWars({QStringLiteral("#2PQ8"), other});
    ASSERT_TRUE(held);
    EXPECT_EQ(held->size(), merged.size());
}

TEST_F(ClanSummaryRoadTest, AggregationOnTheWorkerEqualsTheInlineOneAtTheThreshold)
{
    // The two counts sit on either side of the limit: 149 records are summed inline and 150 go to
    // the worker.
    for (int count : {149, 150}) {
        SCOPED_TRACE(count);
        // Wars of the previous count would otherwise remain stored and the held size would not
        // match.
        await(StatsCacheManager::clearAll());
        testsupport::addScenario({{"path", "/api/clans/%23BIG/wars"},
                                  {"count", 1},
                                  {"status", 200},
                                  {"body", "raw"},
                                  {"rawBody", bigReply(count)}});
        StatsRepository repo;
        ClanSummaryOptions options;
        options.comparePeriod = month.previousPeriod();
        // The counter is static and keeps growing across tests, so the difference is checked. It
        // is read again before the performance call, which may use the worker as well.
        const int before = StatsRepository::workerAggregations();
        const ClanSummary summary =
            await(repo.getClanSummary(QStringLiteral("#BIG"), DatePeriod::lastDays(62, localNow()), options));
        EXPECT_EQ(StatsRepository::workerAggregations() - before, count >= 150 ? 1 : 0);

        const SharedRawRecords held = *StatsCacheManager::getMemoryClanWars(QStringLiteral("#BIG"));
        ASSERT_EQ(int(held->size()), count);
        // The expected summary is built directly from the records the repository holds, so a
        // difference can come from the road taken but not from the input.
        const ClanSummary inline_ = clan_metrics::buildClanSummaryFromWars(
            *held, options.comparePeriod, std::nullopt, DatePeriod::lastDays(62, localNow()),
            {QStringLiteral("#BIG")}, std::nullopt, std::nullopt);
        EXPECT_EQ(summary, inline_);
        EXPECT_EQ(summary.metrics.wars, count);
        // So does the performance series, built on the worker from the same count.
        ClanPerformanceOptions performanceOptions;
        performanceOptions.comparePeriod = options.comparePeriod;
        const ClanPerformance performance = await(
            repo.getClanPerformance(QStringLiteral("#BIG"), DatePeriod::lastDays(62, localNow()), performanceOptions));
        // The list is fetched from memory again because the performance call may have put a new
        // one in its place.
        const SharedRawRecords heldNow = *StatsCacheManager::getMemoryClanWars(QStringLiteral("#BIG"));
        EXPECT_EQ(performance, performance_series::buildClanPerformance(
                                   *heldNow, DatePeriod::lastDays(62, localNow()), performanceOptions));
        EXPECT_EQ(performance.series.size(), count);

        // A failing worker falls back to the inline road.
        if (count == 150) {
            StatsRepository::setFailHeavyWorkerForTesting(true);
            // Lets the next call ask again; the reply scripted for it holds the same wars and the
            // period is fixed, so the summary must equal the earlier inline one despite the
            // failing worker.
            clock.advance(60 * 1000);
            testsupport::addScenario({{"path", "/api/clans/%23BIG/wars"},
                                      {"count", 1},
                                      {"status", 200},
                                      {"body", "raw"},
                                      {"rawBody", bigReply(count)}});
            EXPECT_EQ(
                await(repo.getClanSummary(QStringLiteral("#BIG"), DatePeriod::lastDays(62, localNow()), options)),
                inline_);
            StatsRepository::setFailHeavyWorkerForTesting(false);
        }
    }
}

TEST_F(ClanSummaryRoadTest, TheRepliesCurrentCountsOnlyInPreparationBattleOrEnded)
{
    // One hour ahead, so the same end time serves for all states and the state alone decides
    // whether the war counts.
    const std::string end = iso8601::write(localNow().addSecs(3600)).toStdString();
    const struct {
        const char *name;
        std::string current;
        qint64 wars;
    } cases[] = {
        {"an empty object", "{}", 0},
        {"not in war", "{\"state\":\"notInWar\"}", 0},
        {"a blank state", "{\"state\":\" \",\"endTime\":\"" + end + "\"}", 0},
        {"preparation", "{\"warKey\":\"P\",\"state\":\"preparation\",\"endTime\":\"" + end + "\"}", 1},
        {"battle day", "{\"warKey\":\"B\",\"state\":\"inWar\",\"endTime\":\"" + end + "\"}", 1},
        {"ended", "{\"warKey\":\"E\",\"state\":\"warEnded\",\"endTime\":\"" + end + "\"}", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases use the same clan, so a war counted in one would carry over into the next
        // without this.
        await(StatsCacheManager::clearAll());
        testsupport::addScenario({{"path", "/api/clans/%23CUR/wars"},
                                  {"count", 1},
                                  {"status", 200},
                                  {"body", "raw"},
                                  {"rawBody", "{\"ended\":{\"wars\":[]},\"current\":" + c.current + "}"}});
        StatsRepository repo;
        const ClanSummary summary = await(repo.getClanSummary(QStringLiteral("#CUR"), month));
        EXPECT_EQ(summary.metrics.wars, c.wars);
        // The counted wars carry no stars for either side. Such a 0 to 0 must not be taken for a
        // draw, not even when the war has ended.
        EXPECT_EQ(summary.metrics.draws, 0);
        EXPECT_EQ(summary.recentWars.size(), c.wars);
    }
}

TEST_F(ClanSummaryRoadTest, ImmediateSummaryComesFromMemoryOnly)
{
    StatsRepository repo;
    // Nothing has been fetched yet, so the answer is empty; the call returns at once and has no
    // task to await.
    EXPECT_FALSE(repo.getImmediateCachedClanSummary(QStringLiteral("#2PQ8"), month, {}, std::nullopt,
                                                    std::nullopt, std::nullopt, std::nullopt));
    const ClanSummary fetched = await(repo.getClanSummary(QStringLiteral("#2PQ8"), month));
    // The tag is spelled without its hash here and must still find the entry the fetch stored.
    const auto immediate = repo.getImmediateCachedClanSummary(QStringLiteral("2pq8"), month, {}, std::nullopt,
                                                              std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(immediate);
    EXPECT_EQ(*immediate, fetched);
}

// Needs neither service nor cache, hence a plain TEST without the fixture. In "oo 9" both letters
// become zeros and the inner space stays, giving "#00 9"; an empty text gives a lone hash, and a
// tag that has one gets no second.
TEST(StatsRepositoryTags, NormalizeTagTrimsUpperCasesReadsOAsZeroAndAddsOneHash)
{
    const struct {
        const char *in;
        const char *out;
    } cases[] = {{" #2pq8 ", "#2PQ8"}, {"oo 9", "#00 9"}, {"#ABC", "#ABC"}, {"", "#"}};
    for (const auto &c : cases)
        EXPECT_EQ(tag_form::request(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

} // namespace clan_summary_road_test
