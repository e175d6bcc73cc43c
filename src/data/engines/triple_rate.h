#pragma once

// Three-star attacks of a player or a clan, measured only over the attacks whose per-attack detail
// the service sent.

#include "data/models/clan_summary.h"
#include "data/models/player_summary.h"

#include <optional>

namespace triple_rate {

struct TripleRate {
    qint64 triples = 0;  // attacks with detail that scored 3 stars or more
    qint64 detailed = 0; // attacks with detail
    qint64 attacks = 0;  // per war or member line: its details when it has any, else its attack count

    // triples / detailed; none below one detailed attack.
    std::optional<double> rate() const;

    static TripleRate ofPlayer(const PlayerSummary &summary);
    static TripleRate ofClan(const ClanSummary &summary);

    bool operator==(const TripleRate &) const = default;
};

} // namespace triple_rate
