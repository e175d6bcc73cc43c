#pragma once

// The live war endpoints, served from LiveData:
//   GET /api/clans/{tag}/war/live       the clan's live war object; JSON null while it is not at war
//   GET /api/clans/live-wars?tags=#A,#B {"wars": {tag: war or null}} for the known clans among the
//                                       tags (normalised); unknown clans are left out
// An unknown clan answers 404 {"message":"Clã não encontrado","reason":"CLAN_NOT_FOUND"} on the
// single route.
//
// The control route (not logged, like every "/_control/" route):
//   POST /_control/live {"at": ISO-8601 instant or null, "batch": 404 | 405 | null}
//        "at" stops the live clock at that instant (null lets it run with real time again); "batch"
//        makes the batch route answer that status (null answers normally). Members left out keep
//        their setting. Answers {"ok": true, "at": the live clock, "frozen": bool, "batch": status or
//        null, "leagueClan": the tag of the clan whose wars are league wars, "clans": the tags of
//        the sample clans, "#2PQ8" first}.
// "/_control/reset" restores real time and the normal batch route (resetLiveControl).

#include <QString>

namespace sample_service {

class Router;

void registerLiveRoutes(Router &router);
void registerLiveControlRoutes(Router &control);
void resetLiveControl();

} // namespace sample_service
