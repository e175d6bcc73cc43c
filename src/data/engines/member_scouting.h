#pragma once

// Scouting cards: one per member seen in a clan's war records, and the card of a player summary.

#include "data/models/clan_member_scouting.h"
#include "data/models/player_summary.h"
#include "data/models/raw_record.h"

#include <QList>
#include <QString>

namespace clan_metrics {
class MetricsSum;
} // namespace clan_metrics

namespace member_scouting {

// One card per member seen in `all`, best first; the figures come from `inRange`. `metrics`, when
// given, gets every record of `inRange` in order, its lines summed in the same pass as the cards'.
QList<ClanMemberScouting> buildClanMembersScouting(const RawRecords &inRange, const RawRecords &all,
                                                   clan_metrics::MetricsSum *metrics = nullptr);
// The scouting card of a player summary; the name and level given win over the summary's.
ClanMemberScouting buildScoutingForPlayerSummary(const PlayerSummary &summary, const QString &displayName,
                                                 qint64 townhallLevel);

} // namespace member_scouting
