/*
 * Exercises ApiClient over local HTTP connections and checks the documents, errors and headers
 * that come out. The usual path is to queue a scenario on the sample service, run one verb to its
 * end with await or failure, then inspect the decoded document or the ApiException. Where the
 * service is not used, GzipReplyServer answers with compressed bodies, or the base URL points at a
 * closed port. Base URL, app version, language and the worker-decode counter are shared by the
 * whole process, so the fixture resets the first three and tests compare the counter by
 * difference. A scenario must be queued before the call it is meant for.
 */
#include "core/app_config.h"
#include "core/app_info.h"
#include "core/gzip_inflate.h"
#include "core/json/json_read.h"
#include "core/l10n.h"
#include "data/api_client.h"
#include "data/api_exception.h"
#include "support/await_task.h"
#include "support/sample_service.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace api_client_test {

using namespace std::chrono_literals;

namespace {

// Path relative to the API base URL. The service sees it as /api/test/echo, which is the form that
// scenarios and request counts have to use.
const QString kEcho = QStringLiteral("/test/echo");

// Gives each test a fresh service state, known global settings and its own client. A test may
// change the base URL, version or language freely, because SetUp sets all three again before the
// next one.
class ApiClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Scenarios and request counts must not carry over: some tests check exact totals, such as
        // three log entries or two requests to one path.
        testsupport::resetService();
        AppConfig::setApiBaseUrl(testsupport::apiBaseUrl());
        AppInfo::setForTesting(QString(), QString());
        // The expected texts are Portuguese unless a test switches the language itself.
        L10n::setLang(QStringLiteral("pt"));
    }
    void TearDown() override
    {
        // Version and language outlive the fixture, so they are put back for other tests in the
        // same process.
        AppInfo::setForTesting(QString(), QString());
        L10n::setLang(QStringLiteral("pt"));
    }

    // Queues a scenario for the echo path, for successful replies as well as failures. The
    // parameter is taken by value because the path is written into it, which leaves a caller's
    // const table row untouched. A test that makes several calls on one scenario passes a count to
    // match.
    static void failNext(json::Ordered scenario)
    {
        scenario["path"] = "/api/test/echo";
        testsupport::addScenario(scenario);
    }

    // Runs a call to its end; the exception it failed with, if any.
    static std::optional<ApiException> failure(std::function<QCoro::Task<json::Document>()> call)
    {
        // The call is created inside the try block, so an ApiException thrown while starting the
        // request is caught as well as one thrown while awaiting it. Other exception types pass
        // through and fail the test. A call that succeeds has its document dropped and yields an
        // empty optional.
        try {
            testsupport::await(call());
        } catch (const ApiException &e) {
            return e;
        }
        return std::nullopt;
    }

    // The fixture is constructed before SetUp runs, and several tests change the base URL
    // afterwards while using this same object. The client therefore has to look the URL up per
    // request, not keep the one it was built under.
    ApiClient client;
};

QString compactText(const json::Document &doc)
{
    return QString::fromStdString(doc.compact());
}

} // namespace

// Shows how the error text is chosen. A message from the body is used as it stands, except that
// 503 with the upstreamUnavailable reason gets a fixed localized text; the same body under 502
// keeps its own message. Without a usable message the text depends on the status: 404 has its own
// sentence, while 500 and 409 get the general one with the number in it. The reason is passed on
// in each case where the body has one.
TEST_F(ApiClientTest, ErrorRepliesCarryMessageStatusAndReason)
{
    struct Case {
        const char *name;
        json::Ordered scenario;
        QString message;
        // Empty means the body gave no reason, which the comparison below keeps apart from a
        // reason with empty text.
        std::optional<QString> reason;
    };
    const Case cases[] = {
        {"404 with a message",
         {{"status", 404}, {"message", "Clã inexistente"}},
         QStringLiteral("Clã inexistente"),
         std::nullopt},
        {"404 without a body", {{"status", 404}}, QStringLiteral("Registro não encontrado."), std::nullopt},
        {"503 upstream unavailable",
         {{"status", 503}, {"message", "upstream down"}, {"reason", "upstreamUnavailable"}},
         QStringLiteral("O Tarvok of Clans não está respondendo agora. Tente de novo em instantes."),
         QStringLiteral("upstreamUnavailable")},
        {"502 with the same body",
         {{"status", 502}, {"message", "upstream down"}, {"reason", "upstreamUnavailable"}},
         QStringLiteral("upstream down"),
         QStringLiteral("upstreamUnavailable")},
        {"500 with a page that is not JSON",
         {{"status", 500}, {"body", "nonjson"}},
         QStringLiteral("Erro na comunicação (500)."),
         std::nullopt},
        {"409 with only a reason",
         {{"status", 409}, {"reason", "locked"}},
         QStringLiteral("Erro na comunicação (409)."),
         QStringLiteral("locked")},
    };
    for (const auto &c : cases) {
        failNext(c.scenario);
        const auto e = failure([&] { return client.get(kEcho); });
        ASSERT_TRUE(e) << c.name;
        EXPECT_EQ(e->message(), c.message) << c.name;
        // The row is const, so this lookup cannot add a missing key; every row has to set its
        // status.
        EXPECT_EQ(e->statusCode(), c.scenario["status"].get<int>()) << c.name;
        EXPECT_EQ(e->reason(), c.reason) << c.name;
        EXPECT_FALSE(e->network()) << c.name;
        // what() must hold the same message as UTF-8 bytes, accents included.
        EXPECT_STREQ(e->what(), c.message.toUtf8().constData()) << c.name;
    }
}

// Checks the texts used when the body brings no message. They vary by verb as well as by status: a
// 404 on put speaks of a war record or player, while a 404 on getSlow speaks only of a record.
TEST_F(ApiClientTest, EachVerbHasItsOwnTextsInEveryLanguage)
{
    struct Case {
        const char *lang;
        std::function<QCoro::Task<json::Document>(ApiClient &)> call;
        int status;
        QString message;
    };
    const Case cases[] = {
        {"pt", [](ApiClient &c) { return c.post(kEcho); }, 500,
         QStringLiteral("Erro ao processar requisição (500).")},
        {"en", [](ApiClient &c) { return c.post(kEcho); }, 500,
         QStringLiteral("Error processing request (500).")},
        {"es", [](ApiClient &c) { return c.put(kEcho, json::Ordered::object()); }, 400,
         QStringLiteral("Error al guardar los datos (400).")},
        {"pt", [](ApiClient &c) { return c.put(kEcho, json::Ordered::object()); }, 404,
         QStringLiteral("Registro de guerra ou jogador não encontrado.")},
        {"en", [](ApiClient &c) { return c.getSlow(kEcho); }, 404, QStringLiteral("Record not found.")},
        {"es", [](ApiClient &c) { return c.get(kEcho); }, 502,
         QStringLiteral("Error de comunicación (502).")},
    };
    for (const auto &c : cases) {
        // Set before the call, because the message is built in the language current when the
        // request fails.
        L10n::setLang(QString::fromLatin1(c.lang));
        failNext({{"status", c.status}});
        const auto e = failure([&] { return c.call(client); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->message(), c.message);
        EXPECT_EQ(e->statusCode(), c.status);
    }
}

// Covers 200-style replies whose body is blank, not JSON, undecodable or deeply nested. A blank
// body means null for the reading verbs and {"ok":true} for the writing ones, so callers of post
// and put get an object either way.
TEST_F(ApiClientTest, SuccessfulBodiesDecodeByVerb)
{
    // The count of 4 covers exactly the four calls below, one per verb.
    failNext({{"body", "blank"}, {"count", 4}});
    EXPECT_TRUE(testsupport::await(client.get(kEcho)).isNull());
    EXPECT_TRUE(testsupport::await(client.getSlow(kEcho)).isNull());
    EXPECT_EQ(compactText(testsupport::await(client.post(kEcho))), QStringLiteral(R"({"ok":true})"));
    EXPECT_EQ(compactText(testsupport::await(client.put(kEcho, json::Ordered::object()))),
              QStringLiteral(R"({"ok":true})"));

    // On success, a body that is not JSON is no error: its trimmed text comes back as the single
    // member "status" of an object. The error table above shows the other side, where such a body
    // under 500 is ignored in favour of the general text.
    failNext({{"body", "nonjson"}});
    const json::Document page = testsupport::await(client.get(kEcho));
    const auto status = json::member(page.root(), "status");
    ASSERT_TRUE(json::isString(status));
    EXPECT_FALSE(json::toText(status).isEmpty());
    EXPECT_EQ(json::toText(status), json::toText(status).trimmed());
    EXPECT_EQ(page.root().get_object().size(), 1u);

    // Bodies that cannot be decoded give the unexpected-reply text, never an internal name.
    for (const json::Ordered &body : {json::Ordered{{"body", "invalidUtf8"}},
                                      json::Ordered{{"body", "deep"}, {"depth", ApiClient::kMaxNesting + 1}}}) {
        SCOPED_TRACE(body.dump());
        failNext(body);
        const auto e = failure([&] { return client.get(kEcho); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->message(), QStringLiteral("Resposta inesperada do servidor."));
        EXPECT_FALSE(e->network());
        // A reply did arrive, yet the exception has neither the network flag nor a status, so
        // callers must not take a missing status as proof of a connection problem.
        EXPECT_FALSE(e->statusCode());
    }
    // Nesting up to the limit is read.
    failNext({{"body", "deep"}, {"depth", ApiClient::kMaxNesting}});
    const json::Document deep = testsupport::await(client.get(kEcho));
    EXPECT_TRUE(deep.root().is_array());
}

// Replies a transport broke come back as the client's network failures, never as data.
TEST_F(ApiClientTest, BrokenTransportsAreNetworkFailures)
{
    struct Case {
        const char *transport;
        QString message; // empty: the unexpected-error row with the library's description
    };
    const Case cases[] = {
        {"reset", QStringLiteral("Não foi possível conectar ao servidor. Verifique se a API está ativa.")},
        {"redirectLoop", QString()},
        {"badGzip", QStringLiteral("Falha na requisição de rede.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.transport);
        // The count of 100 below outlasts one call, so without this reset the previous row's
        // transport could still answer the next row's requests.
        testsupport::resetService();
        testsupport::addScenario({{"path", "/api/health"}, {"transport", c.transport}, {"count", 100}});
        const auto e = failure([&] { return client.get(QStringLiteral("/health")); });
        ASSERT_TRUE(e);
        EXPECT_TRUE(e->network());
        EXPECT_FALSE(e->statusCode());
        if (c.message.isEmpty())
            EXPECT_TRUE(e->message().startsWith(QStringLiteral("Erro inesperado: "))) << e->message().toStdString();
        else
            EXPECT_EQ(e->message().toStdString(), c.message.toStdString());
    }
    // A redirect loop stops after a handful of requests (the library's default follows 50); the
    // library may send a request once more on a fresh connection.
    testsupport::resetService();
    testsupport::addScenario({{"path", "/api/health"}, {"transport", "redirectLoop"}, {"count", 100}});
    EXPECT_TRUE(failure([&] { return client.get(QStringLiteral("/health")); }));
    const int requests = testsupport::requestsTo(QStringLiteral("/api/health"));
    // The first request plus each allowed redirect makes kMaxRedirects + 1. With a limit of 5, for
    // example, that is 6 requests, or up to 12 if the library sends the whole chain again.
    EXPECT_GT(requests, ApiClient::kMaxRedirects);
    EXPECT_LE(requests, 2 * (ApiClient::kMaxRedirects + 1));
}

// A body over the cap is stopped while it arrives; one at the cap is read.
TEST_F(ApiClientTest, RepliesOverTheCapFailAsTooLarge)
{
    failNext({{"body", "size"}, {"size", ApiClient::kMaxReplyBytes + 1}});
    const auto e = failure([&] { return client.get(kEcho); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->message(), QStringLiteral("Resposta do servidor grande demais."));
    EXPECT_FALSE(e->network());
    failNext({{"body", "size"}, {"size", ApiClient::kMaxReplyBytes}});
    const json::Document atCap = testsupport::await(client.get(kEcho));
    // The wrapper {"pad":""} takes 10 bytes, so a body of exactly the cap holds a text 10 shorter
    // than the cap.
    EXPECT_EQ(qint64(json::readText(atCap.root(), "pad").size()), ApiClient::kMaxReplyBytes - 10);
}

// Messages of error bodies are cut at a character boundary.
TEST(ApiClientMessages, LongMessagesAreCutAtACharacterBoundary)
{
    const QString emoji = QStringLiteral("\U0001F600");
    struct Case {
        QString message;
        QString expected;
    };
    // The limit is 200 UTF-16 units, and the ellipsis comes on top of it. 200 letters pass
    // unchanged, and 201 become 200 plus the ellipsis. In the last two rows a cut at 200 would
    // fall inside a surrogate pair or between a letter and its accent, so the cut moves back to
    // 199.
    const QString a200(200, u'A');
    const Case cases[] = {
        {a200, a200},
        {a200 + QStringLiteral("B"), a200 + QChar(0x2026)},
        // An emoji straddling the 200th unit is left out whole.
        {QString(199, u'A') + emoji + QStringLiteral("tail"), QString(199, u'A') + QChar(0x2026)},
        // A letter with its combining accent stays together.
        {QString(199, u'A') + QStringLiteral("e\u0301xyz"), QString(199, u'A') + QChar(0x2026)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ApiClient::shortMessage(c.message).toStdString(), c.expected.toStdString());
}

// Pins the size at which decoding leaves the calling thread: 65536 bytes are still decoded inline,
// 65537 go to a worker.
TEST_F(ApiClientTest, LargeRepliesDecodeOnAWorkerWithTheSameResult)
{
    failNext({{"body", "size"}, {"size", 65536}});
    // The counter is static and earlier tests may have raised it, so only the difference counts.
    const int before = ApiClient::workerDecodes();
    const json::Document inlineDoc = testsupport::await(client.get(kEcho));
    EXPECT_EQ(ApiClient::workerDecodes(), before);
    EXPECT_EQ(inlineDoc.compact().size(), 65536u);

    failNext({{"body", "size"}, {"size", 65537}});
    const json::Document workerDoc = testsupport::await(client.get(kEcho));
    EXPECT_EQ(ApiClient::workerDecodes(), before + 1);
    EXPECT_EQ(workerDoc.compact().size(), 65537u);
    // Same shape: one padding member, one character longer.
    const QString a = json::readText(inlineDoc.root(), "pad");
    const QString b = json::readText(workerDoc.root(), "pad");
    EXPECT_EQ(a.size() + 1, b.size());
}

// A compact JSON array of `count` distinct texts.
std::string distinctValues(int count)
{
    // Builds the text without spaces, so a compact dump of the parsed document must equal it byte
    // for byte. A count of 0 gives [].
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
        if (i)
            out += ',';
        // Since 1000003 is prime, the values do not repeat for counts up to 1000003. They also
        // jump about: index 1 gives v7919, and index 127 gives 1005713 - 1000003, so v5710. The
        // 64-bit product matters once the index passes 271181, where 32 bits would overflow.
        out += "\"v" + std::to_string(std::int64_t(i) * 7919 % 1000003) + '"';
    }
    return out + ']';
}

// A body of a megabyte and more is taken from the reply a slice per event: every byte arrives, once
// and in its place. Distinct values make a lost, repeated or misplaced slice change the text.
TEST_F(ApiClientTest, LargeBodiesArriveWholeAndInOrder)
{
    const std::string body = distinctValues(120000);
    ASSERT_GT(body.size(), 1000u * 1000);
    failNext({{"body", "raw"}, {"rawBody", body}});
    const json::Document doc = testsupport::await(client.get(kEcho));
    // Compared as a plain condition so that a failure prints two sizes and not two texts of over a
    // megabyte.
    EXPECT_TRUE(doc.compact() == body) << "got " << doc.compact().size() << " bytes of " << body.size();
}

// A local server that answers every request with one gzip-compressed reply, and keeps the last
// request's head.
class GzipReplyServer {
public:
    GzipReplyServer(int status, const QByteArray &plain)
    {
        // Compressed once here; each request is then answered from the same bytes.
        m_body = gzip::compress(plain);
        // Port 0 lets the system pick a free port, which apiBase reads back. The server has no
        // thread of its own, so it answers only while the test runs the event loop, as it does
        // when awaiting a call.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this, status] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // The head may arrive in several pieces, so input is gathered until the blank line
                // that ends it. One buffer serves all connections, which means requests must come
                // one at a time. Only the head is awaited, which suits the GET calls made here.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, status] {
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n"))
                        return;
                    // Lower-cased because header names ignore case; text searched for in lastHead
                    // must be lower case too.
                    m_lastHead = m_request.left(m_request.indexOf("\r\n\r\n")).toLower();
                    m_request.clear();
                    socket->write("HTTP/1.1 " + QByteArray::number(status) +
                                  " X\r\nContent-Type: application/json\r\nContent-Encoding: gzip\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString apiBase() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(m_server.serverPort()); }
    QByteArray lastHead() const { return m_lastHead; }
    qsizetype compressedSize() const { return m_body.size(); }

private:
    QTcpServer m_server;
    QByteArray m_body;
    QByteArray m_request;
    QByteArray m_lastHead;
};

// The client asks for gzip and inflates the body itself, off the loop: the same document as the
// plain body, the cap applied to the inflated size, and error texts read from compressed bodies.
TEST_F(ApiClientTest, GzipRepliesInflateToTheSameResultWithinTheCap)
{
    const std::string plain = distinctValues(120000);
    {
        // Each block has its own server, which closes at the end of the block, so the base URL
        // must be set again before the next call.
        GzipReplyServer server(200, QByteArray::fromStdString(plain));
        AppConfig::setApiBaseUrl(server.apiBase());
        const int before = ApiClient::workerDecodes();
        const json::Document doc = testsupport::await(client.get(kEcho));
        EXPECT_TRUE(doc.compact() == plain) << "got " << doc.compact().size() << " bytes of " << plain.size();
        // Inflating and decoding together count as one worker decode.
        EXPECT_EQ(ApiClient::workerDecodes(), before + 1);
        EXPECT_TRUE(server.lastHead().contains("\r\naccept-encoding: gzip")) << server.lastHead().toStdString();
    }
    {
        // A few kilobytes that inflate past the cap.
        const QByteArray bomb = "{\"pad\":\"" + QByteArray(ApiClient::kMaxReplyBytes, 'x') + "\"}";
        GzipReplyServer server(200, bomb);
        ASSERT_LT(server.compressedSize(), 100 * 1024);
        AppConfig::setApiBaseUrl(server.apiBase());
        const auto e = failure([&] { return client.get(kEcho); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->message(), QStringLiteral("Resposta do servidor grande demais."));
        EXPECT_FALSE(e->network());
    }
    {
        GzipReplyServer server(500, R"({"message":"Falhou no servidor","reason":"boom"})");
        AppConfig::setApiBaseUrl(server.apiBase());
        const auto e = failure([&] { return client.get(kEcho); });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->message(), QStringLiteral("Falhou no servidor"));
        EXPECT_EQ(e->statusCode(), 500);
        EXPECT_EQ(e->reason(), QStringLiteral("boom"));
    }
}

// Covers a refused connection, a connection dropped by the service and a rejected certificate. In
// all three no HTTP status was obtained, so the exception carries the network flag and an empty
// status.
TEST_F(ApiClientTest, TransportFailuresAreNetworkErrorsWithoutStatus)
{
    AppConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:%1/api").arg(testsupport::unusedLocalPort()));
    auto refused = failure([&] { return client.get(kEcho); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->message(),
              QStringLiteral("Não foi possível conectar ao servidor. Verifique se a API está ativa."));
    EXPECT_TRUE(refused->network());
    EXPECT_FALSE(refused->statusCode());
    EXPECT_FALSE(refused->reason());

    AppConfig::setApiBaseUrl(testsupport::apiBaseUrl());
    failNext({{"drop", true}});
    auto dropped = failure([&] { return client.get(kEcho); });
    ASSERT_TRUE(dropped);
    EXPECT_TRUE(dropped->network());
    EXPECT_FALSE(dropped->statusCode());

    // A self-signed certificate is refused: TLS is never weakened.
    AppConfig::setApiBaseUrl(testsupport::tlsApiBaseUrl());
    auto tls = failure([&] { return client.get(QStringLiteral("/health")); });
    ASSERT_TRUE(tls);
    EXPECT_TRUE(tls->message().startsWith(QStringLiteral("Erro inesperado: ")))
        << tls->message().toStdString();
    EXPECT_TRUE(tls->network());
    EXPECT_FALSE(tls->statusCode());
}

TEST_F(ApiClientTest, EachVerbEnforcesItsOwnTimeOut)
{
    // Scaled limits: the short verbs give up before the reply, the slow ones wait for it.
    ApiClient scaled(ApiClient::Timeouts{300ms, 5000ms, 5000ms, 300ms});
    const QString timeoutText = QStringLiteral("O servidor demorou para responder. Tente de novo.");
    failNext({{"delayMs", 1500}, {"count", 4}});

    auto get = failure([&] { return scaled.get(kEcho); });
    ASSERT_TRUE(get);
    EXPECT_EQ(get->message(), timeoutText);
    EXPECT_TRUE(get->network());
    auto put = failure([&] { return scaled.put(kEcho, {{"army", "lalo"}}); });
    ASSERT_TRUE(put);
    EXPECT_EQ(put->message(), timeoutText);

    EXPECT_FALSE(testsupport::await(scaled.getSlow(kEcho)).isNull());
    EXPECT_FALSE(testsupport::await(scaled.post(kEcho, json::Ordered{{"a", 1}})).isNull());
}

// Destroying a client must end its pending calls with a network failure, not leave their
// coroutines suspended for good.
TEST_F(ApiClientTest, RequestsUnderWayFailWhenTheClientGoes)
{
    failNext({{"delayMs", 3000}, {"count", 2}});
    // Held by pointer so that the test can destroy it while requests are pending.
    auto doomed = std::make_unique<ApiClient>();
    std::vector<std::optional<ApiException>> failures;
    int ended = 0;
    // The coroutine reaches failures and ended through this lambda's captures, so the lambda has
    // to outlive both calls; a temporary one would leave them dangling. A call that succeeds
    // records an empty optional, which the final loop rejects. ended rises last, so the result is
    // already stored when the test sees the count.
    auto watch = [&](QCoro::Task<json::Document> call) -> QCoro::Task<void> {
        try {
            co_await std::move(call);
            failures.emplace_back();
        } catch (const ApiException &e) {
            failures.emplace_back(e);
        }
        ++ended;
    };
    auto get = watch(doomed->get(kEcho));
    auto post = watch(doomed->post(kEcho, json::Ordered{{"a", 1}}));
    // Waits until both requests have reached the service, so that the client is destroyed with
    // them truly under way. The 3000 ms delay keeps the replies from arriving first.
    ASSERT_TRUE(testsupport::spinUntil(
        [] { return testsupport::requestsTo(QStringLiteral("/api/test/echo")) == 2; }));
    doomed.reset();

    ASSERT_TRUE(testsupport::spinUntil([&] { return ended == 2; }));
    for (const auto &failure : failures) {
        ASSERT_TRUE(failure);
        EXPECT_TRUE(failure->network());
        EXPECT_FALSE(failure->statusCode());
    }
}

// Sends one request before the version is set and two after it, then reads all three from the
// service's log in order.
TEST_F(ApiClientTest, RequestsCarryVersionHeadersOnlyOnceTheVersionIsKnown)
{
    testsupport::await(client.get(kEcho, {{QStringLiteral("tag"), QStringLiteral("#2PQ8")},
                                          {QStringLiteral("q"), QStringLiteral("a+b c")}}));
    AppInfo::setForTesting(QStringLiteral("2.0.2"), QStringLiteral("2000200"));
    testsupport::await(client.post(kEcho, json::Ordered{{"name", "Ação"}, {"n", 3.0}}));
    testsupport::await(client.get(kEcho));

    const auto log = testsupport::requestLog();
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0].method, QStringLiteral("GET"));
    EXPECT_EQ(log[0].path, QStringLiteral("/api/test/echo"));
    // Parameters keep their order and reserved characters are escaped: a bare # would start a
    // fragment, and a bare + may be read as a space.
    EXPECT_EQ(log[0].query, QStringLiteral("tag=%232PQ8&q=a%2Bb%20c"));
    EXPECT_FALSE(log[0].headers.contains(QStringLiteral("x-app-version")));
    EXPECT_FALSE(log[0].headers.contains(QStringLiteral("x-app-platform")));
    // A get sends no body, so it declares no content type.
    EXPECT_FALSE(log[0].headers.contains(QStringLiteral("content-type")));

    EXPECT_EQ(log[1].method, QStringLiteral("POST"));
    // Version and build number are joined by a plus sign.
    EXPECT_EQ(log[1].headers.value(QStringLiteral("x-app-version")), QStringLiteral("2.0.2+2000200"));
    EXPECT_EQ(log[1].headers.value(QStringLiteral("x-app-platform")), AppInfo::platform());
    EXPECT_EQ(log[1].headers.value(QStringLiteral("accept")), QStringLiteral("*/*"));
    EXPECT_EQ(log[1].headers.value(QStringLiteral("content-type")), QStringLiteral("application/json"));
    // The body keeps the member order, leaves accented letters unescaped and writes 3.0 with its
    // decimal part.
    EXPECT_EQ(log[1].body, QStringLiteral(R"({"name":"Ação","n":3.0})"));
    EXPECT_EQ(log[2].headers.value(QStringLiteral("x-app-version")), QStringLiteral("2.0.2+2000200"));
}

} // namespace api_client_test
