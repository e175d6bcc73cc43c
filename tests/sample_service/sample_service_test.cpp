/*
 * Sends real HTTP requests to the sample service and checks its basic routes, its request log, its
 * scripted scenarios and its TLS listener. The fixture resets the service before each test; a test
 * then registers scenarios, sends requests through fetch() and looks at the Reply or at the log.
 * Scenarios and log live in the service, so the order of calls matters: a scenario has to be added
 * before the request it answers, and matching requests use it up.
 */
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <nlohmann/json.hpp>

#include <functional>

namespace sample_service_test {

namespace {

// Error and status are separate results. An HTTP error such as 404 sets both, while a connection
// that breaks before any answer sets the error and leaves the status at 0.
struct Reply {
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

class SampleServiceTest : public ::testing::Test {
protected:
    // A new fixture object does not clear the service, which keeps its log and unused scenarios
    // between tests.
    void SetUp() override { testsupport::resetService(); }

    // The encoded URL goes out byte for byte, so "%2B" stays "%2B".
    Reply fetch(const QByteArray &verb, const QString &url, const QByteArray &body = QByteArray(),
                const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        QNetworkRequest request(QUrl::fromEncoded(url.toUtf8(), QUrl::StrictMode));
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        // The event loop below has no limit of its own. A transfer that stalls for 20 seconds is
        // aborted, which also emits finished() and so ends the wait.
        request.setTransferTimeout(20000);
        QNetworkReply *reply = m_manager.sendCustomRequest(request, verb, body);
        // ignoreSslErrors() has to be called while sslErrors() is being delivered, so the handler
        // is attached before the loop starts and the handshake runs.
        if (m_acceptAnyCertificate)
            QObject::connect(reply, &QNetworkReply::sslErrors, reply, [reply] { reply->ignoreSslErrors(); });
        // The reply's signals are delivered from the event loop, so finished() cannot be missed
        // between sending and connecting.
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // Everything is copied out before the reply is deleted. Without an HTTP answer the status
        // attribute is an invalid QVariant, and toInt() turns that into 0.
        Reply out{reply->error(), reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                  reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll()};
        delete reply;
        return out;
    }
    Reply get(const QString &route) { return fetch("GET", testsupport::apiBaseUrl() + route); }

    QNetworkAccessManager m_manager;
    // Read by each fetch() when it sends, so a change affects later requests. Each test gets a new
    // fixture and starts with validation on.
    bool m_acceptAnyCertificate = false;
};

// With exceptions switched off, bad input gives a discarded value that callers test with
// is_discarded(). The ordered type compares members in sequence, so two objects with the same
// members in another order are not equal.
nlohmann::ordered_json parsed(const QByteArray &body)
{
    return nlohmann::ordered_json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
}

TEST_F(SampleServiceTest, HealthAnswersStatusUp)
{
    const Reply r = get(QStringLiteral("/health"));
    EXPECT_EQ(r.error, QNetworkReply::NoError);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.contentType, "application/json");
    EXPECT_EQ(r.body, R"({"status":"UP"})");
}

TEST_F(SampleServiceTest, UnknownRoutesAnswer404WithoutBody)
{
    const Reply r = get(QStringLiteral("/no/such/route"));
    EXPECT_EQ(r.status, 404);
    EXPECT_TRUE(r.body.isEmpty());
}

TEST_F(SampleServiceTest, LogKeepsRawPathQueryHeadersAndBodyInOrder)
{
    const QString base = testsupport::serviceUrl();
    get(QStringLiteral("/players/%23ABC%2B/wars?tag=%232PQ8&q=a%2Bb%20c"));
    const Reply echo = fetch("POST", base + QStringLiteral("/api/test/echo?x=%2B1"), R"({"name":"Ação"})",
                             {{"X-App-Version", "2.0.2+1"}, {"Content-Type", "application/json"}});
    // Both sides are parsed, so spacing and the way "ç" or a quote is escaped make no difference.
    // The query must still read "%2B1", not "+1".
    EXPECT_EQ(parsed(echo.body),
              parsed(R"({"method":"POST","query":"x=%2B1","body":"{\"name\":\"Ação\"}"})"));

    const QList<testsupport::LoggedRequest> log = testsupport::requestLog();
    // The scenario-free GET and the echo POST make two entries; the check must stop the test
    // because both are indexed below.
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].method, QStringLiteral("GET"));
    EXPECT_EQ(log[0].path, QStringLiteral("/api/players/%23ABC%2B/wars"));
    EXPECT_EQ(log[0].query, QStringLiteral("tag=%232PQ8&q=a%2Bb%20c"));
    EXPECT_TRUE(log[0].body.isEmpty());
    EXPECT_EQ(log[1].method, QStringLiteral("POST"));
    EXPECT_EQ(log[1].path, QStringLiteral("/api/test/echo"));
    // Header names do not depend on case in HTTP; the log is asked for them in lower case, though
    // "X-App-Version" was sent.
    EXPECT_EQ(log[1].headers.value(QStringLiteral("x-app-version")), QStringLiteral("2.0.2+1"));
    EXPECT_EQ(log[1].headers.value(QStringLiteral("content-type")), QStringLiteral("application/json"));
    EXPECT_EQ(log[1].body, QStringLiteral(R"({"name":"Ação"})"));
    // Reading the log is a control request and is not logged itself.
    EXPECT_EQ(testsupport::requestLog().size(), 2);
}

TEST_F(SampleServiceTest, ScriptedRepliesCarryTheirStatusAndBody)
{
    // The effects are a scenario without its path, which the loop adds. The check receives the
    // reply after the status has been compared.
    struct Case {
        const char *name;
        nlohmann::ordered_json effects;
        int status;
        std::function<void(const Reply &)> check;
    };
    // The returned lambda holds its own copy of the expected text, because it runs long after this
    // call has ended.
    const auto exactly = [](QByteArray body) { return [body](const Reply &r) { EXPECT_EQ(r.body, body); }; };
    const Case cases[] = {
        {"message and reason",
         {{"status", 503}, {"message", "upstream down"}, {"reason", "upstreamUnavailable"}},
         503,
         exactly(R"({"message":"upstream down","reason":"upstreamUnavailable"})")},
        {"only a reason", {{"status", 409}, {"reason", "locked"}}, 409, exactly(R"({"reason":"locked"})")},
        {"only a status", {{"status", 404}}, 404, exactly("")},
        {"blank body",
         {{"body", "blank"}},
         200,
         [](const Reply &r) {
             // Blank means whitespace, not an empty body: there are bytes, but nothing is left
             // after trimming.
             EXPECT_FALSE(r.body.isEmpty());
             EXPECT_TRUE(r.body.trimmed().isEmpty());
         }},
        {"non-JSON body",
         {{"status", 502}, {"body", "nonjson"}},
         502,
         [](const Reply &r) {
             EXPECT_TRUE(r.contentType.startsWith("text/plain")) << r.contentType.constData();
             EXPECT_FALSE(r.body.trimmed().isEmpty());
             EXPECT_TRUE(parsed(r.body).is_discarded());
         }},
        {"invalid UTF-8",
         {{"body", "invalidUtf8"}},
         200,
         [](const Reply &r) {
             EXPECT_FALSE(r.body.isEmpty());
             // fromUtf8() puts a replacement character where a sequence is invalid, so encoding
             // the text again gives other bytes.
             EXPECT_NE(QString::fromUtf8(r.body).toUtf8(), r.body);
         }},
        {"sized body",
         {{"body", "size"}, {"size", 65537}},
         200,
         [](const Reply &r) {
             // The size counts the whole body, not a value inside it: 65537 bytes, one more than
             // 64 KiB, that still parse as an object with a single member.
             EXPECT_EQ(r.body.size(), 65537);
             const auto doc = parsed(r.body);
             // Inside a lambda ASSERT_ returns from the lambda alone, so the remaining cases still
             // run.
             ASSERT_TRUE(doc.is_object());
             EXPECT_EQ(doc.size(), 1u);
         }},
        {"raw body",
         {{"status", 201}, {"body", "raw"}, {"rawBody", "<html>x</html>"}},
         201,
         exactly("<html>x</html>")},
    };
    for (const Case &c : cases) {
        // The checks are shared lambdas, so a failure in one would not otherwise say which case it
        // belongs to.
        SCOPED_TRACE(c.name);
        nlohmann::ordered_json scenario = c.effects;
        scenario["path"] = "/api/health";
        testsupport::addScenario(scenario);
        const Reply r = get(QStringLiteral("/health"));
        EXPECT_EQ(r.status, c.status);
        c.check(r);
    }
    // Every scenario was used up by its one request.
    EXPECT_EQ(get(QStringLiteral("/health")).body, R"({"status":"UP"})");
}

TEST_F(SampleServiceTest, DroppedConnectionIsANetworkErrorWithoutStatus)
{
    testsupport::addScenario({{"path", "/api/test/echo"}, {"drop", true}});
    const Reply dropped = get(QStringLiteral("/test/echo"));
    EXPECT_NE(dropped.error, QNetworkReply::NoError);
    // Qt numbers connection errors below 100 and proxy errors from 101, so this bound excludes
    // proxy, content and server errors.
    EXPECT_LT(dropped.error, QNetworkReply::ProxyConnectionRefusedError); // a connection-level error
    EXPECT_EQ(dropped.status, 0);
    EXPECT_EQ(get(QStringLiteral("/test/echo")).status, 200);
}

TEST_F(SampleServiceTest, DelayAloneStillRunsTheRoute)
{
    // The two scenarios are used in the order they were added. The first only waits and lets the
    // route give its usual body; the second waits and then answers 504 itself.
    testsupport::addScenario({{"path", "/api/health"}, {"delayMs", 200}});
    testsupport::addScenario({{"path", "/api/health"}, {"delayMs", 200}, {"status", 504}});
    EXPECT_EQ(get(QStringLiteral("/health")).body, R"({"status":"UP"})");
    EXPECT_EQ(get(QStringLiteral("/health")).status, 504);
}

TEST_F(SampleServiceTest, ScenariosMatchMethodPrefixAndCountInOrder)
{
    // For each request the first scenario that matches and has uses left wins. The POST passes
    // over this one and takes the 418; two GETs then use up its count of 2, and the last GET finds
    // nothing left and reaches the route.
    testsupport::addScenario({{"method", "GET"}, {"path", "/api/test/*"}, {"count", 2}, {"status", 500}});
    testsupport::addScenario({{"path", "/api/test/echo"}, {"status", 418}});
    const QString echo = testsupport::apiBaseUrl() + QStringLiteral("/test/echo");

    EXPECT_EQ(fetch("POST", echo).status, 418); // another method skips the first scenario
    EXPECT_EQ(fetch("GET", echo).status, 500);
    EXPECT_EQ(get(QStringLiteral("/health")).status, 200); // outside the prefix
    // Matching ignores the query, so this counts as the second and last use of the GET scenario.
    EXPECT_EQ(fetch("GET", echo + QStringLiteral("?a=1")).status, 500);
    EXPECT_EQ(fetch("GET", echo).status, 200);
}

TEST_F(SampleServiceTest, ResetClearsLogAndScenarios)
{
    // Left unused on purpose of the check: the request that follows goes to another path, so the
    // reset has both a pending scenario and a log entry to clear.
    testsupport::addScenario({{"path", "/api/health"}, {"status", 500}});
    get(QStringLiteral("/test/echo"));
    testsupport::resetService();
    EXPECT_TRUE(testsupport::requestLog().isEmpty());
    EXPECT_EQ(get(QStringLiteral("/health")).status, 200);
}

TEST_F(SampleServiceTest, MalformedScenariosAreRejected)
{
    const QString route = testsupport::serviceUrl() + QStringLiteral("/_control/scenario");
    // In turn: text that is not JSON, a scenario without a path, a size of 3, and a count given as
    // text.
    for (const char *body :
         {"not json", R"({"status":500})", R"({"path":"/api/health","body":"size","size":3})",
          R"({"path":"/api/health","count":"two"})"}) {
        EXPECT_EQ(fetch("POST", route, body).status, 400) << body;
    }
    // Two of the refused bodies name this path; had either been stored in part, it could change
    // this answer.
    EXPECT_EQ(get(QStringLiteral("/health")).status, 200);
}

TEST_F(SampleServiceTest, TlsListenerIsRefusedByAValidatingClient)
{
    const Reply r = fetch("GET", testsupport::tlsApiBaseUrl() + QStringLiteral("/health"));
    // The handshake fails before any HTTP is exchanged, so there is no body either.
    EXPECT_EQ(r.error, QNetworkReply::SslHandshakeFailedError);
    EXPECT_TRUE(r.body.isEmpty());

    // The refusal is the certificate's: past it, the listener serves the same routes.
    m_acceptAnyCertificate = true;
    const Reply accepted = fetch("GET", testsupport::tlsApiBaseUrl() + QStringLiteral("/health"));
    EXPECT_EQ(accepted.error, QNetworkReply::NoError);
    EXPECT_EQ(accepted.body, R"({"status":"UP"})");
}

} // namespace

} // namespace sample_service_test
