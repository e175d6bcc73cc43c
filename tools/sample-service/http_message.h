#pragma once

// The request and response values the service works with. Paths and queries are kept exactly as they
// arrived on the wire, percent-encoding included.

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QTcpSocket;

namespace sample_service {

using Json = nlohmann::ordered_json;

struct Request {
    QByteArray method;                            // upper case, e.g. "GET"
    QString path;                                 // raw, e.g. "/api/players/%23ABC"
    QString query;                                // raw, without "?"
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case, in arrival order
    QByteArray body;
};

struct Response {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    // Further header lines, written as given.
    QList<QPair<QByteArray, QByteArray>> headers;

    static Response json(const Json &value, int status = 200);
    // A reply with no body at all, so that clients fall back to their own texts.
    static Response empty(int status);
    static Response text(const QByteArray &body, int status = 200);
};

// Compact JSON text; invalid UTF-8 in strings is replaced instead of throwing.
QByteArray dumpJson(const Json &value);

// Writes a complete HTTP/1.1 response (keep-alive) to the socket. A HEAD request gets no body.
void writeResponse(QTcpSocket *socket, const Response &response, bool headOnly = false);

} // namespace sample_service
