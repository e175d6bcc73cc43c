#pragma once

// The player war records endpoint, served from the generated WarData:
//   GET /api/players/{tag}?from=YYYY-MM-DD  a JSON array of the player's lines in his clan's wars
//       (the war under way or in preparation first, then the ended wars ending on or after `from`,
//       UTC day), newest first; each line is the player war record as the clan wars route carries it.
// Tags are normalised like the clan routes' tags. An unknown player answers 404
// {"message":"Jogador não encontrado","reason":"PLAYER_NOT_FOUND"}; a bad day 400 INVALID_FROM.

namespace sample_service {

class Router;

void registerPlayerRoutes(Router &router);

} // namespace sample_service
