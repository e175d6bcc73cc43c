/*
 * Matches requests by comparing lists of path segments: add splits each pattern at its slashes
 * once, and find splits the path the same way and takes the first route whose method, segment
 * count and segments all fit. The match points at the stored handler, so it must be used before
 * another route is added.
 */
#include "router.h"

#include <QUrl>

namespace sample_service {

namespace {

bool isParameter(const QString &segment)
{
    return segment.size() > 2 && segment.startsWith(u'{') && segment.endsWith(u'}');
}

} // namespace

void Router::add(const char *methods, const QString &pattern, Handler handler)
{
    m_routes.append(Route{QByteArray(methods).split('|'), pattern.split(u'/'), std::move(handler)});
}

std::optional<Router::Match> Router::find(const QByteArray &method, const QString &path) const
{
    const QStringList segments = path.split(u'/');
    for (const Route &route : m_routes) {
        if (!route.methods.contains(method) || route.segments.size() != segments.size())
            continue;
        Match match{&route.handler, {}};
        bool same = true;
        for (qsizetype i = 0; same && i < segments.size(); ++i) {
            const QString &want = route.segments[i];
            if (isParameter(want)) {
                // The split and this test use the raw text and decoding comes after, so "%2F"
                // stays inside its segment and reaches the handler as a slash.
                same = !segments[i].isEmpty();
                match.params.insert(want.mid(1, want.size() - 2),
                                    QUrl::fromPercentEncoding(segments[i].toUtf8()));
            } else {
                same = want == segments[i];
            }
        }
        if (same)
            return match;
    }
    return std::nullopt;
}

} // namespace sample_service
