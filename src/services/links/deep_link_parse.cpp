/*
 * Sorts one URL into a clan or player target or a widget kind, and keeps no state between calls.
 * parse() first reads the fragment as a second link, then findTarget() tries the queries and paths
 * of both in a fixed order until one gives a tag that is long enough; the league flag is read
 * separately afterwards. Each route ends in targetFor(), so the normalised form and the minimum
 * length hold however the tag was written. Query values and path segments are cut out while still
 * encoded and decoded only then.
 */
#include "services/links/deep_link_service.h"
#include "core/tag_form.h"

#include <QStringDecoder>
#include <QUrlQuery>

namespace {

// Counted on the normalised tag with its "#", so "#ABC" is the shortest one accepted.
constexpr qsizetype kMinTagLength = 4;

// Kept in lower case, because widgetKind() lowers the segment before it looks it up here.
const QStringList &widgetKinds()
{
    static const QStringList kinds = {QStringLiteral("war"), QStringLiteral("ranked"),
                                      QStringLiteral("match"), QStringLiteral("cwl"), QStringLiteral("wars")};
    return kinds;
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Percent-decoded UTF-8; a leading U+FEFF is part of the text, as in the URL's own decoding
// (QUrl::fromPercentEncoding would drop it).
QString percentDecoded(const QString &encoded)
{
    QStringDecoder fromUtf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return QString(fromUtf8(QByteArray::fromPercentEncoding(encoded.toUtf8())));
}

// The decoded path segments: "/clan/ABCD" gives ["clan", "ABCD"]; an empty path gives none.
// Segments are split before decoding, so an encoded "/" stays inside its segment.
QStringList pathSegments(const QUrl &url)
{
    QString path = url.path(QUrl::FullyEncoded);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    // Splitting an empty string would give one empty segment instead of none, and the size checks
    // of the callers would count it.
    if (path.isEmpty())
        return {};
    QStringList segments = path.split(QLatin1Char('/'));
    for (QString &segment : segments)
        segment = percentDecoded(segment);
    return segments;
}

// A "+" reads as a blank, as web forms write one; "%2B" stays a plus.
std::optional<QString> queryValue(const QUrlQuery &query, const QString &key)
{
    if (!query.hasQueryItem(key))
        return std::nullopt;
    // When a key is repeated, its first value is the one read.
    QString encoded = query.queryItemValue(key, QUrl::FullyEncoded);
    // Must come before the decoding: "A+B%2BC" becomes "A B%2BC" here and "A B+C" afterwards. The
    // other way round, both pluses would end as blanks.
    encoded.replace(QLatin1Char('+'), QLatin1Char(' '));
    return percentDecoded(encoded);
}

// The name is carried along unchecked; only the tag decides whether there is a target.
std::optional<DeepLinkTarget> targetFor(const QString &raw, bool isClan,
                                        std::optional<QString> name = std::nullopt)
{
    const QString tag = tag_form::link(raw);
    if (tag.size() < kMinTagLength)
        return std::nullopt;
    return DeepLinkTarget{tag, isClan, std::move(name), false};
}

// Tries "clan", then "player", then "tag". A key that is blank or holds too short a tag does not
// end the search: "?clan=&player=ABC2" gives the player.
std::optional<DeepLinkTarget> byParameters(const QUrlQuery &query)
{
    const std::optional<QString> name = queryValue(query, QStringLiteral("name"));
    const auto tryKey = [&](const QString &key, bool isClan) -> std::optional<DeepLinkTarget> {
        const std::optional<QString> value = queryValue(query, key);
        if (!value || value->trimmed().isEmpty())
            return std::nullopt;
        return targetFor(*value, isClan, name);
    };
    if (auto clan = tryKey(QStringLiteral("clan"), true))
        return clan;
    if (auto player = tryKey(QStringLiteral("player"), false))
        return player;
    // Only "player" (in any case) makes a plain "tag" a player; a missing or unknown type means a
    // clan.
    const QString type = queryValue(query, QStringLiteral("type")).value_or(QString()).toLower();
    return tryKey(QStringLiteral("tag"), type != QLatin1String("player"));
}

// Needs the kind and the tag as the first two segments and ignores what follows, so
// "/clan/ABCD/more" still gives the clan ABCD.
std::optional<DeepLinkTarget> bySegments(const QStringList &segments)
{
    if (segments.size() < 2)
        return std::nullopt;
    const QString kind = segments[0].toLower();
    if (kind != QLatin1String("clan") && kind != QLatin1String("player"))
        return std::nullopt;
    return targetFor(segments[1], kind == QLatin1String("clan"));
}

// The fragment read as a link relative to the root ("/" put in front when missing); none when
// there is no fragment or it does not read as a link.
std::optional<QUrl> fragmentLink(const QUrl &link)
{
    QString fragment = link.fragment(QUrl::FullyEncoded);
    if (fragment.isEmpty())
        return std::nullopt;
    // Besides making the path absolute, the "/" keeps text before a ":" from being read as a
    // scheme.
    if (!fragment.startsWith(QLatin1Char('/')))
        fragment.prepend(QLatin1Char('/'));
    const QUrl relative(fragment, QUrl::StrictMode);
    if (!relative.isValid())
        return std::nullopt;
    return relative;
}

// The order decides when a link carries several tags: the link's query, the fragment's query, the
// fragment's path, the link's own path, and last the form with the kind as host.
std::optional<DeepLinkTarget> findTarget(const QUrl &link, const std::optional<QUrl> &fragment)
{
    if (auto target = byParameters(QUrlQuery(link)))
        return target;
    if (fragment) {
        if (auto target = byParameters(QUrlQuery(*fragment)))
            return target;
        if (auto target = bySegments(pathSegments(*fragment)))
            return target;
    }
    // "/app/clan/ABCD" reads like "/clan/ABCD". Only one leading "app" is dropped, and only from
    // the link's own path, not from the fragment's.
    QStringList segments = pathSegments(link);
    if (!segments.isEmpty() && segments[0].toLower() == QLatin1String("app"))
        segments.removeFirst();
    if (auto target = bySegments(segments))
        return target;

    const QString host = link.host().toLower();
    if (link.scheme().toLower() == QLatin1String("velloran") &&
        (host == QLatin1String("clan") || host == QLatin1String("player"))) {
        const QStringList own = pathSegments(link);
        const QString raw = own.isEmpty() ? link.path(QUrl::FullyDecoded).remove(QLatin1Char('/')) : own[0];
        return targetFor(raw, host == QLatin1String("clan"));
    }
    return std::nullopt;
}

} // namespace

QString DeepLinkTarget::toString() const
{
    return QStringLiteral("DeepLinkTarget(tag: ") + tag + QStringLiteral(", isClan: ") + boolText(isClan) +
           QStringLiteral(", name: ") + (name ? *name : QStringLiteral("null")) +
           QStringLiteral(", league: ") + boolText(league) + QLatin1Char(')');
}

// Hashes just the fields operator== compares; adding the name would give equal targets different
// hashes.
size_t qHash(const DeepLinkTarget &target, size_t seed) noexcept
{
    return qHashMulti(seed, target.tag, target.isClan, target.league);
}

std::optional<DeepLinkTarget> DeepLinkService::parse(const QUrl &link)
{
    if (!link.isValid())
        return std::nullopt;
    const std::optional<QUrl> fragment = fragmentLink(link);
    std::optional<DeepLinkTarget> target = findTarget(link, fragment);
    if (!target)
        return std::nullopt;
    // The screen may stand in another part of the link than the tag. The link's own "screen" wins
    // over the fragment's even when it is empty, because only a missing key leads to the fragment.
    std::optional<QString> screen = queryValue(QUrlQuery(link), QStringLiteral("screen"));
    if (!screen && fragment)
        screen = queryValue(QUrlQuery(*fragment), QStringLiteral("screen"));
    if (screen && screen->toLower() == QLatin1String("league"))
        target->league = true;
    return target;
}

std::optional<QString> DeepLinkService::widgetKind(const QUrl &link)
{
    if (link.scheme().toLower() != QLatin1String("velloran") ||
        link.host().toLower() != QLatin1String("widget"))
        return std::nullopt;
    const QStringList segments = pathSegments(link);
    // Without a segment the kind is empty, which is not in the list, so the answer is none.
    const QString kind = segments.isEmpty() ? QString() : segments[0].toLower();
    if (widgetKinds().contains(kind))
        return kind;
    return std::nullopt;
}

