#pragma once

// Account verification, attack tagging, leadership and attack history, served from the generated
// WarData:
//   POST /api/players/{tag}/verify {"token"}  {"tag","proof","expiresAt"} (UTC, 30 days on) for the
//        player's in-game token; 400 "missingToken", 403 "invalidToken", 404 "PLAYER_NOT_FOUND"
//   PUT  /api/wars/{warKey}/players/{playerTag}/attack-info {"army","baseStyle","editorTag",
//        "editorProof"}  200 {"ok",...} when accepted; 400 "invalidBody" for a body that is no object
//        or a tag that is not a slug (a-z, 0-9, single inner "-", at most 100 long; empty clears it);
//        401 {"message","reason"} with the reasons
//        "missingCredentials" (no editor tag or proof), "invalidProof" (a proof this service did not
//        issue for that tag, or an expired one), "locked" (the war ended more than 14 days ago) and
//        "notParticipant" (the editor neither played the war nor leads or co-leads its clan);
//        404 {"reason":"notFound"} for an unknown war or a player who is not in it
//   GET  /api/clans/{tag}/leadership?playerTag=  {"isLeaderOrCoLeader": bool} by the member ranks of
//        the clan profile (the first member leads, the next tenth co-lead)
//   GET  /api/players/attack-history?tags=#A,#B&teamSize=5  {"players":{tag: [{"stars",
//        "destructionPercentage","duration","clanOrder","clanAttackCount"}...]}}: each known player's
//        attacks in ended wars of that size, newest war first, at most 50; unknown tags are left out
// Proofs live in memory for the life of the process and are never written to the console.
// Accepted tags are kept in memory (LiveData::tagAttacks) and served in the player's line of that
// war on the clan and player war routes until the service is reset.

#include <QString>

namespace sample_service {

class Router;

void registerAccountRoutes(Router &router);

// The in-game API token of a player: the first 8 lower-case hexadecimal digits of the 64-bit FNV-1a
// hash of "tarvok-token|" followed by the normalised tag ("#" included).
QString inGameToken(const QString &playerTag);

} // namespace sample_service
