#pragma once

// Raw ranked replies, generated from each player's tag: the reply the service relays for one
// player's ranked league (the app computes the overview from it). The same tag, instant and size
// give the same bytes on every compiler (SplitMix64 seeded by FNV-1a of the tag).
//
// Fixture players, each of one kind:
//   #2PQ8YV  weekly Legend II: 100 members, group battles, last week's group in the same tier
//   #2PQ8YC  Legend III preparing: 100 members all at zero, last week in Legend III
//   #2PQ8YR  Legend I: no group, Legend battles, the Legend cut and an estimated rank
//   #2PQ8YG  an unsupported low tier (Titan League II), no group
//   #2PQ8YJ  a minimal reply: the player's tag and name only
//   #2PQ8YU  sequential season ids (46, 45, 44 …) that are no dates
//   #2PQ8YP  weekly Legend II of size M, #2PQ8YQ of size L (heavy players, for measurements)
// Any other tag of the game's alphabet gets a weekly Legend II or III, or a Legend I reply, by its
// hash; other texts are no player.

#include "http_message.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace sample_service {

enum class RankedKind { legend2, legend3Preparing, legend1, lowTier, minimal, sequential };

struct RankedSize {
    int storedBattles = 120;        // battles the service kept from earlier reads
    int groupBattlesPerMember = 40; // triples per group member, this and last week
    int historyWeeks = 12;          // finished weeks in "history"

    static RankedSize medium() { return {500, 60, 52}; }
    static RankedSize large() { return {5000, 120, 520}; }
};

struct RankedPlayer {
    QString tag;
    RankedKind kind = RankedKind::legend2;
    RankedSize size;
};

// The player of a tag (normalised: upper case, O read as 0, "#" in front); none for a text that is
// no tag of the game's alphabet.
std::optional<RankedPlayer> rankedPlayer(const QString &tag);

// The raw ranked reply of the player as of `now`.
Json rankedRaw(const RankedPlayer &player, const QDateTime &now);

} // namespace sample_service
