/*
 * Checks the stored clan and player profiles of StatsRepository and its two searches against the
 * sample service. A profile younger than 120 seconds is served from the cache; an older one starts
 * a request, and the stored copy is the answer if the reply is slow, fails or cannot be converted.
 * Profile calls give no value where nothing can be had, whereas the searches throw ApiException.
 * The tests move the fixture's clock to age an entry, script replies by path, and count the
 * requests logged for that path.
 */
#include "core/app_config.h"
#include "core/json/json_read.h"
#include "core/json/json_write.h"
#include "core/l10n.h"
#include "core/time/clock.h"
#include "data/api_client.h"
#include "data/api_exception.h"
#include "data/cache/stats_cache.h"
#include "data/models/profiles.h"
#include "data/repositories/stats_repository.h"
#include "platform/app_paths.h"
#include "platform/memory_preferences_store.h"

#include "support/await_task.h"
#include "support/road_fixture.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

namespace profile_road_test {

namespace {

using testsupport::await;

// Made at each use, so that the local time is read by the test that uses it.
QDateTime localNow()
{
    // A fixed moment that does not follow the fixture's clock, so after clock.advance it still
    // names the start of the test, as the checks of saved times need.
    return QDateTime(QDate(2026, 12, 15), QTime(12, 0));
}
const QString kClan = QStringLiteral("#2PQ8");
const QString kClanProfilePath = QStringLiteral("/api/clans/%232PQ8/profile");

using testsupport::requestsTo;

json::Document doc(std::string_view text)
{
    auto d = json::Document::parse(text);
    EXPECT_TRUE(d.has_value()) << text;
    return d.value_or(json::Document());
}

using testsupport::spinUntil;

class ProfileRoadTest : public testsupport::RoadFixture {
protected:
    ProfileRoadTest() : RoadFixture(localNow()) {}

    StatsRepository repo;

    // A member of the first clan, as the clan profile lists it.
    QString memberTag()
    {
        // Asked through the client, past the profile cache, so the player's own profile is neither
        // requested nor stored by this lookup. It does count as a request for the clan's profile
        // path.
        const json::Document reply = await(repo.api().get(QStringLiteral("/clans/%232PQ8/profile")));
        const auto members = json::objects(json::member(reply.root(), "memberList"));
        EXPECT_GE(members.size(), 2u);
        return members.size() < 2 ? QString() : json::readText(members[1], "tag");
    }
    static QString playerPath(const QString &tag)
    {
        return QStringLiteral("/api/players/") + QString::fromLatin1(QUrl::toPercentEncoding(tag)) +
               QStringLiteral("/profile");
    }
    static void rawReply(const QString &path, const std::string &body)
    {
        // A scripted reply answers one request: in the test of unconvertible replies the next call
        // for the same path gets the service's own reply again.
        testsupport::addScenario(
            {{"method", "GET"}, {"path", path.toStdString()}, {"body", "raw"}, {"rawBody", body}});
    }
    static std::optional<QString> storedName(const QString &tag, bool clan)
    {
        const auto stored = clan ? StatsCacheManager::getMemoryClanProfile(tag)
                                 : StatsCacheManager::getMemoryPlayerProfile(tag);
        if (!stored)
            return std::nullopt;
        return json::readText(stored->root(), "name");
    }
};

} // namespace

TEST_F(ProfileRoadTest, ProfileSaved119SecondsAgoIsServedWithoutARequestAnd120SecondsMakeOne)
{
    const auto first = await(repo.getClanProfile(QStringLiteral(" #2pq8 ")));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->tag, kClan);
    EXPECT_EQ(first->name, QStringLiteral("Tropa do Trovão"));
    EXPECT_GT(first->clanLevel, 0);
    ASSERT_TRUE(first->badgeUrl);
    EXPECT_TRUE(
        first->badgeUrl->startsWith(testsupport::serviceUrl() + QStringLiteral("/api/assets/badges/")));
    EXPECT_EQ(requestsTo(kClanProfilePath), 1);
    EXPECT_EQ(StatsCacheManager::clanProfileSavedAt(kClan), localNow());

    clock.advance(119 * 1000);
    EXPECT_EQ(await(repo.getClanProfile(kClan)), first);
    EXPECT_EQ(requestsTo(kClanProfilePath), 1);

    // The age is now 119 + 1 = 120 seconds, the first value that counts as old. The same profile
    // comes back, so only the request count and the saved time show the refresh.
    clock.advance(1000);
    EXPECT_EQ(await(repo.getClanProfile(kClan)), first);
    EXPECT_EQ(requestsTo(kClanProfilePath), 2);
    EXPECT_EQ(StatsCacheManager::clanProfileSavedAt(kClan), localNow().addSecs(120));

    // Fresh again, but forced: a request.
    await(repo.getClanProfile(kClan, true));
    EXPECT_EQ(requestsTo(kClanProfilePath), 3);
}

TEST_F(ProfileRoadTest, SlowServiceGivesTheStoredProfileAtFourSecondsAndTheReplyReplacesItWhenItLands)
{
    const QString tag = memberTag();
    ASSERT_FALSE(tag.isEmpty());
    const QString path = playerPath(tag);
    const auto fresh = await(repo.getPlayerProfile(tag));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->tag, tag);
    EXPECT_EQ(fresh->clanTag, kClan);

    // The stored copy is an older one, so that its replacement shows.
    json::Ordered older = fresh->toJson();
    older["name"] = "Old name";
    older.erase("clanTag");
    await(StatsCacheManager::savePlayerProfile(tag, doc(json::dump(older))));
    const QDateTime storedAt = clock.now();
    clock.advance(300 * 1000);

    ManualScheduler scheduler(clock);
    ScopedSchedulerOverride schedulerOverride(scheduler);
    testsupport::addScenario({{"method", "GET"}, {"path", path.toStdString()}, {"delayMs", 10000}});
    const int before = requestsTo(path);

    auto task = repo.getPlayerProfile(tag);
    // One millisecond short of the limit the call must still be waiting for the reply; the next
    // millisecond ends the wait with the stored profile.
    scheduler.advance(StatsRepository::kProfileWaitMs - 1);
    EXPECT_FALSE(task.isReady());
    scheduler.advance(1);
    ASSERT_TRUE(task.isReady());
    const auto served = await(std::move(task));
    ASSERT_TRUE(served);
    EXPECT_EQ(served->name, QStringLiteral("Old name"));
    // Handing out the stored copy must not renew its saved time, or an old profile would pass as
    // fresh on the next call.
    EXPECT_EQ(StatsCacheManager::playerProfileSavedAt(tag), storedAt);

    // The delayed request goes on after the caller has its answer, so the test waits for it to be
    // saved. The count below stays at 1: the late reply belongs to the same request.
    ASSERT_TRUE(spinUntil([&] { return StatsCacheManager::playerProfileSavedAt(tag) != storedAt; }));
    EXPECT_EQ(storedName(tag, false), fresh->name);
    EXPECT_EQ(repo.cachedPlayerProfile(tag), fresh);
    EXPECT_EQ(requestsTo(path) - before, 1);
}

TEST_F(ProfileRoadTest, FastReplyWithAStoredProfileIsServedAtOnce)
{
    const QString tag = memberTag();
    const auto fresh = await(repo.getPlayerProfile(tag));
    ASSERT_TRUE(fresh);
    clock.advance(130 * 1000);

    // The timer never fires here: the reply must win by itself.
    ManualScheduler scheduler(clock);
    ScopedSchedulerOverride schedulerOverride(scheduler);
    rawReply(playerPath(tag), json::dump(json::Ordered{{"tag", tag.toStdString()}, {"name", "Renamed"}}));
    const auto served = await(repo.getPlayerProfile(tag));
    ASSERT_TRUE(served);
    EXPECT_EQ(served->name, QStringLiteral("Renamed"));
    // No timer is left behind once the reply has won the race.
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(ProfileRoadTest, UnconvertibleReplyIsNotStored)
{
    const QString tag = memberTag();
    const QString path = playerPath(tag);
    // Valid JSON and an object, so it passes those checks and fails only when it is turned into a
    // profile.
    const std::string bad = R"({"tag":"#X","name":"Broken","clan":{"badgeUrls":null,"iconUrls":"x"}})";

    rawReply(path, bad);
    EXPECT_EQ(await(repo.getPlayerProfile(tag)), std::nullopt);
    EXPECT_FALSE(StatsCacheManager::getMemoryPlayerProfile(tag));
    EXPECT_FALSE(prefs.contains(StatsCacheManager::playerProfileKey(tag)));

    // With a stored profile, the bad reply leaves it as it was.
    const auto good = await(repo.getPlayerProfile(tag));
    ASSERT_TRUE(good);
    clock.advance(121 * 1000);
    rawReply(path, bad);
    EXPECT_EQ(await(repo.getPlayerProfile(tag)), good);
    // Still the noon of the good reply, although the clock is 121 seconds further on. The three
    // requests are the bad, the good and the bad one.
    EXPECT_EQ(StatsCacheManager::playerProfileSavedAt(tag), localNow());
    EXPECT_EQ(requestsTo(path), 3);
}

TEST_F(ProfileRoadTest, StoredReplyThatNoLongerConvertsCountsAsAbsent)
{
    const QString tag = memberTag();
    // Saved through the cache itself, which takes the reply as it is, so an entry can hold what
    // the conversion refuses.
    await(StatsCacheManager::savePlayerProfile(tag, doc(R"({"name":"Broken","league":{"icons":5}})")));
    EXPECT_EQ(repo.cachedPlayerProfile(tag), std::nullopt);

    // Saved just now, but unreadable: not served as fresh.
    const auto served = await(repo.getPlayerProfile(tag));
    ASSERT_TRUE(served);
    EXPECT_EQ(served->tag, tag);
    EXPECT_EQ(requestsTo(playerPath(tag)), 1);
    EXPECT_EQ(repo.cachedPlayerProfile(tag), served);
}

TEST_F(ProfileRoadTest, ReplyThatIsNoObjectOrFailsGivesTheStoredProfileAndKeepsTheEntry)
{
    const auto stored = await(repo.getClanProfile(kClan));
    ASSERT_TRUE(stored);
    const auto entry = prefs.getString(StatsCacheManager::clanProfileKey(kClan));
    clock.advance(200 * 1000);

    rawReply(kClanProfilePath, "[]");
    // The three failures differ: a list where an object is needed, then an error status, then no
    // connection.
    EXPECT_EQ(await(repo.getClanProfile(kClan)), stored);
    testsupport::addScenario({{"method", "GET"}, {"path", kClanProfilePath.toStdString()}, {"status", 503}});
    EXPECT_EQ(await(repo.getClanProfile(kClan)), stored);
    serviceDown();
    EXPECT_EQ(await(repo.getClanProfile(kClan)), stored);

    EXPECT_EQ(StatsCacheManager::clanProfileSavedAt(kClan), localNow());
    EXPECT_EQ(prefs.getString(StatsCacheManager::clanProfileKey(kClan)), entry);
}

TEST_F(ProfileRoadTest, NothingStoredAndTheServiceDownGivesNoneWithoutAnError)
{
    serviceDown();
    // An empty result, not an exception: a profile call hides the failure, unlike the searches.
    EXPECT_EQ(await(repo.getClanProfile(kClan)), std::nullopt);
    EXPECT_EQ(await(repo.getPlayerProfile(QStringLiteral("#PQ2LLUQ8"))), std::nullopt);
}

TEST_F(ProfileRoadTest, UnknownTagGivesNoneAfterOneRequestWithTheNormalisedTag)
{
    EXPECT_EQ(await(repo.getClanProfile(QStringLiteral("oooo"))), std::nullopt);
    // oooo becomes #0000: the letter O is read as zero and '#' is added, which the path encodes as
    // %23.
    EXPECT_EQ(requestsTo(QStringLiteral("/api/clans/%230000/profile")), 1);
}

TEST_F(ProfileRoadTest, SearchesFindClansAndPlayersAndSendTheQueryUnchanged)
{
    const auto clans = await(repo.searchClans(QStringLiteral("tropa")));
    ASSERT_FALSE(clans.isEmpty());
    EXPECT_EQ(clans.first().tag, kClan);
    EXPECT_EQ(clans.first().name, QStringLiteral("Tropa do Trovão"));
    EXPECT_EQ(clans.first().clanName, QString());
    EXPECT_EQ(clans.first().townhallLevel, 0);

    const QString tag = memberTag();
    const auto byTag = await(repo.searchPlayers(tag));
    ASSERT_FALSE(byTag.isEmpty());
    EXPECT_EQ(byTag.first().tag, tag);
    EXPECT_EQ(byTag.first().clanName, QStringLiteral("Tropa do Trovão"));
    EXPECT_GE(byTag.first().townhallLevel, 9);

    // '#' would start a fragment and '&' a second parameter if they went out unencoded, so the
    // text read back from q shows that they were encoded. It is also not normalised as a tag would
    // be.
    const QString query = QStringLiteral("#Zé & co");
    await(repo.searchPlayers(query));
    const auto log = testsupport::requestLog();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.last().path, QStringLiteral("/api/players/search"));
    EXPECT_EQ(QUrlQuery(log.last().query).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), query);
}

TEST_F(ProfileRoadTest, SearchKeepsObjectHitsInOrderAndFailsOnRepliesThatAreNoList)
{
    const QString clans = QStringLiteral("/api/clans/search");
    // The 7 is dropped and the order of the rest kept. #B has no name and stays as a hit with an
    // empty one, so 3 of 4 elements remain.
    rawReply(clans, R"([{"tag":"#A","name":"Alpha"},7,{"tag":"#B"},{"tag":"#C","name":"Gamma"}])");
    const auto hits = await(repo.searchClans(QStringLiteral("a")));
    ASSERT_EQ(hits.size(), 3);
    EXPECT_EQ(hits[0].tag, QStringLiteral("#A"));
    EXPECT_EQ(hits[1].name, QString());
    EXPECT_EQ(hits[2].name, QStringLiteral("Gamma"));

    // A reply that is no list is a failure, never "no hits".
    rawReply(clans, "{}");
    EXPECT_TRUE(testsupport::failsWith<ApiException>(repo.searchClans(QStringLiteral("a"))));
    rawReply(QStringLiteral("/api/players/search"), R"({"items":[{"tag":"#A"}]})");
    EXPECT_TRUE(testsupport::failsWith<ApiException>(repo.searchPlayers(QStringLiteral("a"))));
}

TEST_F(ProfileRoadTest, PlayerHitWithALevelOfTheWrongKindFailsTheSearchWithAnApiException)
{
    // The level of #B is text, not a number. That fails the whole search, so the good first hit is
    // not returned either, unlike an element that is no object, which is just dropped.
    rawReply(QStringLiteral("/api/players/search"),
             R"([{"tag":"#A","name":"Ana","townhallLevel":15},{"tag":"#B","townhallLevel":"14"}])");
    try {
        await(repo.searchPlayers(QStringLiteral("a")));
        ADD_FAILURE() << "the search did not fail";
    } catch (const ApiException &e) {
        // With neither a status nor the network flag, a reply that cannot be read differs from an
        // error reply and from a lost connection.
        EXPECT_FALSE(e.statusCode());
        EXPECT_FALSE(e.network());
        EXPECT_EQ(e.message(), QStringLiteral("Unexpected response from the server."));
    }
}

TEST_F(ProfileRoadTest, SearchFailureOfTheClientReachesTheCallerUnchanged)
{
    testsupport::addScenario({{"method", "GET"},
                              {"path", "/api/clans/search"},
                              {"status", 503},
                              {"reason", "upstreamUnavailable"}});
    try {
        await(repo.searchClans(QStringLiteral("tropa")));
        ADD_FAILURE() << "the search did not fail";
    } catch (const ApiException &e) {
        // Both values are those of the scripted reply; the search must not replace them with the
        // general error for unreadable replies.
        EXPECT_EQ(e.statusCode(), 503);
        EXPECT_EQ(e.reason(), QStringLiteral("upstreamUnavailable"));
    }
    serviceDown();
    EXPECT_TRUE(testsupport::failsWith<ApiException>(repo.searchPlayers(QStringLiteral("ana"))));
}

} // namespace profile_road_test
