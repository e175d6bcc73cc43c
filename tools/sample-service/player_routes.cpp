#include "player_routes.h"

#include "clan_routes.h"
#include "live_data.h"
#include "router.h"
#include "war_data.h"

#include <QUrlQuery>

namespace sample_service {

namespace {

Response playerNotFound()
{
    return Response::json({{"message", "Jogador não encontrado"}, {"reason", "PLAYER_NOT_FOUND"}}, 404);
}

// The player's line in one war record, as compact JSON text; empty when he did not play it.
QByteArray lineOf(const QByteArray &war, const std::string &tag)
{
    const Json record = Json::parse(war.constData(), war.constData() + war.size(), nullptr, false);
    if (!record.is_object())
        return {};
    const auto players = record.find("players");
    if (players == record.end() || !players->is_array())
        return {};
    for (const Json &line : *players) {
        const auto t = line.find("tag");
        if (t != line.end() && t->is_string() && t->get_ref<const std::string &>() == tag)
            return dumpJson(line);
    }
    return {};
}

Response playerWars(const Request &request, const PathParams &params)
{
    const QString tag = normalizeClanTag(params.value(QStringLiteral("tag")));
    const WarData::Clan *clan = WarData::shared().clanOfPlayer(tag);
    if (!clan)
        return playerNotFound();

    const QUrlQuery query(request.query);
    QDate from;
    if (query.hasQueryItem(QStringLiteral("from"))) {
        from =
            QDate::fromString(query.queryItemValue(QStringLiteral("from"), QUrl::FullyDecoded), Qt::ISODate);
        if (!from.isValid())
            return Response::json({{"message", "Data inválida"}, {"reason", "INVALID_FROM"}}, 400);
    }

    const std::string wanted = tag.toStdString();
    QByteArray body = "[";
    const auto append = [&body, &wanted](const QByteArray &war) {
        const QByteArray line = lineOf(war, wanted);
        if (line.isEmpty())
            return;
        if (body.size() > 1)
            body += ',';
        body += line;
    };
    const LiveData::Records records = LiveData::recordsOf(*clan, LiveData::shared().now());
    // The current war ends after any `from` of the past, so it is always in the window.
    if (!records.current.isEmpty())
        append(records.current);
    for (const WarData::War &war : records.ended) {
        if (from.isValid() && war.day < from)
            break; // newest first: all that follow are older
        append(war.json);
    }
    body += ']';
    return Response{200, "application/json", body, {}};
}

} // namespace

void registerPlayerRoutes(Router &router)
{
    // Exactly two segments after /api, so that longer player paths registered before stay theirs.
    router.add("GET", QStringLiteral("/api/players/{tag}"), playerWars);
}

} // namespace sample_service
