/*
 * Answers a clan's league route by normalising its tag, finding its group in LeagueData and asking
 * for the reply at the live clock's instant, less the ended wars the client already knows.
 */
#include "league_routes.h"

#include "asset_routes.h"
#include "clan_routes.h"
#include "league_data.h"
#include "live_data.h"
#include "router.h"

#include <QUrlQuery>

namespace sample_service {

namespace {

Response clanLeague(const Request &request, const PathParams &params)
{
    const QString tag = normalizeClanTag(params.value(QStringLiteral("tag")));
    const LeagueData::Group *group = LeagueData::shared().groupOf(tag);
    if (!group) {
        // Both cases answer 404; the reason tells a sample clan outside the leagues from an
        // unknown tag.
        if (WarData::shared().find(tag))
            return Response::json({{"message", "Clã fora da liga de guerras"}, {"reason", "notInLeague"}},
                                  404);
        return Response::json({{"message", "Clã não encontrado"}, {"reason", "CLAN_NOT_FOUND"}}, 404);
    }
    QSet<QString> known;
    const QString knownText =
        QUrlQuery(request.query).queryItemValue(QStringLiteral("known"), QUrl::FullyDecoded);
    // An absent or empty parameter leaves the set empty, so that every drawn war is sent.
    for (const QString &warTag : knownText.split(u',', Qt::SkipEmptyParts))
        known.insert(normalizeClanTag(warTag));
    return Response::json(
        LeagueData::shared().reply(*group, LiveData::shared().now(), known, assetBase(request)));
}

} // namespace

void registerLeagueRoutes(Router &router)
{
    router.add("GET", QStringLiteral("/api/clans/{tag}/league"), clanLeague);
}

} // namespace sample_service
