#include "sample_server.h"

#include "api_routes.h"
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

void SampleServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    writeResponse(socket, Response::empty(404), request.method() == QHttpServerRequest::Method::Head);
}

void SampleServer::answer(const Request &request, QTcpSocket *socket)
{
    if (request.path.startsWith(kControlPrefix)) {
        const auto match = m_control.find(request.method, request.path);
        writeResponse(socket, match ? (*match->handler)(request, match->params) : Response::empty(404));
        return;
    }
    m_log.append(request);
    const std::optional<Scenario> scenario = m_scenarios.take(request);
    if (!scenario) {
        answerWith(request, socket, std::nullopt);
        return;
    }
    auto finish = [this, request, socket, drop = scenario->drop, scripted = scenario->response] {
        if (drop)
            socket->abort();
        else
            answerWith(request, socket, scripted);
    };
    if (scenario->delayMs > 0)
        QTimer::singleShot(scenario->delayMs, socket, finish); // dropped with the socket
    else
        finish();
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
