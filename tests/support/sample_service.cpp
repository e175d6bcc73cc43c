/*
 * Turns asynchronous Qt network requests into plain calls by running a local event loop until the
 * reply finishes, so a QCoreApplication must exist. Each request looks the service's address up in
 * the state file again. control() carries the reset, scenario and log requests and fails the
 * running test on anything but a 200, while sendToApi hands back whatever status came. requestLog
 * turns the log's JSON into records, which requestsTo counts.
 */
#include "support/sample_service.h"

#include "core/json/json_document.h"
#include "core/json/json_read.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>

namespace testsupport {

namespace {

constexpr int kControlTimeoutMs = 10000;

// The value of "key=" in the fixture's state file.
QString stateValue(const char *key)
{
    const QByteArray path = qgetenv("VELLORAN_SAMPLE_SERVICE_STATE");
    if (path.isEmpty()) {
        ADD_FAILURE() << "VELLORAN_SAMPLE_SERVICE_STATE is not set: run this test through ctest";
        return QString();
    }
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ADD_FAILURE() << "sample service state file missing: " << path.constData()
                      << " (is the test's service_start fixture running?)";
        return QString();
    }
    // The "=" belongs to the prefix so that one key cannot match a longer one: "http=" does not
    // match a line that starts with "https=". The first matching line wins.
    const QByteArray prefix = QByteArray(key) + '=';
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith(prefix))
            return QString::fromUtf8(line.mid(prefix.size()));
    }
    ADD_FAILURE() << "no " << key << " in the sample service state file " << path.constData();
    return QString();
}

// Sends one control request and gives the body of its 200 reply; empty and a failure otherwise.
QByteArray control(const QByteArray &verb, const QString &route, const QByteArray &body = QByteArray())
{
    const QString base = serviceUrl();
    if (base.isEmpty())
        return QByteArray();
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(base + route));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    // Without a limit, a service that accepts the request and never answers would keep loop.exec()
    // from returning; the timeout aborts the reply, which also emits finished.
    request.setTransferTimeout(kControlTimeoutMs);
    QNetworkReply *reply = manager.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray answer = reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The status is 0 when no HTTP answer came. Qt reports 4xx and 5xx as errors itself; the
    // comparison also catches other successes, such as 204.
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        ADD_FAILURE() << "sample service " << verb.constData() << ' ' << route.toStdString() << " failed ("
                      << status << ", " << reply->errorString().toStdString() << "): " << answer.constData();
    }
    delete reply;
    return answer;
}

} // namespace

QString serviceUrl()
{
    return stateValue("http");
}

QString apiBaseUrl()
{
    const QString base = serviceUrl();
    // An empty base stays empty, so a missing address does not turn into a bare "/api".
    return base.isEmpty() ? base : base + QStringLiteral("/api");
}

QString tlsApiBaseUrl()
{
    const QString base = stateValue("https");
    return base.isEmpty() ? base : base + QStringLiteral("/api");
}

void resetService()
{
    control("POST", QStringLiteral("/_control/reset"));
}

void addScenario(const json::Ordered &scenario)
{
    control("POST", QStringLiteral("/_control/scenario"), QByteArray::fromStdString(json::dump(scenario)));
}

QList<LoggedRequest> requestLog()
{
    QList<LoggedRequest> out;
    const QByteArray body = control("GET", QStringLiteral("/_control/log"));
    if (body.isEmpty())
        return out;
    // The elements read below point into this document, so it must live until the loop has copied
    // their text.
    const std::optional<json::Document> doc = json::Document::parse(body.toStdString());
    if (!doc) {
        ADD_FAILURE() << "the sample service log is not JSON: " << body.constData();
        return out;
    }
    for (const json::Element &entry : json::objects(doc->root())) {
        LoggedRequest r;
        r.method = json::readText(entry, "method");
        r.path = json::readText(entry, "path");
        r.query = json::readText(entry, "query");
        r.body = json::readText(entry, "body");
        const json::Value headers = json::member(entry, "headers");
        simdjson::dom::object fields;
        // An entry whose headers are missing or not an object is still listed, with an empty map.
        // Of a repeated name the last value stays.
        if (headers && headers->get_object().get(fields) == simdjson::SUCCESS) {
            for (const auto field : fields)
                r.headers.insert(json::toQString(field.key), json::textForm(field.value));
        }
        out.append(r);
    }
    return out;
}

int requestsTo(const QString &path)
{
    int n = 0;
    // The comparison is exact and leaves the query out: two requests to one path with different
    // queries count as 2.
    for (const auto &r : requestLog())
        n += r.path == path ? 1 : 0;
    return n;
}

int unusedLocalPort()
{
    QTcpServer server;
    // Port 0 lets the system pick a free port. Closing the server afterwards leaves nothing
    // listening there, but also no longer reserves the number.
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        ADD_FAILURE() << "cannot bind a local port: " << server.errorString().toStdString();
        return 0;
    }
    const int port = server.serverPort();
    server.close();
    return port;
}

ServiceReply sendToApi(const QByteArray &verb, const QString &route)
{
    QNetworkAccessManager manager;
    // The route must come percent-encoded: "%23" stays part of the path, whereas a bare "#" would
    // start a fragment, which is not sent.
    QNetworkRequest request(QUrl::fromEncoded((apiBaseUrl() + route).toUtf8(), QUrl::StrictMode));
    request.setTransferTimeout(30000);
    QNetworkReply *reply = manager.sendCustomRequest(request, verb);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // No test failure is raised here: without an HTTP answer the status is 0, and the caller has
    // to check it.
    ServiceReply out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    delete reply;
    return out;
}

} // namespace testsupport
