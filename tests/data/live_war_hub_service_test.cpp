/*
 * Drives the hub over a real WebSocket against a running sample service, so that handshake,
 * subscriptions, framing, retries and TLS checks are proved end to end. Each test sets the
 * service's behaviour over HTTP control routes, starts a hub, then compares what the fixture's
 * callbacks recorded with what the service logged for each connection. Time is real, so the hub
 * runs on shortened timings and the tests poll instead of assuming a moment. The base address has
 * to be set before the hub is made, and the service is reset before and after each test.
 */
#include "data/live/live_war_hub.h"
#include "data/live/web_socket_hub_socket.h"

#include "core/app_config.h"
#include "core/app_info.h"
#include "core/json/json_document.h"
#include "core/json/json_read.h"
#include "core/json/json_write.h"

#include "support/await_task.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <functional>
#include <memory>
#include <optional>

namespace live_war_hub_service_test {

namespace {

const QString kHandshake = QStringLiteral(R"({"protocol":"json","version":1})");
const QString kPing = QStringLiteral(R"({"type":6})");

// The real timings divided by 20.
LiveWarHubTimings scaledTimings()
{
    // The silence limit lies between two and three keep-alive periods (1500 < 1750 < 2250), so a
    // connection outlives two quiet ticks but not a third. The last retry delay repeats once the
    // list is used up.
    LiveWarHubTimings t;
    t.keepAliveMs = 750;
    t.silenceMs = 1750;
    t.idleMs = 500;
    t.retryDelaysMs = {100, 250, 500, 1500};
    return t;
}

// Sends one request to the service's live hub control routes and gives the reply body.
QByteArray hubControl(const QByteArray &verb, const QString &route, const json::Ordered &body = {})
{
    // The nested loop below also delivers the hub's own events, so wars can arrive and the
    // connection can change before this returns.
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(testsupport::serviceUrl() + QStringLiteral("/_control/live-hub") + route));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // A stuck request then finishes with an error, so the loop cannot wait for ever.
    request.setTransferTimeout(10000);
    const QByteArray payload = body.is_null() ? QByteArray() : QByteArray::fromStdString(json::dump(body));
    QNetworkReply *reply = manager.sendCustomRequest(request, verb, payload);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray answer = reply->readAll();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200)
        << verb.constData() << " " << route.toStdString() << ": " << answer.constData();
    delete reply;
    return answer;
}

void setKnobs(const json::Ordered &knobs)
{
    hubControl("POST", QString(), knobs);
}

// One entry of the service's log. closedAt stays empty while the entry has no closing time, which
// the tests take as still open. openedAt and closedAt come from the service, so compare them with
// each other and not with attemptsAtMs, which the fixture takes from its own timer.
struct HubConnection {
    QString path;
    QString query;
    qint64 openedAt = 0;
    std::optional<qint64> closedAt;
    bool refused = false;
    QStringList received;
};

QList<HubConnection> hubLog()
{
    QList<HubConnection> out;
    const QByteArray body = hubControl("GET", QStringLiteral("/log"));
    const auto doc = json::Document::parse(body.toStdString());
    if (!doc) {
        ADD_FAILURE() << "the hub log is not JSON: " << body.constData();
        return out;
    }
    for (const json::Element &e : json::objects(json::member(doc->root(), "connections"))) {
        HubConnection c;
        c.path = json::readText(e, "path");
        c.query = json::readText(e, "query");
        c.openedAt = json::readInt(e, "openedAt");
        if (const json::Value closed = json::member(e, "closedAt"))
            c.closedAt = json::toInt(closed);
        c.refused = json::toBool(json::member(e, "refused"));
        for (const json::Element &m : json::elements(json::member(e, "received")))
            c.received.append(json::textForm(m));
        out.append(c);
    }
    return out;
}

// Gives the number of deliveries the service reports, or -1 for a reply that is not JSON, so that
// a broken reply cannot pass for a push nobody received.
int push(const json::Ordered &body)
{
    const auto doc = json::Document::parse(hubControl("POST", QStringLiteral("/push"), body).toStdString());
    return doc ? int(json::readInt(doc->root(), "delivered")) : -1;
}

using testsupport::spinFor;
using testsupport::spinUntil;


// The tags come in already quoted and separated by commas, because the text goes between the
// brackets unchanged.
QString subscribe(const QString &tags)
{
    return QStringLiteral(R"({"type":1,"target":"Subscribe","arguments":[[%1]]})").arg(tags);
}

class LiveWarHubServiceTest : public ::testing::Test {
protected:
    QStringList onWarTags;
    QList<LiveWar> wars;        // what the listener of the test received
    QList<qint64> attemptsAtMs; // the hub's connection attempts, on a monotonic clock
    QElapsedTimer elapsed;
    // Latched by makeHub: it stays true after a later drop, so a test can show that no connection
    // came up even briefly.
    bool everConnected = false;
    std::unique_ptr<LiveWarHub> hub;

    void SetUp() override
    {
        testsupport::resetService();
        AppConfig::setApiBaseUrl(testsupport::apiBaseUrl());
        AppInfo::setForTesting(QStringLiteral("2.0.2"), QStringLiteral("7"));
        // makeHub passes no timings, so the hub takes the defaults set here; they have to be in
        // place before it is built.
        LiveWarHub::setDefaultTimingsForTesting(scaledTimings());
        elapsed.start();
    }
    void TearDown() override
    {
        hub.reset();
        LiveWarHub::setDefaultTimingsForTesting(std::nullopt);
        testsupport::resetService();
    }

    // Between the cases of one test: no hub, nothing received, the service reset.
    void restart()
    {
        hub.reset();
        wars.clear();
        onWarTags.clear();
        testsupport::resetService();
    }

    // A hub over the real WebSocket that notes when it connects.
    void makeHub()
    {
        hub.reset();
        hub = std::make_unique<LiveWarHub>(
            [this](const QString &tag, const LiveWar &) { onWarTags.append(tag); },
            [this](const QUrl &address) {
                // Stamped before the socket is opened, so the gap between two stamps holds the
                // whole retry delay plus the time the attempt took to fail.
                attemptsAtMs.append(elapsed.elapsed());
                return connectWebSocket(address);
            });
        QObject::connect(&hub->connected(), &BoolNotifier::changed, [this](bool v) { everConnected |= v; });
    }

    // Gives the function that removes the listener. Dropping that function leaves the listener in
    // place, which the tests rely on to keep the hub connected.
    std::function<void()> listen(const QString &tag)
    {
        return hub->listen(tag, [this](const LiveWar &war) { wars.append(war); });
    }

    // The connections logged so far, once there are at least n of them with at least `messages`
    // messages received on the last one.
    QList<HubConnection> waitForLog(qsizetype n, qsizetype messages = 0)
    {
        // Each round asks the service again over HTTP. `messages` counts on the newest connection
        // only, so (2, 2) waits until the second connection has its handshake and its
        // subscription. n has to be at least 1, because last() needs a list that is not empty. A
        // timeout records a failure and still returns the last log read.
        QList<HubConnection> log;
        const bool ok = spinUntil([&] {
            log = hubLog();
            return log.size() >= n && log.last().received.size() >= messages;
        });
        EXPECT_TRUE(ok) << "the service saw " << log.size() << " connections";
        return log;
    }
};

TEST_F(LiveWarHubServiceTest, HandshakeAndSubscriptionsReachTheServiceVerbatim)
{
    makeHub();
    auto stopFirst = listen(QStringLiteral("#2PQ8"));
    listen(QStringLiteral("9yv8")); // still connecting: joins the handshake's subscription
    ASSERT_TRUE(spinUntil([&] { return hub->connected().value(); }));
    QList<HubConnection> log = waitForLog(1, 2);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].path, QStringLiteral("/api/hubs/live-war"));
    EXPECT_EQ(log[0].query, QStringLiteral("v=2.0.2%2B7"));
    EXPECT_EQ(log[0].received, (QStringList{kHandshake, subscribe(QStringLiteral(R"("#2PQ8","#9YV8")"))}));

    // The first two listeners stay, so the connection does too, and the third tag's subscribe and
    // unsubscribe follow as messages three and four.
    auto stopThird = listen(QStringLiteral("#lq2r"));
    stopThird();
    log = waitForLog(1, 4);
    EXPECT_EQ(log[0].received.mid(2),
              (QStringList{subscribe(QStringLiteral(R"("#LQ2R")")),
                           QStringLiteral(R"({"type":1,"target":"Unsubscribe","arguments":[["#LQ2R"]]})")}));
}

TEST_F(LiveWarHubServiceTest, APushForALowerCaseTagReachesTheListenersOfTheNormalisedTag)
{
    makeHub();
    listen(QStringLiteral("#2PQ0"));
    // The second message is the subscription; pushing before the service has it could deliver to
    // nobody.
    waitForLog(1, 2);
    ASSERT_TRUE(spinUntil([&] { return hub->connected().value(); }));

    // 2pqo is upper-cased, gets its # and has the letter O turned into the digit 0, which gives
    // #2PQ0, the tag the listener used.
    EXPECT_EQ(push({{"tag", "2pqo"}}), 1);
    ASSERT_TRUE(spinUntil([&] { return !wars.isEmpty(); }));
    EXPECT_EQ(onWarTags, QStringList{"#2PQ0"});
    EXPECT_EQ(wars[0].clan.tag, QStringLiteral("#2PQ0"));
    EXPECT_EQ(wars[0].state, QStringLiteral("inWar"));
    EXPECT_FALSE(wars[0].clan.members.isEmpty());
    EXPECT_TRUE(wars[0].endTime.has_value());
}

TEST_F(LiveWarHubServiceTest, WarsArriveWhateverTheFramingOfTheMessages)
{
    for (const char *frames : {"split", "merged", "binary", "binarySplit"}) {
        SCOPED_TRACE(frames);
        restart();
        // Set after restart, which resets the service, and before the hub connects, so the whole
        // connection uses this framing.
        setKnobs({{"frames", frames}});
        makeHub();
        listen(QStringLiteral("#2PQ8"));
        waitForLog(1, 2);
        ASSERT_TRUE(spinUntil([&] { return hub->connected().value(); }));
        // "Tropa do Trovão": the binary split cuts inside its "ã".
        EXPECT_EQ(push({{"tag", "#2PQ8"}}), 1);
        ASSERT_TRUE(spinUntil([&] { return !wars.isEmpty(); }));
        EXPECT_EQ(wars[0].clan.name, QStringLiteral("Tropa do Trovão"));
        EXPECT_EQ(hubLog().size(), 1) << "the connection stayed up";
    }
}

TEST_F(LiveWarHubServiceTest, RefusedConnectionsAreRetriedAfterGrowingDelays)
{
    setKnobs({{"refuse", true}});
    makeHub();
    listen(QStringLiteral("#2PQ8"));
    // Six attempts give the five gaps checked below, at least 100 + 250 + 500 + 1500 + 1500 = 3850
    // ms in all.
    const QList<HubConnection> log = waitForLog(6);
    ASSERT_GE(attemptsAtMs.size(), 6);
    EXPECT_FALSE(everConnected);
    for (qsizetype i = 0; i < log.size(); ++i) {
        EXPECT_TRUE(log[i].refused);
        if (i > 0) {
            EXPECT_GE(log[i].openedAt, log[i - 1].openedAt);
        }
    }
    // Scaled 2, 5, 10, 30, 30 s: each gap at least its delay.
    const QList<qint64> delays{100, 250, 500, 1500, 1500};
    for (qsizetype i = 0; i < delays.size(); ++i)
        EXPECT_GE(attemptsAtMs[i + 1] - attemptsAtMs[i], delays[i]) << "gap " << i;
    // Lower bounds alone would also hold for one long constant delay. Gap 3 (1500 ms) has to
    // exceed gap 1 (250 ms), which shows that the delays grow.
    EXPECT_GT(attemptsAtMs[4] - attemptsAtMs[3], attemptsAtMs[2] - attemptsAtMs[1]);
}

TEST_F(LiveWarHubServiceTest, ServerPingsKeepTheConnectionAndSilenceClosesIt)
{
    setKnobs({{"pingMs", 200}});
    makeHub();
    listen(QStringLiteral("#2PQ8"));
    ASSERT_TRUE(spinUntil([&] { return hub->connected().value(); }));

    // Three keep-alive ticks of the hub span more than the silence limit.
    QList<HubConnection> log = waitForLog(1, 5);
    EXPECT_EQ(log.size(), 1);
    EXPECT_FALSE(log[0].closedAt.has_value());
    EXPECT_EQ(log[0].received.mid(2, 3), (QStringList{kPing, kPing, kPing}));

    // The service falls quiet without closing, so the end has to come from the hub's own silence
    // check.
    setKnobs({{"silent", true}});
    ASSERT_TRUE(spinUntil([&] { return !hub->connected().value(); }));
    log = waitForLog(2, 2);
    ASSERT_TRUE(log[0].closedAt.has_value());
    EXPECT_LE(*log[0].closedAt, log[1].openedAt);
    EXPECT_EQ(log[1].received, (QStringList{kHandshake, subscribe(QStringLiteral(R"("#2PQ8")"))}));
}

TEST_F(LiveWarHubServiceTest, ADroppedOrClosedConnectionIsReopenedAndSubscribedAgain)
{
    for (const char *how : {"/drop", "/close"}) {
        SCOPED_TRACE(how);
        restart();
        makeHub();
        listen(QStringLiteral("#2PQ8"));
        ASSERT_TRUE(spinUntil([&] { return hub->connected().value(); }));
        waitForLog(1, 2);
        hubControl("POST", QString::fromUtf8(how));
        const QList<HubConnection> log = waitForLog(2, 2);
        EXPECT_EQ(log[1].received, (QStringList{kHandshake, subscribe(QStringLiteral(R"("#2PQ8")"))}));
        EXPECT_TRUE(spinUntil([&] { return hub->connected().value(); }));
    }
}

TEST_F(LiveWarHubServiceTest, AHandshakeErrorClosesTheConnectionAndIsRetried)
{
    setKnobs({{"handshake", "error"}});
    makeHub();
    listen(QStringLiteral("#2PQ8"));
    // A second connection proves the retry. The first one's log holds the handshake alone, because
    // no subscription follows a rejected handshake.
    const QList<HubConnection> log = waitForLog(2, 1);
    EXPECT_TRUE(log[0].closedAt.has_value());
    EXPECT_EQ(log[0].received, QStringList{kHandshake});
    EXPECT_FALSE(everConnected);
}

TEST_F(LiveWarHubServiceTest, AnUnansweredHandshakeLeavesTheChannelConnectingWithoutPings)
{
    setKnobs({{"handshake", "none"}});
    makeHub();
    listen(QStringLiteral("#2PQ8"));
    waitForLog(1, 1);
    // These 3500 ms also hold four keep-alive periods of 750 ms, so a ping sent too early would
    // show in the log.
    spinFor(2 * 1750); // twice the silence limit
    const QList<HubConnection> log = hubLog();
    ASSERT_EQ(log.size(), 1);
    EXPECT_FALSE(log[0].closedAt.has_value());
    EXPECT_EQ(log[0].received, QStringList{kHandshake});
    EXPECT_FALSE(everConnected);
}

TEST_F(LiveWarHubServiceTest, AnUntrustedCertificateIsNeverAccepted)
{
    AppConfig::setApiBaseUrl(testsupport::tlsApiBaseUrl());
    makeHub();
    EXPECT_EQ(hub->address().scheme(), QStringLiteral("wss"));
    listen(QStringLiteral("#2PQ8"));
    // Counted in the hub's factory, because an attempt that fails during the TLS handshake leaves
    // no entry in the service's log.
    ASSERT_TRUE(spinUntil([&] { return attemptsAtMs.size() >= 3; })) << "failed attempts are retried";
    EXPECT_FALSE(everConnected);
    EXPECT_TRUE(hubLog().isEmpty()) << "no upgrade reached the service";
}

} // namespace

} // namespace live_war_hub_service_test
