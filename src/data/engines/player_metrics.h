#pragma once

// A player summary of the player's war records. Pure: the caller feeds the tactical catalog with the
// rows' slugs.

#include "data/models/date_period.h"
#include "data/models/modality.h"
#include "data/models/player_summary.h"
#include "data/models/profiles.h"
#include "data/models/raw_record.h"
#include "data/models/war_type_filter.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace player_metrics {

// `records` newest first; the identity comes from the first of them, whatever the filters.
PlayerSummary buildPlayerSummaryFromRecords(const RawRecords &records, const QString &clanTag,
                                            const QStringList &clanTags,
                                            const std::optional<DatePeriod> &comparePeriod,
                                            std::optional<Modality> modality, const QString &tag,
                                            const DatePeriod &period, std::optional<int> teamSize,
                                            std::optional<WarTypeFilter> warType);
PlayerStatMetrics aggregatePlayerMetrics(const RawRecords &records);
// The clans of the records within the period's local days, most wars first (ties in record order).
QList<PlayerClan> playerClans(const RawRecords &records, const DatePeriod &period,
                              std::optional<Modality> modality, std::optional<int> teamSize,
                              WarTypeFilter warType);
// The profile's clan name (empty for a player in no clan) when the profile has a name; else the
// fallback.
QString currentClanName(const std::optional<PlayerProfile> &profile, const QString &fallback);

} // namespace player_metrics
