#pragma once

// The result of a clan war record by its pre-read facts, for the aggregation's hot paths.

#include "data/models/raw_record.h"

#include <QString>

enum class WarResult { InWar, Preparation, Waiting, Win, Loss, Draw };

// clan_metrics::computeClanWarResult without building texts; nowMs is the current instant.
WarResult warResultOf(const RawRecord::Facts &facts, qint64 nowMs);
// "IN_WAR", "PREPARATION", "WAITING", "WIN", "LOSS", "DRAW".
QString warResultText(WarResult result);

// The war's attacks are still to come (results IN_WAR and PREPARATION): only the attacks made count
// as possible ones.
inline bool attacksStillToCome(const RawRecord::Facts &facts, qint64 nowMs)
{
    const WarResult r = warResultOf(facts, nowMs);
    return r == WarResult::InWar || r == WarResult::Preparation;
}
