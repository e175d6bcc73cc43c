#pragma once

// The HTTP server: answers every request itself with raw HTTP/1.1 so that scenarios control delays,
// dropped connections and bodies byte for byte.
//
// Routes under "/_control/" steer the service and are neither logged nor subject to scenarios:
//   GET  /_control/log       the request log (see RequestLog)
//   POST /_control/scenario  adds a scenario (see ScenarioControl)
//   POST /_control/reset     clears the log and all scenarios, and resets the live wars and their hub
//   POST /_control/live      the live wars' clock and the batch route's switch (see live_routes.h)
//   /_control/live-hub...    the live war hub's knobs and log (see LiveHubServer)
// Every other request is logged, then meets the scenarios, then the API routes. An unknown route
// answers 404 with an empty body.

#include "live_hub_server.h"
#include "request_log.h"
#include "router.h"
#include "scenario_control.h"

#include <QAbstractHttpServer>

namespace sample_service {

class SampleServer : public QAbstractHttpServer {
    Q_OBJECT

public:
    explicit SampleServer(QObject *parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void registerControlRoutes();
    void answer(const Request &request, QTcpSocket *socket);
    void answerWith(const Request &request, QTcpSocket *socket, const std::optional<Response> &scripted);
    void answerMangled(const Request &request, QTcpSocket *socket, const Scenario &scenario);
    void answerBroken(const Request &request, QTcpSocket *socket, const Scenario &scenario);
    Response routeReply(const Request &request);

    Router m_control;
    Router m_api;
    RequestLog m_log;
    ScenarioControl m_scenarios;
    LiveHubServer m_liveHub;
};

} // namespace sample_service
