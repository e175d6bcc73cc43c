/*
 * Drives the player calls of StatsRepository against the sample service and checks when a request
 * goes out, what is served, what is stored and when an answer is marked stale. SetUp picks a
 * player from a reply of the service and then resets the service; the tests move the fixture's
 * clock and read the outcome from the request log. The calls share the static StatsCacheManager:
 * one call fills it, and a later one depends on what it holds and how old that is. Failures come
 * from serviceDown, an unknown tag or scripted replies.
 */
#include "core/app_config.h"
#include "core/json/json_read.h"
#include "core/json/json_write.h"
#include "core/l10n.h"
#include "core/time/clock.h"
#include "core/time/iso8601.h"
#include "data/api_client.h"
#include "data/api_exception.h"
#include "data/cache/stats_cache.h"
#include "data/repositories/stats_repository.h"
#include "platform/app_paths.h"
#include "platform/memory_preferences_store.h"

#include "support/await_task.h"
#include "support/road_fixture.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUrl>

namespace player_road_test {

namespace {

using testsupport::await;

// Noon keeps "n days ago" on the same calendar day in every zone the tests run in.
// Made at each use, so that the local time is read by the test that uses it.
QDateTime localNow()
{
    return QDateTime(QDate(2026, 12, 15), QTime(12, 0));
}
const QString kClan = QStringLiteral("#2PQ8");

class PlayerRoadTest : public testsupport::RoadFixture {
protected:
    PlayerRoadTest() : RoadFixture(localNow()) {}

    // Counted back from 2026-12-15, 62 days start the window at 2026-10-14, which is the from
    // value the first sync is expected to send.
    DatePeriod window = DatePeriod::lastDays(62, localNow());
    QString player; // a member of #2PQ8 who played its newest ended war

    void SetUp() override
    {
        RoadFixture::SetUp();
        // Picked before resetService, so that this lookup lies behind the reset. An empty tag ends
        // SetUp at the assertion, and GoogleTest then skips the test body.
        player = memberOfClan();
        ASSERT_FALSE(player.isEmpty());
        testsupport::resetService();
    }
    // Asked of the service directly, so that nothing is cached.
    static QString memberOfClan()
    {
        ApiClient api;
        const json::Document reply = await(api.get(QStringLiteral("/clans/%232PQ8/wars")));
        const json::Value ended = json::member(reply.root(), "ended");
        // A missing step, be it no ended object, no wars or no player lines, gives an empty tag
        // instead of reading from an empty list, and SetUp turns that into a failed assertion.
        if (!ended)
            return {};
        const auto wars = json::objects(json::member(*ended, "wars"));
        if (wars.empty())
            return {};
        const auto lines = json::objects(json::member(wars.front(), "players"));
        return lines.empty() ? QString() : json::readText(lines.front(), "tag");
    }

    QString playerPath() const
    {
        // The tag's '#' must be encoded as %23 here, or the comparison with the logged paths in
        // playerRequests finds nothing.
        return QStringLiteral("/api/players/") + QString::fromLatin1(QUrl::toPercentEncoding(player));
    }
    QList<testsupport::LoggedRequest> playerRequests() const
    {
        QList<testsupport::LoggedRequest> out;
        for (const auto &r : testsupport::requestLog()) {
            // The whole path must be equal, so a longer path below the player's is not counted.
            // The query is held apart and does not matter here.
            if (r.path == playerPath())
                out.append(r);
        }
        return out;
    }

    // A cached clan whose one war, an hour old, has a line of the player.
    QCoro::Task<void> cacheClanWarOfPlayer(QString warKey, int stars)
    {
        const std::string when = iso8601::write(localNow().addSecs(-3600)).toStdString();
        // The line repeats the war's key, clan and time, because it has to stand alone as a player
        // record once it is merged into his history; holdsWar later looks it up by that warKey.
        const json::Ordered line{{"tag", player.toStdString()},
                                 {"name", "Recém-chegado"},
                                 {"townhallLevel", 16},
                                 {"clanTag", "#QUIET"},
                                 {"clanName", "Clã Quieto"},
                                 {"warKey", warKey.toStdString()},
                                 {"timestamp", when},
                                 {"attacks", 2},
                                 {"stars", stars},
                                 {"avgDestructionPercentage", 88.5}};
        const json::Ordered war{{"warKey", warKey.toStdString()},
                                {"clanTag", "#QUIET"},
                                {"clanName", "Clã Quieto"},
                                {"state", "warEnded"},
                                {"endTime", when},
                                {"teamSize", 5},
                                {"attacksPerMember", 2},
                                {"players", json::Ordered::array({line})}};
        const QString day = localNow().date().toString(Qt::ISODate);
        // Named first: GCC 12 cannot keep braced temporaries across a co_await.
        RawRecords records;
        records.push_back(RawRecord::parse(json::dump(war)).value());
        const QString key = StatsCacheManager::clanKey(QStringLiteral("#QUIET"));
        co_await StatsCacheManager::writeEntryForTesting(key, day, iso8601::write(localNow()), true,
                                                         std::move(records));
    }

    static bool holdsWar(const RawRecords &records, const QString &warKey)
    {
        return std::any_of(records.begin(), records.end(),
                           [&warKey](const RawRecord &r) { return r.text("warKey") == warKey; });
    }
};

} // namespace

TEST_F(PlayerRoadTest, FirstCallSyncsTheWholeWindowAndTheSummaryIsThePlayers)
{
    StatsRepository repo;
    // Lower case and without '#', for example abc for #ABC, so the tag has to be normalised before
    // the request path and the summary's tag can match player.
    const PlayerSummary s = await(repo.getPlayerSummary(player.toLower().mid(1), window));
    const auto requests = playerRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].query, QStringLiteral("from=") + localNow().date().addDays(-62).toString(Qt::ISODate));
    EXPECT_EQ(s.tag, player);
    EXPECT_EQ(s.clanTag, kClan);
    EXPECT_GT(s.metrics.wars, 0);
    EXPECT_GT(s.metrics.attacks, 0);
    EXPECT_FALSE(repo.staleSince({player}));

    // His clan, counted from the same records.
    const QList<PlayerClan> clans =
        await(repo.getPlayerClans(player, window, std::nullopt, std::nullopt, WarTypeFilter::all));
    ASSERT_EQ(clans.size(), 1);
    EXPECT_EQ(clans[0].tag, kClan);
    EXPECT_EQ(clans[0].name, QStringLiteral("Tropa do Trovão"));
    // Holds because the records name a single clan, so its count is the whole count. The request
    // count stays at 1, as the records were already stored.
    EXPECT_EQ(clans[0].wars, s.metrics.wars);
    EXPECT_EQ(playerRequests().size(), 1);
}

TEST_F(PlayerRoadTest, WithinTheSkipWindowANewWarInACachedClanIsMergedWithoutARequest)
{
    StatsRepository repo;
    const PlayerSummary first = await(repo.getPlayerSummary(player, window));
    ASSERT_EQ(playerRequests().size(), 1);

    await(cacheClanWarOfPlayer(QStringLiteral("QUIET2612151100"), 5));
    // 20 seconds after the first sync is still too soon for another request, so the new war can
    // reach the summary only through the cached clan.
    clock.advance(20 * 1000);
    const PlayerSummary second = await(repo.getPlayerSummary(player, window));
    EXPECT_EQ(playerRequests().size(), 1);
    EXPECT_EQ(second.metrics.wars, first.metrics.wars + 1);
    EXPECT_EQ(second.metrics.stars, first.metrics.stars + 5);
    const auto held = StatsCacheManager::getMemoryPlayerRecords(player);
    ASSERT_TRUE(held);
    EXPECT_TRUE(holdsWar(**held, QStringLiteral("QUIET2612151100")));

    // Nothing new in the clans: the stored records as they are, still no request.
    clock.advance(5 * 1000);
    // Now 25 seconds after the first sync. An equal summary shows that looking through the clans
    // again does not add the same war a second time.
    EXPECT_EQ(await(repo.getPlayerSummary(player, window)), second);
    EXPECT_EQ(playerRequests().size(), 1);
    EXPECT_FALSE(repo.staleSince({player}));
}

TEST_F(PlayerRoadTest, CallsUnderWayAreSharedUnlessOneIsForced)
{
    StatsRepository repo;
    // A QCoro task runs up to its first suspension as soon as it is called, so both calls are
    // under way before the first await. The lower-case tag must lead to the same shared call.
    auto a = repo.getPlayerSummary(player, window);
    auto b = repo.getPlayerSummary(player.toLower(), window);
    EXPECT_EQ(await(std::move(a)), await(std::move(b)));
    EXPECT_EQ(playerRequests().size(), 1);

    // A minute later the unforced call makes a request again, so the forced call beside it has a
    // running call it could have joined, and must not.
    clock.advance(60 * 1000);
    PlayerSummaryOptions forced;
    forced.forceRefresh = true;
    auto c = repo.getPlayerSummary(player, window);
    auto d = repo.getPlayerSummary(player, window, forced);
    await(std::move(c));
    await(std::move(d));
    const auto requests = playerRequests();
    ASSERT_EQ(requests.size(), 3);
    // The two requests may reach the log in either order, so the days are looked up in the pair:
    // one sync starts at 2026-10-14, the full window, the other at 2026-12-01, 14 days back.
    const QStringList queries{requests[1].query, requests[2].query};
    EXPECT_TRUE(queries.contains(QStringLiteral("from=") + localNow().date().addDays(-62).toString(Qt::ISODate)));
    EXPECT_TRUE(queries.contains(QStringLiteral("from=") + localNow().date().addDays(-14).toString(Qt::ISODate)));
}

TEST_F(PlayerRoadTest, WithTheServiceDownAStoredEntryIsServedMarkedStaleUntilTheNextReply)
{
    StatsRepository repo;
    const PlayerSummary fresh = await(repo.getPlayerSummary(player, window));
    const QDateTime savedAt = *StatsCacheManager::savedAt(player, false);

    clock.advance(60 * 1000);
    serviceDown();
    const PlayerSummary served = await(repo.getPlayerSummary(player, window));
    EXPECT_EQ(served, fresh);
    EXPECT_EQ(repo.staleSince({player}), savedAt);

    AppConfig::setApiBaseUrl(testsupport::apiBaseUrl());
    clock.advance(60 * 1000);
    await(repo.getPlayerSummary(player, window));
    EXPECT_FALSE(repo.staleSince({player}));
}

TEST_F(PlayerRoadTest, WithTheServiceDownRecordsFoundInCachedClansAloneAreServedStale)
{
    StatsRepository repo;
    // His clan is cached; he has no entry of his own.
    await(repo.getClanSummary(kClan, window));
    // With no entry of his own, the records returned below can come only from the lines of the
    // cached clan wars.
    ASSERT_FALSE(await(StatsCacheManager::getCachedPlayerRecords(player)));

    clock.advance(60 * 1000);
    serviceDown();
    const RawRecords records = await(repo.fetchPlayerRecords(player, window));
    const auto clanWars = StatsCacheManager::getMemoryClanWars(kClan);
    ASSERT_TRUE(clanWars);
    qsizetype lines = 0;
    for (const RawRecord &war : **clanWars) {
        for (const RawLine &line : war.facts().players)
            lines += QString::fromStdString(line.tag) == player ? 1 : 0;
    }
    EXPECT_EQ(qsizetype(records.size()), lines);
    // Without this, 0 records against 0 lines would pass.
    EXPECT_GT(lines, 0);
    // Stored as his entry, and marked stale with that entry's time, so that screens show it as not
    // updated.
    const auto stored = await(StatsCacheManager::getCachedPlayerRecords(player));
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)->size(), records.size());
    EXPECT_EQ(repo.staleSince({player}), StatsCacheManager::savedAt(player, false));
    // The comparison above would also hold for two empty values, so the mark itself is checked.
    EXPECT_TRUE(repo.staleSince({player}));
}

TEST_F(PlayerRoadTest, WithNeitherStoredNorClanRecordsTheFailureReachesTheCaller)
{
    StatsRepository repo;
    serviceDown();
    try {
        await(repo.getPlayerSummary(player, window));
        FAIL() << "expected a failure";
    } catch (const ApiException &e) {
        EXPECT_TRUE(e.network());
        EXPECT_FALSE(e.statusCode());
    }
    EXPECT_FALSE(repo.staleSince({player}));

    AppConfig::setApiBaseUrl(testsupport::apiBaseUrl());
    try {
        await(repo.getPlayerSummary(QStringLiteral("#NOBODY"), window));
        FAIL() << "expected a failure";
    } catch (const ApiException &e) {
        EXPECT_EQ(e.statusCode(), 404);
        EXPECT_EQ(e.reason(), QStringLiteral("PLAYER_NOT_FOUND"));
    }
}

TEST_F(PlayerRoadTest, RepliesOfAnotherShapeNeverEmptyTheStoredHistory)
{
    StatsRepository repo;
    const PlayerSummary fresh = await(repo.getPlayerSummary(player, window));
    const size_t stored = (*StatsCacheManager::getMemoryPlayerRecords(player))->size();
    ASSERT_GT(stored, 0u);

    // All three replies come with status 200, so only the body tells them from a player's history;
    // the last is valid JSON of the wrong kind.
    struct Case {
        const char *name;
        json::Ordered scenario;
    } cases[] = {
        {"an html page", {{"body", "raw"}, {"rawBody", "<html><body>Sign in</body></html>"}}},
        {"a blank body", {{"body", "blank"}}},
        {"an object", {{"body", "raw"}, {"rawBody", "{\"items\":[]}"}}},
    };
    PlayerSummaryOptions forced;
    forced.forceRefresh = true;
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.scenario["path"] = playerPath().toStdString();
        c.scenario["count"] = 1;
        c.scenario["status"] = 200;
        testsupport::addScenario(c.scenario);
        // Forced, because the clock stands still here, and an unforced call so soon after the last
        // sync would make no request and never meet the scripted reply.
        EXPECT_EQ(await(repo.getPlayerSummary(player, window, forced)), fresh);
        EXPECT_EQ((*StatsCacheManager::getMemoryPlayerRecords(player))->size(), stored);
        // A reply that cannot be read is treated like a failed request: the stored records are
        // served and marked.
        EXPECT_TRUE(repo.staleSince({player}));
    }
}

} // namespace player_road_test
