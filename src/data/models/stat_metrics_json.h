#pragma once

// The members that a clan's and a player's war statistics share, written in the order both keep:
// the attack members open the object, the defence members close it.

#include "core/json/json_write.h"

namespace stat_metrics_json {

// wars, attacks, missedAttacks, stars, avgStars, hitRate, avgDestruction, avgDurationSeconds.
template <typename Metrics>
void writeAttacks(json::Ordered &o, const Metrics &m)
{
    o["wars"] = m.wars;
    o["attacks"] = m.attacks;
    o["missedAttacks"] = m.missedAttacks;
    o["stars"] = m.stars;
    o["avgStars"] = m.avgStars;
    o["hitRate"] = m.hitRate;
    o["avgDestruction"] = m.avgDestruction;
    o["avgDurationSeconds"] = m.avgDurationSeconds;
}

// avgDefenseDestruction, avgDefenseStars, defenses, defenseHolds.
template <typename Metrics>
void writeDefenses(json::Ordered &o, const Metrics &m)
{
    o["avgDefenseDestruction"] = m.avgDefenseDestruction;
    o["avgDefenseStars"] = m.avgDefenseStars;
    o["defenses"] = m.defenses;
    o["defenseHolds"] = m.defenseHolds;
}

} // namespace stat_metrics_json
