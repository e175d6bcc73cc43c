#pragma once

// The clan war league route, served from LeagueData on the live clock:
//   GET /api/clans/{tag}/league[?known=#W1,#W2]
//       {"fetchedAt", "group", "wars"} for a clan of a league group; the wars that have ended and
//       are among the known tags are left out. A sample clan in no league answers 404 {"message",
//       "reason": "notInLeague"}; any other clan 404 with the reason "CLAN_NOT_FOUND".

namespace sample_service {

class Router;

void registerLeagueRoutes(Router &router);

} // namespace sample_service
