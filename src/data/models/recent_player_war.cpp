/*
 * Builds the row of one player's war from a raw record, and writes that row as JSON. Data runs one
 * way here: fromRecord gathers the figures, partly through the shared readings of record_readings
 * and war_readings, and toJson writes the result under the row's own names. The remaining methods
 * work on the finished value and do not go back to the record.
 */
#include "data/models/recent_player_war.h"

#include "core/l10n.h"
#include "core/time/iso8601.h"
#include "data/engines/record_readings.h"
#include "data/models/war_readings.h"

#include <cmath>
#include <limits>

using war_readings::roundedWhole;
using war_readings::slugOf;

namespace {} // namespace

json::Ordered PlayerAttackDetail::toJson() const
{
    json::Ordered o = json::Ordered::object();
    o["order"] = order;
    o["targetName"] = json::toStd(targetName);
    o["stars"] = stars;
    o["destruction"] = destruction;
    o["durationSeconds"] = durationSeconds;
    return o;
}

// The raw record's names come first in the key lists and the row's names second, the reverse of
// ClanWarMemberPerformance::fromJson. The order matters when an object carries both.
RecentPlayerWar RecentPlayerWar::fromRecord(json::Element record)
{
    RecentPlayerWar w;
    w.warKey = json::readText(record, "warKey");
    w.date = record_readings::parseDate(json::member(record, "timestamp"));
    w.modality = QString::fromStdString(raw_record::resolveModality(record));
    w.attacks = json::readInt(record, "attacks");
    w.possibleAttacks = record_readings::possibleAttacksForPlayerRecord(record);
    w.stars = json::readInt(record, "stars");
    w.avgDestruction = json::toReal(json::member(record, {"avgDestructionPercentage", "avgDestruction"}));
    // Read as a real number first and made whole by roundedWhole afterwards; a direct whole
    // reading would drop the fraction before it could count.
    w.durationSeconds = roundedWhole(json::toReal(json::member(record, {"avgDuration", "durationSeconds"})));
    w.defenseStars = json::toInt(json::member(record, {"bestOpponentAttackStars", "defenseStars"}));
    w.defenseDestruction =
        json::toReal(json::member(record, {"bestOpponentAttackDestructionPercentage", "defenseDestruction"}));
    w.defenseDurationSeconds =
        json::toInt(json::member(record, {"bestOpponentAttackDuration", "defenseDurationSeconds"}));
    w.opponentAttacks = json::readInt(record, "opponentAttacks");
    w.clanName = json::readText(record, "clanName");
    w.opponentName = json::toText(json::member(record, {"opponentName", "opponentClanName"}));
    const qint64 teamSize = json::readInt(record, "teamSize");
    // A missing, zero or negative size becomes 5, while 15 stays 15. No member lines exist here to
    // count instead.
    w.teamSize = teamSize < 1 ? 5 : teamSize;
    w.army = slugOf(json::member(record, "army"));
    w.baseStyle = slugOf(json::member(record, "baseStyle"));
    // Two lists with nearly the same name: attacksDetail holds rows built from the record as a
    // whole, attackDetails holds what the record's own "attackDetails" member lists. They have
    // different types and are written under different keys.
    w.attacksDetail = record_readings::buildPlayerAttackDetails(record);
    w.attackDetails = WarAttackDetail::listFrom(json::member(record, "attackDetails"));
    w.state = json::readText(record, "state");
    return w;
}

// "attacksDetail" is written even when it is empty, but "attackDetails", "army" and "baseStyle"
// are left out when there is nothing in them. A reader has to accept their absence.
json::Ordered RecentPlayerWar::toJson() const
{
    json::Ordered o = json::Ordered::object();
    o["warKey"] = json::toStd(warKey);
    o["date"] = json::toStd(iso8601::write(date));
    o["modality"] = json::toStd(modality);
    o["result"] = ""; // a player's row carries no result of its own
    o["attacks"] = attacks;
    o["possibleAttacks"] = possibleAttacks;
    o["stars"] = stars;
    o["avgDestruction"] = avgDestruction;
    o["durationSeconds"] = durationSeconds;
    o["defenseStars"] = defenseStars;
    o["defenseDestruction"] = defenseDestruction;
    o["defenseDurationSeconds"] = defenseDurationSeconds;
    o["opponentAttacks"] = opponentAttacks;
    o["clanName"] = json::toStd(clanName);
    o["opponentName"] = json::toStd(opponentName);
    o["teamSize"] = teamSize;
    if (army)
        o["army"] = json::toStd(*army);
    if (baseStyle)
        o["baseStyle"] = json::toStd(*baseStyle);
    json::Ordered rows = json::Ordered::array();
    for (const PlayerAttackDetail &row : attacksDetail)
        rows.push_back(row.toJson());
    o["attacksDetail"] = std::move(rows);
    if (!attackDetails.isEmpty()) {
        json::Ordered list = json::Ordered::array();
        for (const WarAttackDetail &d : attackDetails)
            list.push_back(d.toJson());
        o["attackDetails"] = std::move(list);
    }
    o["state"] = json::toStd(state);
    return o;
}

// As nullopt keeps the current value, an army or base style can be replaced here but not removed.
RecentPlayerWar RecentPlayerWar::copyWith(std::optional<QString> newArmy,
                                          std::optional<QString> newBaseStyle) const
{
    RecentPlayerWar w = *this; // QList copies share their data
    if (newArmy)
        w.army = std::move(newArmy);
    if (newBaseStyle)
        w.baseStyle = std::move(newBaseStyle);
    return w;
}

// Only the state is asked, since this row has no result field to fall back on as RecentClanWar
// does.
bool RecentPlayerWar::isInWar() const
{
    const QString s = state.trimmed().toUpper();
    return s == QLatin1String("IN_WAR") || s == QLatin1String("INWAR");
}

// The size is checked again because teamSize is a public field and may have been set to something
// below 1 after fromRecord.
QString RecentPlayerWar::warMatchupLabel(const QString &fallbackClanName) const
{
    return war_readings::matchupLabel(clanName, fallbackClanName, opponentName, teamSize < 1 ? 5 : teamSize);
}
