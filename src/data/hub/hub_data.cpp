/*
 * Maps a clan's or a player's statistics to metric values by plain copying, except that the clan's
 * win rate is computed here from its war counts.
 */
#include "data/hub/hub_data.h"

#include "data/models/clan_summary.h"
#include "data/models/player_summary.h"

namespace hub_data {

MetricMap clanMetrics(const ClanStatMetrics &m)
{
    const qint64 finished = m.wins + m.losses + m.draws;
    // The map keeps insertion order, so the assignments follow the order of HubMetric::clanSet();
    // moving one reorders the map.
    MetricMap out;
    out[HubMetric::hitRate] = m.hitRate;
    out[HubMetric::destruction] = m.avgDestruction;
    out[HubMetric::stars] = m.avgStars;
    out[HubMetric::wars] = double(m.wars);
    // 6 wins, 3 losses and 1 draw give 0.6, which normalize turns into 60.
    out[HubMetric::winRate] = finished > 0 ? double(m.wins) / double(finished) : 0.0;
    out[HubMetric::missed] = double(m.missedAttacks);
    out[HubMetric::failRate] = m.failRate;
    out[HubMetric::safetyFloor] = m.safetyFloor;
    out[HubMetric::defense] = m.avgDefenseDestruction;
    return out;
}

MetricMap playerMetrics(const PlayerStatMetrics &m)
{
    // Same rule as above, here with the order of HubMetric::playerSet().
    MetricMap out;
    out[HubMetric::hitRate] = m.hitRate;
    out[HubMetric::destruction] = m.avgDestruction;
    out[HubMetric::stars] = m.avgStars;
    out[HubMetric::wars] = double(m.wars);
    out[HubMetric::missed] = double(m.missedAttacks);
    out[HubMetric::duration] = m.avgDurationSeconds;
    out[HubMetric::defense] = m.avgDefenseDestruction;
    return out;
}

} // namespace hub_data
