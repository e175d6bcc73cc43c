#pragma once

// The aggregated statistics of a clan or a player as metric maps, in the key order of the metric
// set. Values are stored as the statistics give them; whoever compares or subtracts two values of a
// pct metric normalises both first.

#include "data/hub/hub_metric.h"

struct ClanStatMetrics;
struct PlayerStatMetrics;

namespace hub_data {

// All nine metrics of the clan set; winRate is wins ÷ (wins + losses + draws) as a fraction, 0
// without a finished war.
MetricMap clanMetrics(const ClanStatMetrics &m);
// All seven metrics of the player set.
MetricMap playerMetrics(const PlayerStatMetrics &m);

} // namespace hub_data
