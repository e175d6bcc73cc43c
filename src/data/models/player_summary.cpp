/*
 * Supplies the shared all-zero metrics value and turns metrics into one JSON object, attack fields
 * written before defence fields.
 */
#include "data/models/player_summary.h"

#include "data/models/stat_metrics_json.h"

const PlayerStatMetrics &PlayerStatMetrics::empty()
{
    static const PlayerStatMetrics kEmpty;
    return kEmpty;
}

json::Ordered PlayerStatMetrics::toJson() const
{
    json::Ordered o = json::Ordered::object();
    stat_metrics_json::writeAttacks(o, *this);
    stat_metrics_json::writeDefenses(o, *this);
    return o;
}
