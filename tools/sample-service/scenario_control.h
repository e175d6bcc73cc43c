#pragma once

// Scripted misbehaviour for the next requests of a route. Scenarios apply in the order added; a
// request consumes one count of the first scenario that matches it.
//
// A scenario is the JSON object
//   {"method": "GET" (any when missing), "path": exact raw path, or a prefix when it ends with "*",
//    "count": how many matching requests it applies to (default 1),
//    "status": int, "message": text, "reason": text, "delayMs": int,
//    "body": "blank" | "nonjson" | "invalidUtf8" | "size" (with "size": byte count) | "raw" (with "rawBody")
//            | "html" (a login page) | "deep" (with "depth": nested arrays),
//    "mangle": a reshaping of the route's own reply (see hostile_forms.h), or "swell" (with "size":
//              byte count) for the route's reply with its longest list repeated up to that size,
//    "transport": "reset" (the route's reply cut off mid-body by a reset connection)
//               | "redirectLoop" (302 back to the same address, for ever)
//               | "badGzip" (a body announced as gzip that is not),
//    "drop": true}
// Without status, message, reason or body, the route's own handler answers (after any delay).
//
// Qt's network access manager sends a request once more, on a new connection, when the first
// connection closed without a reply. So that one count of "drop" gives such a client one network
// error, a dropped request also drops the next request that repeats it exactly (method, path, query
// and body).

#include "http_message.h"

#include <optional>
#include <variant>

namespace sample_service {

struct Scenario {
    QByteArray method;
    QString path;
    bool prefix = false;
    int count = 1;
    int delayMs = 0;
    bool drop = false;
    QString mangle;
    // The byte count a "swell" mangle grows the reply to.
    int swellBytes = 0;
    QString transport;
    // The scripted reply, when the scenario replaces the handler's.
    std::optional<Response> response;

    bool matches(const Request &request) const;
};

class ScenarioControl {
public:
    // The parsed scenario, or the text of what is wrong with it.
    static std::variant<Scenario, QString> parse(const QByteArray &body);

    void add(Scenario scenario) { m_scenarios.append(std::move(scenario)); }
    void clear();
    // Consumes one count of the first matching scenario and gives a copy of it.
    std::optional<Scenario> take(const Request &request);

private:
    QList<Scenario> m_scenarios;
    // Requests dropped whose repetition is dropped as well.
    QList<Request> m_droppedOnce;
};

} // namespace sample_service
