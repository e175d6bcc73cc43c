/*
 * Assembles the API on one Router: two small routes of its own, then those of each route group.
 * The order of the calls is part of the behaviour, because a pattern with a placeholder can take a
 * fixed path that is added after it.
 */
#include "api_routes.h"

#include "account_routes.h"
#include "asset_routes.h"
#include "clan_routes.h"
#include "league_routes.h"
#include "live_routes.h"
#include "player_routes.h"
#include "profile_routes.h"
#include "ranked_routes.h"
#include "router.h"
#include "schedule_routes.h"
#include "usage_routes.h"

namespace sample_service {

namespace {

Response health(const Request &, const PathParams &)
{
    return Response::json({{"status", "UP"}});
}

// Lets client tests see what arrived: the method, the raw query and the body text.
Response echo(const Request &request, const PathParams &)
{
    return Response::json({{"method", request.method.toStdString()},
                           {"query", request.query.toStdString()},
                           {"body", request.body.toStdString()}});
}

} // namespace

void registerApiRoutes(Router &router)
{
    router.add("GET", QStringLiteral("/api/health"), health);
    // One handler serves all three methods; the reply names the one that arrived.
    router.add("GET|POST|PUT", QStringLiteral("/api/test/echo"), echo);
    registerLiveRoutes(router); // before any "/api/clans/{tag}" route can take "/api/clans/live-wars"
    registerUsageRoutes(router);
    registerAssetRoutes(router);
    registerProfileRoutes(router);
    registerClanRoutes(router);
    registerLeagueRoutes(router);
    // Stays ahead of the player routes, so that "/api/players/attack-history" isn't read as a
    // player tag.
    registerAccountRoutes(router);
    registerPlayerRoutes(router);
    registerScheduleRoutes(router);
    registerRankedRoutes(router);
}

} // namespace sample_service
