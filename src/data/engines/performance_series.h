#pragma once

// Performance series of a clan and of a player: one point per war of the period, oldest first.

#include "data/models/date_period.h"
#include "data/models/performance.h"
#include "data/models/raw_record.h"

#include <QList>

namespace performance_series {

// The performance of a clan's fetched records (newest first).
ClanPerformance buildClanPerformance(const RawRecords &records, const DatePeriod &period,
                                     const ClanPerformanceOptions &options);
QList<PerformanceSeriesPoint> buildClanSeries(const RawRecords &records);
// The performance of a player's fetched records (newest first).
PlayerPerformance buildPlayerPerformance(const RawRecords &records, const DatePeriod &period,
                                         const PlayerPerformanceOptions &options);
QList<PerformanceSeriesPoint> buildPlayerSeries(const RawRecords &records);

} // namespace performance_series
