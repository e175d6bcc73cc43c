#include "data/models/clan_summary.h"

json::Ordered ClanStatMetrics::toJson() const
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
    o["safetyFloor"] = safetyFloor;
    o["failRate"] = failRate;
    o["wins"] = wins;
    o["losses"] = losses;
    o["draws"] = draws;
    o["avgDefenseDestruction"] = avgDefenseDestruction;
    o["avgDefenseStars"] = avgDefenseStars;
    o["defenses"] = defenses;
    o["defenseHolds"] = defenseHolds;
    return o;
}
