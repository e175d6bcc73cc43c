/*
 * Receives each HTTP request as a plain copy and writes the reply to the socket itself. Control
 * paths go straight to the control router; other requests are logged, take at most one scenario,
 * and are then answered by the API routes, by a scripted reply, or by a reply that is reshaped or
 * broken on purpose. WebSocket upgrades skip that path and end in the live hub. The log, the
 * scenarios and the hub live as long as the server, and the reset route resets all three.
 */
#include "sample_server.h"

#include "api_routes.h"
#include "hostile_forms.h"
#include "live_routes.h"
#include "war_data.h"

#include <QHttpServerRequest>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <variant>

namespace sample_service {

namespace {

const QString kControlPrefix = QStringLiteral("/_control/");

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

// A copy that outlives the parser's request object, which the server reuses for the next message.
Request copyRequest(const QHttpServerRequest &request)
{
    Request r;
    r.method = methodName(request.method());
    const QUrl url = request.url();
    // The encoded form is kept because the router splits the raw path before it decodes
    // parameters; decoding here would turn "%2F" into a separator.
    r.path = url.path(QUrl::FullyEncoded);
    r.query = url.query(QUrl::FullyEncoded);
    for (const auto &[name, value] : request.headers())
        r.headers.append({name.toLower(), value});
    r.body = request.body();
    return r;
}

} // namespace

SampleServer::SampleServer(QObject *parent) : QAbstractHttpServer(parent)
{
    registerControlRoutes();
    registerApiRoutes(m_api);
    m_liveHub.registerControlRoutes(m_control);
    // WebSocket upgrades never reach handleRequest: the server hands them over here.
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
        while (hasPendingWebSocketConnections())
            m_liveHub.accept(nextPendingWebSocketConnection());
    });
}

void SampleServer::registerControlRoutes()
{
    m_control.add("GET", QStringLiteral("/_control/log"),
                  [this](const Request &, const PathParams &) { return Response::json(m_log.toJson()); });
    m_control.add("POST", QStringLiteral("/_control/reset"), [this](const Request &, const PathParams &) {
        m_log.clear();
        m_scenarios.clear();
        WarData::shared().forgetAdded();
        resetLiveControl();
        m_liveHub.reset();
        return Response::json({{"ok", true}});
    });
    m_control.add("POST", QStringLiteral("/_control/scenario"), [this](const Request &r, const PathParams &) {
        // parse gives either a scenario or an error text. A bad scenario is answered with that
        // text and adds nothing, so earlier ones stay in force.
        auto parsed = ScenarioControl::parse(r.body);
        if (auto *error = std::get_if<QString>(&parsed))
            return Response::json({{"message", error->toStdString()}}, 400);
        m_scenarios.add(std::get<Scenario>(std::move(parsed)));
        return Response::json({{"ok", true}});
    });
    registerLiveControlRoutes(m_control);
}

bool SampleServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Qt upgrades a WebSocket request (and emits newWebSocketConnection) only when this returns true,
    // and nothing may have been written to the socket by then.
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
        return LiveHubServer::servesPath(request.url().path());
    answer(copyRequest(request), socket);
    return true;
}

// Qt calls this when handleRequest returns false, which happens just for an upgrade on a path the
// hub does not serve.
void SampleServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    writeResponse(socket, Response::empty(404), request.method() == QHttpServerRequest::Method::Head);
}

void SampleServer::answer(const Request &request, QTcpSocket *socket)
{
    // Returning before the log and the scenarios keeps a control call from using up a count, even
    // of a scenario whose path is just "*".
    if (request.path.startsWith(kControlPrefix)) {
        const auto match = m_control.find(request.method, request.path);
        writeResponse(socket, match ? (*match->handler)(request, match->params) : Response::empty(404));
        return;
    }
    m_log.append(request);
    // The count is used up now, even when the reply is delayed, so requests meet the scenarios in
    // order of arrival and not of reply.
    const std::optional<Scenario> scenario = m_scenarios.take(request);
    if (!scenario) {
        answerWith(request, socket, std::nullopt);
        return;
    }
    // The request and the scenario are captured by value because a delayed call runs after answer
    // has returned. The first fault that applies wins: drop, then transport, then mangle, then the
    // scripted response, so a scenario with both a transport and a mangle shows just the transport
    // fault.
    auto finish = [this, request, socket, scenario = *scenario] {
        if (scenario.drop)
            socket->abort();
        else if (!scenario.transport.isEmpty())
            answerBroken(request, socket, scenario);
        else if (!scenario.mangle.isEmpty())
            answerMangled(request, socket, scenario);
        else
            answerWith(request, socket, scenario.response);
    };
    if (scenario->delayMs > 0)
        QTimer::singleShot(scenario->delayMs, socket, finish); // dropped with the socket
    else
        finish();
}

Response SampleServer::routeReply(const Request &request)
{
    const auto match = m_api.find(request.method, request.path);
    return match ? (*match->handler)(request, match->params) : Response::empty(404);
}

void SampleServer::answerMangled(const Request &request, QTcpSocket *socket, const Scenario &scenario)
{
    Response r = routeReply(request);
    if (scenario.mangle == u"swell")
        r.body = hostile::swelled(r.body, scenario.swellBytes);
    else
        r.body = hostile::mangled(scenario.mangle, r.body).value_or(r.body);
    writeResponse(socket, r, request.method == "HEAD");
}

void SampleServer::answerBroken(const Request &request, QTcpSocket *socket, const Scenario &scenario)
{
    // The Location is the request's own path and query, so following it asks for the same thing
    // again. Each round uses one count of the scenario.
    if (scenario.transport == u"redirectLoop") {
        Response r = Response::empty(302);
        QByteArray target = request.path.toUtf8();
        if (!request.query.isEmpty())
            target += '?' + request.query.toUtf8();
        r.headers.append(qMakePair(QByteArray("Location"), target));
        writeResponse(socket, r);
        return;
    }
    if (scenario.transport == u"badGzip") {
        Response r = routeReply(request);
        r.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
        // A gzip magic number, then bytes that no inflater accepts.
        r.body = QByteArray("\x1f\x8b\x08\x00", 4) + QByteArray(64, '\xff') + r.body.left(64);
        writeResponse(socket, r);
        return;
    }
    // "reset": the full length is announced, half the body sent, then the connection reset.
    Response r = routeReply(request);
    // Half of an empty or one-byte body is nothing, so a padded body is used instead to leave
    // something to send.
    if (r.body.size() < 2)
        r.body = R"({"pad":"xxxxxxxxxxxxxxxx"})";
    const QByteArray whole = r.body;
    r.body = whole.left(whole.size() / 2);
    // The length announced is that of the whole body: a 100-byte reply announces 100 and sends 50,
    // so the client is still waiting when the connection goes. The status line is 200 whatever the
    // route answered.
    QByteArray out = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                     QByteArray::number(whole.size()) + "\r\nConnection: keep-alive\r\n\r\n" + r.body;
    socket->write(out);
    socket->flush();
    QPointer<QTcpSocket> alive(socket);
    // abort throws away bytes not yet written, so it waits 50 ms after the flush to let the half
    // body leave first. With the socket as context, the timer is cancelled if the socket is
    // destroyed sooner.
    QTimer::singleShot(50, socket, [alive] {
        if (alive) {
            alive->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            alive->abort();
        }
    });
}

void SampleServer::answerWith(const Request &request, QTcpSocket *socket,
                              const std::optional<Response> &scripted)
{
    const bool headOnly = request.method == "HEAD";
    if (scripted) {
        writeResponse(socket, *scripted, headOnly);
        return;
    }
    const auto match = m_api.find(request.method, request.path);
    writeResponse(socket, match ? (*match->handler)(request, match->params) : Response::empty(404), headOnly);
}

} // namespace sample_service
