#pragma once

// The clan war endpoints, served from the generated WarData:
//   GET  /api/clans/{tag}/wars?from=YYYY-MM-DD  {"ended":{"wars":[ended wars ending on or after
//        `from` (UTC day), newest first]}, "current": the war in preparation or under way, when any}
//   POST /api/clans/{tag}/wars                  registers the clan: {"ok","clanTag","registered"}
// Tags are normalised (trimmed, upper case, "O" read as "0", "#" in front). An unknown clan answers
// 404 {"message":"Clã não encontrado","reason":"CLAN_NOT_FOUND"}.

#include <QString>

namespace sample_service {

class Router;

void registerClanRoutes(Router &router);

// The tag rule of the clan routes; the same as the app's shared tag rule.
QString normalizeClanTag(const QString &tag);

} // namespace sample_service
