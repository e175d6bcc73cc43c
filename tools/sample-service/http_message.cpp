/*
 * Turns response values into HTTP/1.1 bytes, with shorthands for building them. The static
 * builders fill a Response, the JSON one through dumpJson, and writeResponse gathers status line,
 * headers and body in one buffer and hands it to the socket in a single write. No connection state
 * is kept between calls.
 */
#include "http_message.h"

#include <QHash>
#include <QTcpSocket>

namespace sample_service {

namespace {

QByteArray reasonPhrase(int status)
{
    static const QHash<int, QByteArray> kPhrases = {
        {200, "OK"},
        {201, "Created"},
        {204, "No Content"},
        {302, "Found"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {409, "Conflict"},
        {418, "I'm a teapot"},
        {429, "Too Many Requests"},
        {500, "Internal Server Error"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
    };
    // A status missing from the table gets the phrase "Status": 599 gives "HTTP/1.1 599 Status".
    return kPhrases.value(status, "Status");
}

} // namespace

Response Response::json(const Json &value, int status)
{
    return Response{status, "application/json", dumpJson(value), {}};
}

Response Response::empty(int status)
{
    return Response{status, "application/json", QByteArray(), {}};
}

Response Response::text(const QByteArray &body, int status)
{
    return Response{status, "text/plain; charset=utf-8", body, {}};
}

QByteArray dumpJson(const Json &value)
{
    return QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void writeResponse(QTcpSocket *socket, const Response &response, bool headOnly)
{
    QByteArray out;
    out.reserve(160 + (headOnly ? 0 : response.body.size()));
    out += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    out += "Content-Type: " + response.contentType + "\r\n";
    // Counts the body even when headOnly leaves it out, since a HEAD reply states the length a GET
    // would have had.
    out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto &[name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    out += "Connection: keep-alive\r\n\r\n";
    if (!headOnly)
        out += response.body;
    socket->write(out);
}

} // namespace sample_service
