/*
 * Answers the GET and POST requests for a clan's wars from the shared war store. Both handlers
 * first bring the path's tag to one form with normalizeClanTag and look the clan up or add it by
 * that form. The GET then takes the clan's records as they stand at the live clock and joins their
 * stored JSON into the reply.
 */
#include "clan_routes.h"

#include "live_data.h"
#include "router.h"
#include "war_data.h"

#include <QUrlQuery>

namespace sample_service {

namespace {

Response clanNotFound()
{
    return Response::json({{"message", "Clã não encontrado"}, {"reason", "CLAN_NOT_FOUND"}}, 404);
}

Response invalidTag()
{
    return Response::json({{"message", "Tag inválida"}, {"reason", "INVALID_TAG"}}, 400);
}

Response clanWars(const Request &request, const PathParams &params)
{
    const QString tag = normalizeClanTag(params.value(QStringLiteral("tag")));
    const WarData::Clan *clan = WarData::shared().find(tag);
    if (!clan)
        return clanNotFound();

    const QUrlQuery query(request.query);
    // Stays null without `from`; a null QDate is invalid, so the loop below then lets each ended
    // war through.
    QDate from;
    if (query.hasQueryItem(QStringLiteral("from"))) {
        from =
            QDate::fromString(query.queryItemValue(QStringLiteral("from"), QUrl::FullyDecoded), Qt::ISODate);
        if (!from.isValid())
            return Response::json({{"message", "Data inválida"}, {"reason", "INVALID_FROM"}}, 400);
    }

    // The war under way follows the live clock, as on the live routes.
    const LiveData::Records records = LiveData::recordsOf(*clan, LiveData::shared().now());
    // The records are stored as JSON text: the reply is joined, not re-encoded.
    QByteArray body;
    body.reserve(1 << 16);
    body += R"({"ended":{"wars":[)";
    bool first = true;
    for (const WarData::War &war : records.ended) {
        if (from.isValid() && war.day < from)
            break; // newest first: all that follow are older
        if (!first)
            body += ',';
        body += war.json;
        first = false;
    }
    body += "]}";
    if (!records.current.isEmpty())
        body += R"(,"current":)" + records.current;
    body += '}';
    return Response{200, "application/json", body, {}};
}

Response registerClan(const Request &, const PathParams &params)
{
    const QString tag = normalizeClanTag(params.value(QStringLiteral("tag")));
    // A "#" is put in front of any tag that lacks one, so a blank tag arrives here as "#", of size
    // 1, and answers 400.
    if (tag.size() < 2)
        return invalidTag();
    // False still answers 200 with "ok" true; "registered" carries the difference.
    const bool added = WarData::shared().add(tag);
    return Response::json({{"ok", true}, {"clanTag", tag.toStdString()}, {"registered", added}});
}

} // namespace

QString normalizeClanTag(const QString &tag)
{
    // Upper case comes before the replacement so that a small "o" is caught too: " 2po8" becomes
    // "2PO8", then "2P08", then "#2P08".
    QString out = tag.trimmed().toUpper().replace(u'O', u'0');
    if (!out.startsWith(u'#'))
        out.prepend(u'#');
    return out;
}

void registerClanRoutes(Router &router)
{
    router.add("GET", QStringLiteral("/api/clans/{tag}/wars"), clanWars);
    router.add("POST", QStringLiteral("/api/clans/{tag}/wars"), registerClan);
}

} // namespace sample_service
