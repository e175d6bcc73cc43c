#pragma once

// Synchronous access to the sample service started by the test fixture. The service's addresses come
// from the state file named by VELLORAN_SAMPLE_SERVICE_STATE; each call runs its own event loop until
// the service answered. A failure is reported to the running test with ADD_FAILURE.

#include "core/json/json_write.h"

#include <QList>
#include <QMap>
#include <QString>

namespace testsupport {

// "http://127.0.0.1:P"; empty (and a test failure) when the state file is missing.
QString serviceUrl();
// serviceUrl() + "/api".
QString apiBaseUrl();
// "https://127.0.0.1:Q/api": the listener with a self-signed certificate.
QString tlsApiBaseUrl();

// Clears the request log and all scenarios.
void resetService();
// Adds one scenario (see tools/sample-service/scenario_control.h for its members).
void addScenario(const json::Ordered &scenario);

struct LoggedRequest {
    QString method;
    QString path;                   // raw, percent-encoding kept
    QString query;                  // raw, without "?"
    QMap<QString, QString> headers; // lower-case names
    QString body;
};
// The requests the service saw since the last reset, in arrival order.
QList<LoggedRequest> requestLog();
// How many of them went to the raw path.
int requestsTo(const QString &path);

struct ServiceReply {
    int status = 0;
    QByteArray body;
};
// Sends a request to a route under the API base address (already percent-encoded) and waits for
// its answer.
ServiceReply sendToApi(const QByteArray &verb, const QString &route);

// A port on 127.0.0.1 where nothing listens, so that connecting is refused.
int unusedLocalPort();

} // namespace testsupport
