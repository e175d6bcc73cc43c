/*
 * Turns requests for ranked data into generated replies. Each handler first settles the instant to
 * generate as of, then looks its players up and passes those it finds through rankedOf, which lays
 * the war rosters' details over the generated reply. A bad instant ends the request with 400
 * before any lookup; an unknown player is a 404 on the single route but just an entry in the
 * failed list when comparing.
 */
#include "ranked_routes.h"

#include "ranked_data.h"
#include "router.h"
#include "war_data.h"

#include <QUrlQuery>

namespace sample_service {

namespace {

// The instant to generate as of: the "at" knob, else now; none when "at" does not parse.
std::optional<QDateTime> generationTime(const Request &request)
{
    const QUrlQuery query(request.query);
    if (!query.hasQueryItem(QStringLiteral("at")))
        return QDateTime::currentDateTimeUtc();
    const QDateTime at =
        QDateTime::fromString(query.queryItemValue(QStringLiteral("at"), QUrl::FullyDecoded), Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    return at.toUTC();
}

Response invalidAt()
{
    return Response::json({{"message", "Instante inválido"}, {"reason", "INVALID_AT"}}, 400);
}

// The ranked reply of a player, who keeps the name, town hall and clan of the war rosters when he plays in one.
Json rankedOf(const RankedPlayer &player, const QDateTime &now)
{
    Json raw = rankedRaw(player, now);
    const WarData::Clan *clan = WarData::shared().clanOfPlayer(player.tag);
    // A player outside the rosters keeps the generated reply untouched. Without the contains test,
    // raw["player"] below would add the key to a reply that has none.
    if (!clan || !raw.contains("player"))
        return raw;
    for (const WarData::Member &m : clan->members) {
        if (m.tag != player.tag)
            continue;
        Json &p = raw["player"];
        p["name"] = m.name.toStdString();
        p["townHallLevel"] = m.townhall;
        p["clan"] = {{"tag", clan->tag.toStdString()}, {"name", clan->name.toStdString()}};
    }
    return raw;
}

Response rankedRawRoute(const Request &request, const PathParams &params)
{
    const auto now = generationTime(request);
    if (!now)
        return invalidAt();
    const auto player = rankedPlayer(params.value(QStringLiteral("tag")));
    if (!player)
        return Response::json({{"message", "Jogador não encontrado"}, {"reason", "PLAYER_NOT_FOUND"}}, 404);
    return Response::json(rankedOf(*player, *now));
}

Response rankedCompareRoute(const Request &request, const PathParams &)
{
    const auto now = generationTime(request);
    if (!now)
        return invalidAt();
    const QString tags = QUrlQuery(request.query).queryItemValue(QStringLiteral("tags"), QUrl::FullyDecoded);
    Json players = Json::array();
    Json failed = Json::array();
    // Empty parts are skipped, so "a,,b" looks up two tags, and a missing "tags" gives two empty
    // lists rather than an error.
    for (const QString &tag : tags.split(u',', Qt::SkipEmptyParts)) {
        if (const auto player = rankedPlayer(tag))
            players.push_back(rankedOf(*player, *now));
        else
            failed.push_back(tag.trimmed().toStdString());
    }
    return Response::json({{"players", std::move(players)}, {"failed", std::move(failed)}});
}

} // namespace

void registerRankedRoutes(Router &router)
{
    // Both patterns split into six segments, but the fifth is "compare" in one and "ranked" in the
    // other, so no path fits both and their order is free.
    router.add("GET", QStringLiteral("/api/players/ranked/compare/raw"), rankedCompareRoute);
    router.add("GET", QStringLiteral("/api/players/{tag}/ranked/raw"), rankedRawRoute);
}

} // namespace sample_service
