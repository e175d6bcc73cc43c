#pragma once

// The clan summary of raw war records: filtered metrics, the compared period, member scouting and the
// recent war rows. Pure: the caller feeds the tactical catalog with the rows' slugs.

#include "data/models/clan_summary.h"
#include "data/models/date_period.h"
#include "data/models/modality.h"
#include "data/models/raw_record.h"
#include "data/models/war_type_filter.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace clan_metrics {

ClanSummary buildClanSummaryFromWars(const RawRecords &records, const std::optional<DatePeriod> &comparePeriod,
                                     std::optional<Modality> modality, const DatePeriod &period,
                                     const QStringList &clanTags, std::optional<int> teamSize,
                                     std::optional<WarTypeFilter> warType,
                                     std::optional<ClanHeavyOut> heavy = std::nullopt);
// inRange, when given, is the records already filtered by the input's period and filters.
ClanHeavyOut clanHeavy(const ClanHeavyIn &in, const RawRecords *inRange = nullptr);
// The background worker's entry.
ClanHeavyOut clanHeavyEntry(const ClanHeavyIn &in);
// The result of a war by its own player lines.
QString computeClanWarResult(const RawRecord &record);
ClanStatMetrics aggregateClanMetrics(const RawRecords &records);
// The row of a record; `first` is the first record of the whole list (fallback clan name).
RecentClanWar recentWarRow(const RawRecord &record, const RawRecord &first);

} // namespace clan_metrics
