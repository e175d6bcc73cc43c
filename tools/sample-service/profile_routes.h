#pragma once

// The profile and search endpoints, served from the generated WarData; the figures that the war
// data lacks (levels, trophies, donations, roles, leagues, badges) follow from each tag through
// FNV-1a, so every run serves the same values:
//   GET /api/players/{tag}/profile  the player: levels, trophies, war stars, role, donations, the
//        "clan" object with its "badgeUrls" and the home league (under "league", or "leagueTier"
//        for some players) with its "iconUrls"
//   GET /api/clans/{tag}/profile    the clan: levels, member count, war wins and streak, "warLeague",
//        "badgeUrls", "isWarLogPublic" (a few clans keep it private) and "memberList" with roles
//   GET /api/clans/search?q=        at most 20 clans, the exact tag first, then names containing q
//   GET /api/players/search?q=      at most 20 players, the same way, with "clanName" and
//        "townhallLevel"
// Picture addresses point at the service's own asset routes (asset_routes.h), under the host the
// request named. Unknown tags answer 404 with "CLAN_NOT_FOUND" or "PLAYER_NOT_FOUND"; a blank
// query gives [].
// Registered before the other player routes, so that "search" is not read as a tag.

namespace sample_service {

class Router;

void registerProfileRoutes(Router &router);

} // namespace sample_service
