/*
 * Checks which requests StatsRepository sends for matches, news, community statistics, highlights
 * and the army catalog, how long it keeps each reply, and what a failure gives the caller. A test
 * queues scenarios for the sample service, calls the repository, moves the clock with at() and
 * then counts the logged requests by path: an unchanged count means that memory answered. Limits
 * are probed on both sides, one millisecond before the end and at the end itself. The catalog is
 * the one shared dependency, loaded by getCommunityStats before its own request. Scenarios have to
 * be queued before the call they are meant for, because each of them answers a limited number of
 * requests.
 */
#include "core/app_config.h"
#include "core/async/shared_task.h"
#include "core/json/json_write.h"
#include "core/l10n.h"
#include "core/time/clock.h"
#include "data/api_exception.h"
#include "data/models/schedule.h"
#include "data/ranked/ranked_catalog.h"
#include "data/repositories/stats_repository.h"

#include "support/await_task.h"
#include "support/road_fixture.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <QUrlQuery>

namespace schedule_road_test {

namespace {

using testsupport::await;

// Made at each use, so that the local time is read by the test that uses it.
QDateTime localNow()
{
    return QDateTime(QDate(2026, 12, 15), QTime(12, 0));
}
// The log holds path and query apart, so these are compared whole and carry no parameters.
const QString kUpcoming = QStringLiteral("/api/schedule/upcoming");
const QString kMatches = QStringLiteral("/api/schedule/matches");
const QString kNews = QStringLiteral("/api/news/tarvok-blog");
const QString kStats = QStringLiteral("/api/community/stats");
const QString kHighlights = QStringLiteral("/api/community/highlights");
const QString kCatalog = QStringLiteral("/api/army-catalog");

QList<testsupport::LoggedRequest> requestsTo(const QString &path)
{
    // Keeps the order of the log: sent[0] is the earliest request to that path and last() the
    // latest.
    QList<testsupport::LoggedRequest> out;
    for (const auto &r : testsupport::requestLog()) {
        if (r.path == path)
            out.append(r);
    }
    return out;
}

qsizetype countOf(const QString &path)
{
    return requestsTo(path).size();
}

QString queryValue(const testsupport::LoggedRequest &r, const char *key)
{
    // Full decoding turns an escape such as %20 back into its character, so that "Tribe Gaming"
    // can be compared as plain text.
    return QUrlQuery(r.query).queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
}

void failNext(const QString &path, int status, int count = 1)
{
    // The scenario is used up after `count` requests; the next call to the same path gets the
    // service's ordinary answer again, which the retry checks build on.
    testsupport::addScenario(
        {{"method", "GET"}, {"path", path.toStdString()}, {"count", count}, {"status", status}});
}

void answerNext(const QString &path, const std::string &body)
{
    // Sends `body` unchanged with status 200, so that what fails or is dropped afterwards is
    // decided by the client's reading of the reply and not by the status.
    testsupport::addScenario({{"method", "GET"},
                              {"path", path.toStdString()},
                              {"count", 1},
                              {"status", 200},
                              {"body", "raw"},
                              {"rawBody", body}});
}

std::string postsJson(int count)
{
    // Numbers the posts from 0, so postsJson(5) gives "Post 0" to "Post 4" and the third is "Post
    // 2". Title, link and date are all filled in, so none is dropped as unusable.
    json::Ordered posts = json::Ordered::array();
    for (int i = 0; i < count; ++i) {
        posts.push_back({{"title", QStringLiteral("Post %1").arg(i).toStdString()},
                         {"url", QStringLiteral("https://tarvokofclans.com/blog/p%1").arg(i).toStdString()},
                         {"publishedAt", "2026-12-14T15:00:00Z"}});
    }
    return json::dump(posts);
}

class ScheduleRoadTest : public testsupport::RoadFixture {
protected:
    // The fixture's clock starts at the same moment from which at() counts, so at(0) would be the
    // start of the test.
    ScheduleRoadTest() : RoadFixture(localNow()) {}

    // Advances the client's clock to `ms` after the test's start.
    void at(qint64 ms) { clock.set(localNow().addMSecs(ms)); }
};

} // namespace

// The team is trimmed for the request but keeps its case there; only the key of the kept list
// ignores case. A blank team is answered without any request.
TEST_F(ScheduleRoadTest, UpcomingMatchesAreKeptSixtySecondsUnderTheTrimmedLowerCasedTeam)
{
    StatsRepository repo;
    const QList<UpcomingMatch> first = await(repo.getUpcomingMatches(QStringLiteral("  Tribe Gaming ")));
    auto sent = requestsTo(kUpcoming);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(queryValue(sent[0], "team"), QStringLiteral("Tribe Gaming"));
    ASSERT_FALSE(first.isEmpty());
    for (const UpcomingMatch &m : first)
        EXPECT_TRUE(m.teamA == QLatin1String("Tribe Gaming") || m.teamB == QLatin1String("Tribe Gaming"));

    // 59999 ms after the reply the differently cased name still gets the kept list; at 60000 ms
    // the age has reached the limit and a second request goes out.
    at(59999);
    EXPECT_EQ(await(repo.getUpcomingMatches(QStringLiteral("TRIBE GAMING"))), first);
    EXPECT_EQ(countOf(kUpcoming), 1);
    at(60000);
    await(repo.getUpcomingMatches(QStringLiteral("tribe gaming")));
    EXPECT_EQ(countOf(kUpcoming), 2);

    EXPECT_TRUE(await(repo.getUpcomingMatches(QStringLiteral("   "))).isEmpty());
    EXPECT_EQ(countOf(kUpcoming), 2);
}

// A failed call must leave no entry behind, neither an empty list nor the error, so the next call
// for the same team asks the service again although the clock has not moved.
TEST_F(ScheduleRoadTest, FailedUpcomingMatchesReachTheCallerAndKeepNothing)
{
    StatsRepository repo;
    failNext(kUpcoming, 503);
    EXPECT_TRUE(
        testsupport::failsWith<ApiException>(repo.getUpcomingMatches(QStringLiteral("Nova Esports"))));
    await(repo.getUpcomingMatches(QStringLiteral("Nova Esports")));
    EXPECT_EQ(countOf(kUpcoming), 2);

    // A strict field of the wrong kind fails as an ApiException without status.
    answerNext(kUpcoming, R"([{"matchId":"x","eloA":"2100"}])");
    // Caught by hand because the exception's members are checked too: the reply arrived with
    // status 200, so the error is neither a network failure nor one with a status of its own.
    try {
        await(repo.getUpcomingMatches(QStringLiteral("Queen Walkers")));
        ADD_FAILURE() << "no failure";
    } catch (const ApiException &e) {
        EXPECT_EQ(e.statusCode(), std::nullopt);
        EXPECT_FALSE(e.network());
    }
    await(repo.getUpcomingMatches(QStringLiteral("Queen Walkers")));
    // Two requests for each of the two teams, one failed and one good.
    EXPECT_EQ(countOf(kUpcoming), 4);
}

TEST_F(ScheduleRoadTest, ScheduleBetweenSendsUtcBoundsAndIsNeverKept)
{
    StatsRepository repo;
    // The bounds come from the system's time and not from the fixture's clock, so the service must
    // have matches around the real present for the list to be filled.
    const QDateTime from = QDateTime::currentDateTime().addDays(-1);
    const QDateTime to = QDateTime::currentDateTime().addDays(2);
    const QList<UpcomingMatch> matches = await(repo.getScheduleBetween(from, to));
    ASSERT_FALSE(matches.isEmpty());
    for (const UpcomingMatch &m : matches) {
        EXPECT_GE(m.startsAt, from);
        EXPECT_LE(m.startsAt, to);
    }
    await(repo.getScheduleBetween(from, to));
    const auto sent = requestsTo(kMatches);
    // The same bounds were asked twice with the clock standing still, and both calls reached the
    // service.
    ASSERT_EQ(sent.size(), 2);
    // The format has no zone in it, so the time is converted to UTC first and the "Z" added by
    // hand. A local time with that "Z" would shift the window by the zone's offset.
    EXPECT_EQ(queryValue(sent[0], "from"),
              from.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z'));
    EXPECT_EQ(queryValue(sent[0], "to"),
              to.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z'));

    answerNext(kMatches, R"([{"matchId":"x","streams":[{"links":{"twitch":"https://t"}}]}])");
    // One unreadable stream inside a match fails the whole call; the match is not returned without
    // it.
    EXPECT_TRUE(testsupport::failsWith<ApiException>(repo.getScheduleBetween(from, to)));
}

TEST_F(ScheduleRoadTest, NewsOfThreePostsIsKeptHalfAnHourAndDropsUnusableEntries)
{
    StatsRepository repo;
    const QList<NewsPost> posts = await(repo.getTarvokNews());
    auto sent = requestsTo(kNews);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(queryValue(sent[0], "lang"), QStringLiteral("en"));
    EXPECT_EQ(queryValue(sent[0], "limit"), QStringLiteral("3"));
    // The service mixes an http link, a blank title and an undated entry among three real posts.
    ASSERT_EQ(posts.size(), 3);
    for (const NewsPost &p : posts) {
        EXPECT_TRUE(p.url.startsWith(QLatin1String("https://"))) << p.url.toStdString();
        EXPECT_FALSE(p.title.trimmed().isEmpty());
        EXPECT_TRUE(p.publishedAt.isValid());
    }

    // Half an hour is 1800000 ms: the last millisecond before it is served from memory, the full
    // half hour is not.
    at(1799999);
    EXPECT_EQ(await(repo.getTarvokNews()), posts);
    EXPECT_EQ(countOf(kNews), 1);
    at(1800000);
    await(repo.getTarvokNews());
    EXPECT_EQ(countOf(kNews), 2);

    // Another language has an entry of its own.
    L10n::setLang(QStringLiteral("pt"));
    // The English posts were fetched again at this same clock time and are still fresh, so the
    // third request can only come from the change of language.
    const QList<NewsPost> pt = await(repo.getTarvokNews());
    EXPECT_EQ(countOf(kNews), 3);
    EXPECT_NE(pt, posts);
}

// A kept list counts as complete from three posts on. With two, the next call goes to the service
// at once instead of waiting half an hour.
TEST_F(ScheduleRoadTest, NewsWithFewerThanThreePostsIsAskedForAgainAtOnce)
{
    StatsRepository repo;
    answerNext(kNews, postsJson(2));
    EXPECT_EQ(await(repo.getTarvokNews()).size(), 2);
    EXPECT_EQ(await(repo.getTarvokNews()).size(), 3);
    EXPECT_EQ(countOf(kNews), 2);

    // A reply of more posts is returned whole, and served from memory as its first three.
    at(1800000);
    answerNext(kNews, postsJson(5));
    EXPECT_EQ(await(repo.getTarvokNews()).size(), 5);
    // The caller of the request saw all five posts, while the entry was cut to the three that are
    // asked for: "Post 0", "Post 1" and "Post 2". The count stays at 3, which shows that this call
    // came from memory.
    const QList<NewsPost> kept = await(repo.getTarvokNews());
    ASSERT_EQ(kept.size(), 3);
    EXPECT_EQ(kept[2].title, QStringLiteral("Post 2"));
    EXPECT_EQ(countOf(kNews), 3);
}

// A news failure never reaches the caller as an exception: it gives the previous posts, or an
// empty list when there are none.
TEST_F(ScheduleRoadTest, NewsFailureServesThePreviousPostsForTwoMinutes)
{
    StatsRepository repo;
    failNext(kNews, 500);
    EXPECT_TRUE(await(repo.getTarvokNews()).isEmpty()); // nothing kept yet
    EXPECT_EQ(countOf(kNews), 1);

    // Fewer than three posts kept: asked again at once.
    const QList<NewsPost> posts = await(repo.getTarvokNews());
    ASSERT_EQ(posts.size(), 3);
    at(1800000);
    failNext(kNews, 502);
    EXPECT_EQ(await(repo.getTarvokNews()), posts);
    // The pause runs from the failure at 1800000, so 1919999 is still served without a request and
    // 1920000 sends the fourth. Without the pause each call during an outage would send a request.
    at(1800000 + 119999);
    EXPECT_EQ(await(repo.getTarvokNews()), posts);
    EXPECT_EQ(countOf(kNews), 3);
    at(1800000 + 120000);
    EXPECT_EQ(await(repo.getTarvokNews()), posts);
    EXPECT_EQ(countOf(kNews), 4);
}

TEST_F(ScheduleRoadTest, CommunityStatsLoadTheArmyCatalogFirstAndAreKeptFiveMinutes)
{
    // The extras are static and outlive a single test. Emptying them first makes the check on
    // troops() below prove that this call loaded them.
    ArmyCatalogExtras::apply(json::Document::parseOrNull(R"({"extras":[]})").root());
    StatsRepository repo;
    const auto stats = await(repo.getCommunityStats());
    ASSERT_TRUE(stats);
    for (const char *scope : {"competitive", "ranked:legend1", "ranked:legend2", "ranked:legend3"})
        EXPECT_TRUE(stats->scopes.contains(QString::fromLatin1(scope))) << scope;
    EXPECT_FALSE(stats->scopes[QStringLiteral("competitive")].clans.isEmpty());
    EXPECT_GT(stats->scopes[QStringLiteral("ranked:legend1")].samplePlayers, 0);

    const auto log = testsupport::requestLog();
    // Exactly two requests in this order: the statistics are not asked for until the catalog has
    // been dealt with.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].path, kCatalog);
    EXPECT_EQ(log[1].path, kStats);
    EXPECT_EQ(queryValue(log[1], "season"), QStringLiteral("current"));
    EXPECT_FALSE(ArmyCatalogExtras::troops().isEmpty());

    at(299999);
    EXPECT_EQ(await(repo.getCommunityStats()), stats);
    EXPECT_EQ(countOf(kStats), 1);
    // The previous season is kept apart.
    const auto previous = await(repo.getCommunityStats({.previous = true}));
    ASSERT_TRUE(previous);
    EXPECT_TRUE(previous->scopes[QStringLiteral("competitive")].closed);
    EXPECT_EQ(queryValue(requestsTo(kStats).last(), "season"), QStringLiteral("previous"));
    at(300000);
    await(repo.getCommunityStats());
    // One request for the current season, one for the previous and one for the current after its
    // five minutes. The catalog is still within its half hour and is not loaded again.
    EXPECT_EQ(countOf(kStats), 3);
    EXPECT_EQ(countOf(kCatalog), 1);
}

// "Not found" is an answer here and not an error: it gives no statistics and is remembered for a
// minute, which `force` overrides. Other failures are thrown.
TEST_F(ScheduleRoadTest, CommunityStatsAnsweredWithNotFoundGiveNoneForAMinuteUnlessForced)
{
    StatsRepository repo;
    failNext(kStats, 404);
    EXPECT_FALSE(await(repo.getCommunityStats()));
    at(59999);
    EXPECT_FALSE(await(repo.getCommunityStats()));
    EXPECT_EQ(countOf(kStats), 1);
    EXPECT_TRUE(await(repo.getCommunityStats({.force = true})));
    EXPECT_EQ(countOf(kStats), 2);

    // Another failure reaches the caller and keeps nothing: the stats above stay.
    at(60000 + 300000);
    failNext(kStats, 500);
    EXPECT_TRUE(testsupport::failsWith<ApiException>(repo.getCommunityStats()));
    EXPECT_TRUE(await(repo.getCommunityStats()));
    // The 404, the forced call, the 500 and the retry right after it. Had the 500 been remembered
    // as "none" is, the retry would have sent nothing.
    EXPECT_EQ(countOf(kStats), 4);

    // None kept for 60 s only.
    at(3 * 300000);
    failNext(kStats, 404);
    EXPECT_FALSE(await(repo.getCommunityStats()));
    // "None" was kept at 900000, so 960000 is the first moment at which the service is asked
    // again.
    at(3 * 300000 + 60000);
    EXPECT_TRUE(await(repo.getCommunityStats()));
    EXPECT_EQ(countOf(kStats), 6);
}

TEST_F(ScheduleRoadTest, HighlightsAreOneTaskSharedByConcurrentCallersForHalfAnHour)
{
    StatsRepository repo;
    const SharedTask<CommunityHighlights> a = repo.getCommunityHighlights();
    const SharedTask<CommunityHighlights> b = repo.getCommunityHighlights();
    // The second caller gets the task already under way and not a second request. It cannot be
    // done yet, since the reply needs the event loop, which first runs in await.
    EXPECT_TRUE(a.isSameAs(b));
    EXPECT_FALSE(a.isDone());
    const CommunityHighlights first = await(a.get());
    const CommunityHighlights second = await(b.get());
    EXPECT_EQ(first, second);
    EXPECT_FALSE(first.players.isEmpty());
    EXPECT_FALSE(first.clans.isEmpty());
    EXPECT_EQ(countOf(kHighlights), 1);

    at(1799999);
    EXPECT_TRUE(repo.getCommunityHighlights().isSameAs(a));
    at(1800000);
    const SharedTask<CommunityHighlights> later = repo.getCommunityHighlights();
    // Past the limit a new task is made; the old one stays valid for those who hold it.
    EXPECT_FALSE(later.isSameAs(a));
    await(later.get());
    EXPECT_EQ(countOf(kHighlights), 2);
}

// A failure ends the task with empty highlights instead of an exception, and that same task is
// handed out for one minute, not for the half hour that a good reply is kept.
TEST_F(ScheduleRoadTest, FailedHighlightsAreSharedEmptyForOneMinute)
{
    StatsRepository repo;
    failNext(kHighlights, 500);
    const SharedTask<CommunityHighlights> failed = repo.getCommunityHighlights();
    EXPECT_TRUE(await(failed.get()).isEmpty());
    at(59999);
    EXPECT_TRUE(repo.getCommunityHighlights().isSameAs(failed));
    EXPECT_EQ(countOf(kHighlights), 1);
    at(60000);
    EXPECT_FALSE(await(repo.getCommunityHighlights().get()).isEmpty());
    EXPECT_EQ(countOf(kHighlights), 2);
}

TEST_F(ScheduleRoadTest, ArmyCatalogIsLoadedOnceForHalfAnHourAndSharedWhileUnderWay)
{
    StatsRepository repo;
    // Two needs at once share one load.
    auto first = repo.ensureArmyCatalog();
    // Called before the first load has been awaited, so it must join that load; a repository that
    // looked only at finished loads would send two requests.
    auto second = repo.ensureArmyCatalog();
    await(first);
    await(second);
    EXPECT_EQ(countOf(kCatalog), 1);
    at(1799999);
    await(repo.ensureArmyCatalog());
    EXPECT_EQ(countOf(kCatalog), 1);
    at(1800000);
    await(repo.ensureArmyCatalog());
    EXPECT_EQ(countOf(kCatalog), 2);
}

TEST_F(ScheduleRoadTest, ArmyCatalogTakingSixSecondsCountsAsFailedAndIsNotAskedAgainForTwoMinutes)
{
    ArmyCatalogExtras::apply(json::Document::parseOrNull(R"({"extras":[]})").root());
    StatsRepository repo;
    // The clock is not moved while this call waits, so the limit on the catalog's load has to run
    // on real time and not on the fixture's clock.
    testsupport::addScenario(
        {{"method", "GET"}, {"path", kCatalog.toStdString()}, {"count", 1}, {"delayMs", 6000}});
    // The call still gives the statistics: the catalog never fails its callers.
    EXPECT_TRUE(await(repo.getCommunityStats()));
    EXPECT_TRUE(ArmyCatalogExtras::troops().isEmpty()); // the late reply was not applied
    EXPECT_EQ(countOf(kCatalog), 1);

    at(119999);
    // `force` renews the statistics only and does not shorten the catalog's two-minute pause. It
    // is needed here because kept statistics would otherwise answer the call without a new
    // request.
    await(repo.getCommunityStats({.force = true}));
    EXPECT_EQ(countOf(kCatalog), 1);
    at(120000);
    await(repo.getCommunityStats({.force = true}));
    EXPECT_EQ(countOf(kCatalog), 2);
    EXPECT_FALSE(ArmyCatalogExtras::troops().isEmpty());
}

// A reply with status 200 but without "extras" counts as a failure like the 500 does. It starts a
// new pause at 120000, which ends at 240000, and not the half hour of a good load.
TEST_F(ScheduleRoadTest, ArmyCatalogErrorOrReplyWithoutExtrasIsRetriedAfterTwoMinutes)
{
    StatsRepository repo;
    failNext(kCatalog, 500);
    await(repo.ensureArmyCatalog());
    at(120000);
    answerNext(kCatalog, R"({"status":"maintenance"})");
    await(repo.ensureArmyCatalog());
    at(239999);
    await(repo.ensureArmyCatalog());
    EXPECT_EQ(countOf(kCatalog), 2);
    at(240000);
    await(repo.ensureArmyCatalog());
    EXPECT_EQ(countOf(kCatalog), 3);
}

// The repository is destroyed while its call still waits for the delayed catalog. The task must
// then finish with no statistics, without touching the repository and without sending the second
// request.
TEST_F(ScheduleRoadTest, CommunityStatsAwaitingTheCatalogEndWithNoneWhenTheRepositoryGoesAway)
{
    auto repo = std::make_unique<StatsRepository>();
    testsupport::addScenario(
        {{"method", "GET"}, {"path", kCatalog.toStdString()}, {"count", 1}, {"delayMs", 300}});
    auto stats = repo->getCommunityStats();
    repo.reset();
    EXPECT_FALSE(await(stats));
    EXPECT_EQ(countOf(kCatalog), 1);
    EXPECT_EQ(countOf(kStats), 0);
}

} // namespace schedule_road_test
