#pragma once

// The ranked routes, served from the generated raw ranked replies (ranked_data.h):
//   GET /api/players/{tag}/ranked/raw            one player's raw ranked reply
//   GET /api/players/ranked/compare/raw?tags=a,b {"players": [raw reply, …], "failed": [tag, …]}:
//        the replies of the tags that are players, in order, and the texts of those that are not
// Both generate as of the request's arrival, so the current week is always now; the sample
// service's own knob "at" (an ISO-8601 instant) generates as of that instant instead, for fixtures.
// A text that is no tag answers 404 {"message":"Jogador não encontrado","reason":"PLAYER_NOT_FOUND"};
// an "at" that does not parse 400 INVALID_AT.

namespace sample_service {

class Router;

void registerRankedRoutes(Router &router);

} // namespace sample_service
