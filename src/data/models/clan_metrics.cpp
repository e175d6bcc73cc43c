/*
 * Writes a clan's metrics as one JSON object, with win and loss figures between the shared attack
 * and defense writers' output.
 */
#include "data/models/clan_summary.h"

#include "data/models/stat_metrics_json.h"

json::Ordered ClanStatMetrics::toJson() const
{
    json::Ordered o = json::Ordered::object();
    stat_metrics_json::writeAttacks(o, *this);
    o["safetyFloor"] = safetyFloor;
    o["failRate"] = failRate;
    o["wins"] = wins;
    o["losses"] = losses;
    o["draws"] = draws;
    stat_metrics_json::writeDefenses(o, *this);
    return o;
}
