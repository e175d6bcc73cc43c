#pragma once

// The pictures the profiles name, painted by the service itself so that clients load them from
// 127.0.0.1 like every other route. Each picture follows from its path alone (the same bytes on
// every run; no fonts are used):
//   GET /api/assets/badges/{px}/{id}.png        a clan's badge: a shield in two colours drawn from
//        the clan's tag, with the first letter of its name; id is the tag without "#"; unknown
//        clans answer 404
//   GET /api/assets/leagues/{slug}-{px}.png     a home-village league icon ("gold-2", "legend" ...)
//   GET /api/assets/war-leagues/{slug}-{px}.png a clan war league icon ("cwl-7")
// px is the picture's side, limited to 8..512; a path of another form answers 404.

#include "http_message.h"

#include <QString>

namespace sample_service {

class Router;

void registerAssetRoutes(Router &router);

// "http://<the request's Host>/api/assets", the base of the addresses above as the client reached
// the service; "http://127.0.0.1/api/assets" without a Host header.
QString assetBase(const Request &request);
// base + "/badges/{px}/{id}.png" for a clan tag.
QString badgeAddress(const QString &base, const QString &clanTag, int px);
// base + "/{folder}/{slug}-{px}.png".
QString leagueAddress(const QString &base, const QString &folder, const QString &slug, int px);

} // namespace sample_service
