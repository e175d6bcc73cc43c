#pragma once

// Scouting cards: one per member seen in a clan's war records, and the card of a player summary.

#include "data/models/clan_member_scouting.h"
#include "data/models/player_summary.h"
#include "data/models/raw_record.h"

#include <QList>
#include <QString>

#include <functional>

namespace member_scouting {

// One card per member seen in `all`, best first; the figures come from `inRange`. `eachInRange`, when
// given, is called with every record of `inRange` in order while its lines are summed, for a caller
// that sums the same lines in the same pass.
QList<ClanMemberScouting>
buildClanMembersScouting(const RawRecords &inRange, const RawRecords &all,
                         const std::function<void(const RawRecord::Facts &)> &eachInRange = {});
// The scouting card of a player summary; the name and level given win over the summary's.
ClanMemberScouting buildScoutingForPlayerSummary(const PlayerSummary &summary, const QString &displayName,
                                                 qint64 townhallLevel);

} // namespace member_scouting
