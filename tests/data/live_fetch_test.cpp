/*
 * Runs StatsRepository's live war calls against the sample service and counts requests in the
 * service's log to tell a stored answer from a new fetch. A call is answered from an entry within
 * its 25 s life, refused at once while the clan is paused after a failure, and otherwise sent out,
 * by the single route for one due clan or the batch route for several. Tests move the client's
 * clock with clock.advance and the service's with setLiveClock, so lifetimes and pauses need no
 * real waiting. Direct requests to the service are logged too, so the log is reset after them.
 */
#include "core/app_config.h"
#include "core/json/json_document.h"
#include "core/l10n.h"
#include "core/time/clock.h"
#include "data/api_exception.h"
#include "data/models/live_war.h"
#include "data/repositories/live_war_road.h"
#include "data/repositories/stats_repository.h"

#include "support/await_task.h"
#include "support/live_control.h"
#include "support/road_fixture.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QUrl>
#include <QUrlQuery>

#include <chrono>

namespace live_fetch_test {

namespace {

using namespace std::chrono_literals;
using testsupport::await;

// The service's live clock and the client's clock start together here.
const QDateTime kServiceAt(QDate(2026, 12, 15), QTime(10, 0), Qt::UTC);
// Not a sample clan: the batch leaves it out and the single route answers 404.
const QString kUnknownClan = QStringLiteral("#2JJJJJJJ");

// The # of a tag would start the fragment of a URL, so it travels as %23: #2PQ8 becomes %232PQ8.
QString encoded(const QString &tag)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(tag));
}

QString singlePath(const QString &tag)
{
    return QStringLiteral("/api/clans/") + encoded(tag) + QStringLiteral("/war/live");
}

const QString kBatchPath = QStringLiteral("/api/clans/live-wars");

using testsupport::requestsTo;

// The "tags" value of every batch request, decoded.
QStringList batchQueries()
{
    QStringList out;
    for (const auto &r : testsupport::requestLog()) {
        if (r.path == kBatchPath)
            out.append(QUrlQuery(r.query).queryItemValue(QStringLiteral("tags"), QUrl::FullyDecoded));
    }
    return out;
}

// The times of a clan's war around an instant, read from the service itself.
struct WarTimes {
    QDateTime preparationStart;
    QDateTime start;
    QDateTime end;
};

class LiveFetchTest : public testsupport::RoadFixture {
protected:
    LiveFetchTest() : RoadFixture(kServiceAt) {}

    StatsRepository repo;
    testsupport::LiveControlState service;

    void SetUp() override
    {
        RoadFixture::SetUp();
        // The delay is a static setting that outlives the fixture, so TearDown has to clear it
        // again. It applies to the one retry that follows a failed request.
        StatsRepository::setLiveRetryDelayForTesting(5);
        service = testsupport::setLiveClock(kServiceAt);
        // The tests index clans up to 2; a failure here keeps the test body from running with
        // missing tags.
        ASSERT_GE(service.clans.size(), 4);
    }
    void TearDown() override
    {
        StatsRepository::setLiveRetryDelayForTesting(std::nullopt);
        RoadFixture::TearDown();
    }

    QString clan(int i) const { return service.clans.value(i); }

    // Both clocks at the instant.
    void moveTo(const QDateTime &at)
    {
        testsupport::setLiveClock(at);
        clock.set(at);
    }

    // Scripts failed replies on a clan's single route. A fetch is one request plus one retry, so
    // count 1 lets the retry succeed and count 2 makes the whole fetch fail.
    static void failSingle(const QString &tag, int count, int status)
    {
        testsupport::addScenario({{"method", "GET"},
                                  {"path", singlePath(tag).toStdString()},
                                  {"count", count},
                                  {"status", status},
                                  {"message", "Falha simulada"}});
    }

    // The clan's war times, from the war shown at kServiceAt or, when it is between wars then, 12 h
    // later (the gap between wars is shorter). Clears the log afterwards.
    WarTimes warTimesOf(const QString &tag)
    {
        std::optional<LiveWar> war;
        // Between wars the reply is not a JSON object, so the loop goes on to the later instant.
        // It stops at the first object, and it moves the service's clock but not the client's.
        for (const QDateTime &at : {kServiceAt, kServiceAt.addSecs(12 * 3600)}) {
            testsupport::setLiveClock(at);
            const auto reply = testsupport::sendToApi("GET", QStringLiteral("/clans/") + encoded(tag) +
                                                                 QStringLiteral("/war/live"));
            const auto doc = json::Document::parse(reply.body.toStdString());
            if (doc && doc->root().is_object()) {
                war = LiveWar::fromJson(doc->root());
                break;
            }
        }
        // The direct requests above would otherwise show up in the counts. The clock is set again
        // because the loop may have left the service 12 h ahead.
        testsupport::resetService();
        testsupport::setLiveClock(kServiceAt);
        // A missing time is reported but does not stop the caller, which then gets three null
        // dates.
        EXPECT_TRUE(war && war->preparationStartTime && war->startTime && war->endTime) << tag.toStdString();
        if (!war || !war->preparationStartTime || !war->startTime || !war->endTime)
            return {};
        return {*war->preparationStartTime, *war->startTime, *war->endTime};
    }
};

// The tag is trimmed, upper-cased and given its #, so both spellings use one entry. The last call
// comes 10 + 16 = 26 s after the fetch; had the call at 10 s renewed the entry, it would be 16 s
// old and no second request would go out.
TEST_F(LiveFetchTest, CallsTenSecondsApartShareOneRequestAndTwentySixApartSendTwo)
{
    const auto first = await(repo.getLiveWar(QStringLiteral(" 2pq8")));
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->clan.tag, QStringLiteral("#2PQ8"));
    EXPECT_EQ(requestsTo(singlePath(QStringLiteral("#2PQ8"))), 1);

    clock.advance(10000);
    const auto second = await(repo.getLiveWar(QStringLiteral("#2PQ8")));
    EXPECT_EQ(requestsTo(singlePath(QStringLiteral("#2PQ8"))), 1);
    EXPECT_EQ(second, first);

    clock.advance(16000);
    await(repo.getLiveWar(QStringLiteral("#2PQ8")));
    EXPECT_EQ(requestsTo(singlePath(QStringLiteral("#2PQ8"))), 2);
}

TEST_F(LiveFetchTest, CallsWhileAFetchIsUnderWayShareItForcedOrNot)
{
    // All three calls are made before the first await, so the later two meet a fetch still under
    // way; the forced one joins it instead of sending its own.
    auto a = repo.getLiveWar(QStringLiteral("#2PQ8"));
    auto b = repo.getLiveWar(QStringLiteral("#2PQ8"), true);
    auto c = repo.getLiveWar(QStringLiteral("2pq8"));
    const auto wars = std::vector{await(a), await(b), await(c)};
    EXPECT_EQ(requestsTo(singlePath(QStringLiteral("#2PQ8"))), 1);
    EXPECT_TRUE(wars[0].has_value());
    EXPECT_EQ(wars[1], wars[0]);
    EXPECT_EQ(wars[2], wars[0]);
}

TEST_F(LiveFetchTest, AFailedRequestIsRetriedOnceAndTheSecondAnswerCounts)
{
    failSingle(QStringLiteral("#2PQ8"), 1, 503);
    const auto war = await(repo.getLiveWar(QStringLiteral("#2PQ8")));
    EXPECT_TRUE(war.has_value());
    EXPECT_EQ(requestsTo(singlePath(QStringLiteral("#2PQ8"))), 2);

    // A success leaves no pause behind: the next call after the entry's life sends a request.
    clock.advance(26000);
    EXPECT_NO_THROW(await(repo.getLiveWar(QStringLiteral("#2PQ8"))));
    EXPECT_EQ(requestsTo(singlePath(QStringLiteral("#2PQ8"))), 3);
}

TEST_F(LiveFetchTest, FailuresPauseTheClanForTwentyFortyAndSixtySecondsAndForceSkipsThePause)
{
    const QString tag = QStringLiteral("#2PQ8");
    int sent = 0;
    // Each failure in a row lengthens the pause, 20, 40, then 60 s, and the fourth value shows
    // that it stays at 60. Refused calls must not count as failures, or the pauses would grow
    // faster than this list.
    for (const qint64 pauseSecs : {20, 40, 60, 60}) {
        SCOPED_TRACE(pauseSecs);
        failSingle(tag, 2, 500);
        try {
            await(repo.getLiveWar(tag));
            ADD_FAILURE() << "the fetch should fail";
        } catch (const ApiException &e) {
            EXPECT_EQ(e.statusCode(), 500);
            EXPECT_EQ(e.message(), QStringLiteral("Falha simulada"));
        }
        sent += 2; // both attempts
        EXPECT_EQ(requestsTo(singlePath(tag)), sent);

        // Paused: the recorded error at once, no request.
        clock.advance(pauseSecs * 1000 - 1000);
        try {
            await(repo.getLiveWar(tag));
            ADD_FAILURE() << "a paused clan should fail at once";
        } catch (const ApiException &e) {
            EXPECT_EQ(e.statusCode(), 500);
            EXPECT_EQ(e.message(), QStringLiteral("Falha simulada"));
        }
        EXPECT_EQ(requestsTo(singlePath(tag)), sent);
        // In the first round this makes 19 + 1 = 20 s. The next round's call must go out at that
        // very instant, so the end of the pause is not part of it.
        clock.advance(1000); // the pause is over exactly now
    }

    // Paused again after the fourth failure, but a forced call goes out and succeeds.
    failSingle(tag, 2, 500);
    EXPECT_TRUE(testsupport::failsWith<ApiException>(repo.getLiveWar(tag)));
    sent += 2;
    // Only 1 s of the pause has passed, so the call below gets out through force alone.
    clock.advance(1000);
    EXPECT_TRUE(await(repo.getLiveWar(tag, true)).has_value());
    EXPECT_EQ(requestsTo(singlePath(tag)), sent + 1);
    // The success ended the failure record: the entry serves the next call.
    clock.advance(24000);
    EXPECT_TRUE(await(repo.getLiveWar(tag)).has_value());
    EXPECT_EQ(requestsTo(singlePath(tag)), sent + 1);
}

TEST_F(LiveFetchTest, AWarThatDoesNotReadFailsAndPausesTheClan)
{
    // The body is valid JSON, but clan is a list where an object belongs, so the request succeeds
    // and the reading fails. That must count as a failed fetch and start the 20 s pause.
    testsupport::addScenario({{"method", "GET"},
                              {"path", singlePath(QStringLiteral("#2PQ8")).toStdString()},
                              {"count", 2},
                              {"body", "raw"},
                              {"rawBody", R"({"state":"inWar","clan":[]})"}});
    EXPECT_TRUE(testsupport::failsWith<ApiException>(repo.getLiveWar(QStringLiteral("#2PQ8"))));
    const int sent = requestsTo(singlePath(QStringLiteral("#2PQ8")));
    clock.advance(19000);
    EXPECT_TRUE(testsupport::failsWith<ApiException>(repo.getLiveWar(QStringLiteral("#2PQ8"))));
    EXPECT_EQ(requestsTo(singlePath(QStringLiteral("#2PQ8"))), sent);
}

TEST_F(LiveFetchTest, ABlankReplyMeansNoWarAndOtherShapesFail)
{
    const std::string path = singlePath(QStringLiteral("#2PQ8")).toStdString();
    testsupport::addScenario({{"method", "GET"}, {"path", path}, {"body", "blank"}});
    EXPECT_EQ(await(repo.getLiveWar(QStringLiteral("#2PQ8"))), std::nullopt);
    // Stored as "no war": fresh like any answer.
    clock.advance(10000);
    EXPECT_EQ(await(repo.getLiveWar(QStringLiteral("#2PQ8"))), std::nullopt);
    EXPECT_EQ(requestsTo(singlePath(QStringLiteral("#2PQ8"))), 1);

    // A list, a page turned into {"status": …} or a war of nulls is no reply of this route.
    for (const char *body : {R"([])", R"({"status":"<html>"})", R"({"state":null,"clan":null})"}) {
        SCOPED_TRACE(body);
        testsupport::addScenario({{"method", "GET"}, {"path", path}, {"count", 2}, {"body", "raw"}, {"rawBody", body}});
        try {
            // Forced, because the stored answer is still fresh and, from the second body on, the
            // clan is also paused.
            await(repo.getLiveWar(QStringLiteral("#2PQ8"), true));
            ADD_FAILURE() << "no failure";
        } catch (const ApiException &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Unexpected response from the server."));
        }
    }
}

TEST_F(LiveFetchTest, TwoDueClansOfThreeShareOneBatchRequestAndTheThirdComesFromItsEntry)
{
    const QString fresh = clan(0), b = clan(1), c = clan(2);
    // Only this clan gets an entry beforehand; 5 s later it is still valid, so b and c are the due
    // ones.
    await(repo.getLiveWar(fresh));
    clock.advance(5000);

    const LiveWarsResult result = await(repo.getLiveWarsWithFailures({fresh, b, c}));
    EXPECT_TRUE(result.failed.isEmpty());
    EXPECT_EQ(batchQueries(), QStringList{b + QLatin1Char(',') + c});
    EXPECT_EQ(requestsTo(singlePath(fresh)), 1);
    EXPECT_EQ(requestsTo(singlePath(b)), 0);
    EXPECT_EQ(requestsTo(singlePath(c)), 0);

    // The batch answer made fresh entries: no request for either within 25 s.
    clock.advance(20000);
    await(repo.getLiveWar(b));
    await(repo.getLiveWar(c));
    EXPECT_EQ(requestsTo(singlePath(b)) + requestsTo(singlePath(c)), 0);
    EXPECT_EQ(batchQueries().size(), 1);
}

TEST_F(LiveFetchTest, ASingleDueClanIsFetchedAloneWithoutABatch)
{
    await(repo.getLiveWar(clan(0)));
    await(repo.getLiveWar(clan(1)));
    // The repeated clan(2) counts once, which leaves a single due clan, and that one goes by the
    // single route.
    const LiveWarsResult result = await(repo.getLiveWarsWithFailures({clan(0), clan(1), clan(2), clan(2)}));
    EXPECT_TRUE(result.failed.isEmpty());
    EXPECT_TRUE(batchQueries().isEmpty());
    EXPECT_EQ(requestsTo(singlePath(clan(2))), 1);
    EXPECT_EQ(requestsTo(singlePath(clan(0))), 1);
}

TEST_F(LiveFetchTest, AClanAskedForWhileTheBatchIsUnderWayWaitsForTheBatch)
{
    // The batch is started but not awaited, so clan(1) is already being fetched when it is asked
    // for alone. The single call takes its war from the batch answer, as its request count of 0
    // shows.
    auto batch = repo.getLiveWarsWithFailures({clan(0), clan(1)});
    auto single = repo.getLiveWar(clan(1));
    const auto war = await(single);
    const LiveWarsResult result = await(batch);
    EXPECT_TRUE(result.failed.isEmpty());
    EXPECT_EQ(batchQueries().size(), 1);
    EXPECT_EQ(requestsTo(singlePath(clan(1))), 0);
    ASSERT_TRUE(war.has_value());
    EXPECT_EQ(war->clan.tag, clan(1));
}

// One way the batch route can refuse. With status set the service's own switch is used, otherwise
// rawBody is scripted, and with neither a 500 is scripted.
struct BatchRefusal {
    const char *name;
    std::optional<int> status; // the service's batch switch
    const char *rawBody;       // else a scripted 200 reply with this body
    // True when the repository must stop asking the batch route after the first refusal, as for
    // 404 and 405. The other bad replies count for that call alone.
    bool unsupportedForGood;
};

class LiveBatchRefusalTest : public LiveFetchTest, public ::testing::WithParamInterface<BatchRefusal> {};

TEST_P(LiveBatchRefusalTest, FallsBackToSingleRequestsNowAndLaterOnlyWhenTheBatchIsUnsupported)
{
    const BatchRefusal &p = GetParam();
    if (p.status)
        testsupport::setLiveControl({{"batch", *p.status}});
    else if (p.rawBody)
        testsupport::addScenario(
            {{"method", "GET"}, {"path", kBatchPath.toStdString()}, {"body", "raw"}, {"rawBody", p.rawBody}});
    else
        testsupport::addScenario({{"method", "GET"}, {"path", kBatchPath.toStdString()}, {"status", 500}});

    const QStringList tags{clan(0), clan(1), clan(2)};
    // The refusal stays hidden from the caller: the same call goes on to fetch each clan by itself
    // and reports no failure.
    LiveWarsResult result = await(repo.getLiveWarsWithFailures(tags));
    EXPECT_TRUE(result.failed.isEmpty());
    EXPECT_EQ(batchQueries().size(), 1);
    for (const QString &tag : tags)
        EXPECT_EQ(requestsTo(singlePath(tag)), 1) << tag.toStdString();

    // After 26 s all three entries have run out, so the clans are due again. When the batch is
    // unsupported the totals become 1 batch and 2 single requests per clan; otherwise a second
    // batch goes out, succeeds, and the single counts stay at 1.
    clock.advance(26000);
    result = await(repo.getLiveWarsWithFailures(tags));
    EXPECT_TRUE(result.failed.isEmpty());
    EXPECT_EQ(batchQueries().size(), p.unsupportedForGood ? 1 : 2);
    for (const QString &tag : tags)
        EXPECT_EQ(requestsTo(singlePath(tag)), p.unsupportedForGood ? 2 : 1) << tag.toStdString();
}

// The last argument turns each case's name into part of the test's name, so the names have to be
// unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Replies, LiveBatchRefusalTest,
                         ::testing::Values(BatchRefusal{"status404", 404, nullptr, true},
                                           BatchRefusal{"status405", 405, nullptr, true},
                                           BatchRefusal{"noWarsObject", std::nullopt, R"({"wars":[]})", false},
                                           BatchRefusal{"status500", std::nullopt, nullptr, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// A batch answer that leaves a clan out is a failure of that clan, not of the batch, so there is
// no fallback to the single route.
TEST_F(LiveFetchTest, AClanMissingFromTheBatchFailsAndIsPausedForTwentySeconds)
{
    const LiveWarsResult result = await(repo.getLiveWarsWithFailures({clan(0), kUnknownClan}));
    EXPECT_EQ(result.failed, QSet<QString>{kUnknownClan});
    EXPECT_EQ(batchQueries().size(), 1);
    EXPECT_EQ(requestsTo(singlePath(kUnknownClan)), 0);

    clock.advance(19000);
    try {
        await(repo.getLiveWar(kUnknownClan));
        ADD_FAILURE() << "a paused clan should fail at once";
    } catch (const ApiException &e) {
        // The same Portuguese text in every language, raised by the repository itself.
        EXPECT_EQ(e.message(), QStringLiteral("Guerra ao vivo indisponível para #2JJJJJJJ"));
        // No reply carried this error, so it has no status, and it is not marked as a network
        // error either.
        EXPECT_EQ(e.statusCode(), std::nullopt);
        EXPECT_FALSE(e.network());
    }
    EXPECT_EQ(requestsTo(singlePath(kUnknownClan)), 0);

    // 19 + 1 = 20 s: the pause is over and the clan is asked for by the single route, which
    // answers 404.
    clock.advance(1000);
    EXPECT_TRUE(testsupport::failsWith<ApiException>(repo.getLiveWar(kUnknownClan)));
    EXPECT_EQ(requestsTo(singlePath(kUnknownClan)), 2); // the request and its retry
}

TEST_F(LiveFetchTest, AClanNamedWithNullInTheBatchHasNoWarAndNoFailure)
{
    const QString between = clan(0);
    const WarTimes times = warTimesOf(between);
    // Shown ended for 13 h, then between wars.
    const QDateTime at = times.end.addSecs(14 * 3600);
    moveTo(at);
    // Confirms that the service answers null at this instant; the test stops here if it does not.
    const auto direct =
        testsupport::sendToApi("GET", QStringLiteral("/clans/live-wars?tags=") + encoded(between));
    ASSERT_EQ(direct.body, QByteArray(R"({"wars":{")" + between.toUtf8() + R"(":null}})"));
    // Clears the direct request from the log, as it would count as a second batch below.
    testsupport::resetService();
    testsupport::setLiveClock(at);

    // A second due clan is needed, as one alone would go by the single route.
    const LiveWarsResult result = await(repo.getLiveWarsWithFailures({between, clan(1)}));
    EXPECT_EQ(batchQueries().size(), 1);
    EXPECT_FALSE(result.failed.contains(between));
    EXPECT_FALSE(result.wars.contains(between));
    // Stored as "no war": served from the entry, neither a failure nor a pause.
    EXPECT_EQ(await(repo.getLiveWar(between)), std::nullopt);
    EXPECT_EQ(requestsTo(singlePath(between)), 0);
}

// A case places both clocks secsIntoPhase after the start of its phase and hands endedWithin to
// the repository; without that limit no ended war is kept.
struct KeptCase {
    const char *name;
    int phase; // 0 preparation, 1 battle, 2 ended, 3 between wars
    qint64 secsIntoPhase;
    std::optional<std::chrono::milliseconds> endedWithin;
    bool kept;
};

class LiveKeptWarTest : public LiveFetchTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(LiveKeptWarTest, KeepsWarsInPreparationOrBattleAndEndedOnesOnlyWithinTheGivenTime)
{
    const KeptCase &p = GetParam();
    const QString tag = clan(2);
    const WarTimes times = warTimesOf(tag);
    // Indexed by phase. The last start is 13 h after the end, when the service stops showing the
    // ended war, so 3600 s into it falls in the gap before the next one.
    const QDateTime phaseStart[] = {times.preparationStart, times.start, times.end,
                                    times.end.addSecs(13 * 3600)};
    moveTo(phaseStart[p.phase].addSecs(p.secsIntoPhase));

    const LiveWarsResult result = await(repo.getLiveWarsWithFailures({tag}, p.endedWithin));
    EXPECT_TRUE(result.failed.isEmpty());
    EXPECT_EQ(result.wars.contains(tag), p.kept);
    if (p.kept) {
        // Three names suffice, as the case between wars is not kept and so does not index the
        // array.
        const char *states[] = {"preparation", "inWar", "warEnded"};
        EXPECT_EQ(result.wars.value(tag).state, QLatin1String(states[p.phase]));
    }
}

// The ended cases stand 3600 s after the end: a limit of 2 h keeps the war, 30 min drops it, and
// exactly 1 h drops it too, so the age must be below the limit.
INSTANTIATE_TEST_SUITE_P(
    States, LiveKeptWarTest,
    ::testing::Values(KeptCase{"preparation", 0, 3600, std::nullopt, true},
                      KeptCase{"battle", 1, 3600, std::nullopt, true},
                      KeptCase{"endedWithoutLimit", 2, 3600, std::nullopt, false},
                      KeptCase{"endedWithinTwoHours", 2, 3600, std::chrono::milliseconds(2h), true},
                      KeptCase{"endedLongerAgoThanTheLimit", 2, 3600, std::chrono::milliseconds(30min),
                               false},
                      KeptCase{"endedExactlyAtTheLimit", 2, 3600, std::chrono::milliseconds(1h), false},
                      KeptCase{"betweenWars", 3, 3600, std::chrono::milliseconds(24h), false}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

} // namespace live_fetch_test
