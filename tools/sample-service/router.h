#pragma once

// Routes by method and path pattern. A pattern is a raw path whose "{name}" segments match any one
// non-empty segment, e.g. "/api/clans/{tag}/wars"; the parameter holds the segment percent-decoded.

#include "http_message.h"

#include <QHash>
#include <QStringList>

#include <functional>
#include <optional>

namespace sample_service {

using PathParams = QHash<QString, QString>;
using Handler = std::function<Response(const Request &, const PathParams &)>;

class Router {
public:
    // methods: one or more names joined by "|", e.g. "GET|POST".
    void add(const char *methods, const QString &pattern, Handler handler);

    struct Match {
        const Handler *handler = nullptr;
        PathParams params;
    };
    // The first route, in the order added, that matches the method and the raw path.
    std::optional<Match> find(const QByteArray &method, const QString &path) const;

private:
    struct Route {
        QList<QByteArray> methods;
        QStringList segments;
        Handler handler;
    };
    QList<Route> m_routes;
};

} // namespace sample_service
