#pragma once

// Readings of raw war records shared by the clan aggregation, the series and the player records: dates,
// modality, the attack rows and possible attacks of a player war record, and rounding.

#include "core/json/json_read.h"
#include "data/models/recent_player_war.h"
#include "data/models/raw_record.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <cmath>

namespace record_readings {

// Rounding half away from zero to one and two decimals.
double round1(double value);
double round2(double value);
// Sums and averages of outside data: infinity and NaN read as 0.
inline double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// None or an unparsable text give the current local time.
QDateTime parseDate(const json::Value &value);
// "endTime" or "timestamp" or "startTime": the first present one, parsed; now when it does not.
QDateTime clanWarDate(const RawRecord &record);
// The instant of clanWarDate in ms since the epoch, without making a local time when the record's
// facts hold it.
qint64 clanWarMs(const RawRecord &record);
QString resolveModality(const RawRecord &record);

// Newest first by "endTime", else "timestamp", else "startTime" (unreadable counts as now).
RawRecords sortWarsDesc(RawRecords records);

// --- Player war records.
QList<PlayerAttackDetail> buildPlayerAttackDetails(json::Element record);
qint64 possibleAttacksForPlayerRecord(json::Element record);

} // namespace record_readings
