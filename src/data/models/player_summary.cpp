#include "data/models/player_summary.h"

const PlayerStatMetrics &PlayerStatMetrics::empty()
{
    static const PlayerStatMetrics kEmpty;
    return kEmpty;
}

json::Ordered PlayerStatMetrics::toJson() const
{
    json::Ordered o = json::Ordered::object();
    o["wars"] = wars;
    o["attacks"] = attacks;
    o["missedAttacks"] = missedAttacks;
    o["stars"] = stars;
    o["avgStars"] = avgStars;
    o["hitRate"] = hitRate;
    o["avgDestruction"] = avgDestruction;
    o["avgDurationSeconds"] = avgDurationSeconds;
    o["avgDefenseDestruction"] = avgDefenseDestruction;
    o["avgDefenseStars"] = avgDefenseStars;
    o["defenses"] = defenses;
    o["defenseHolds"] = defenseHolds;
    return o;
}
