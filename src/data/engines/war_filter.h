#pragma once

// Which war records pass a screen's filters: the period, modality, team size, war type and clans.

#include "data/models/date_period.h"
#include "data/models/modality.h"
#include "data/models/raw_record.h"
#include "data/models/war_type_filter.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace war_filter {

// The clan records dated within the period's local days that match the filters, in their order. A
// war under way passes for the periods that hold today.
RawRecords filterClanWars(const RawRecords &records, const DatePeriod &period,
                          std::optional<Modality> modality = std::nullopt,
                          std::optional<int> teamSize = std::nullopt,
                          std::optional<WarTypeFilter> warType = std::nullopt);
bool isLiveClanWar(const RawRecord &record);
// Whether the record's state is preparation, battle day or ended: what a reply's "current" must
// show to count as a war (it may be {} or {"state":"notInWar"}).
bool hasWarState(const RawRecord &record);
QString resolveWarCategory(const RawRecord &record);
bool matchesModality(const RawRecord &record, std::optional<Modality> modality);
bool matchesTeamSize(const RawRecord &record, std::optional<int> teamSize);
bool matchesWarType(const RawRecord &record, std::optional<WarTypeFilter> warType);

// The request-form clanTags when given, else the request-form clanTag; none when both are blank.
std::optional<QSet<QString>> resolveClanFilterSet(const QString &clanTag, const QStringList &clanTags);
// True without a set and for a record without a clan.
bool matchesClanSet(const RawRecord &record, const std::optional<QSet<QString>> &clanSet);

} // namespace war_filter
