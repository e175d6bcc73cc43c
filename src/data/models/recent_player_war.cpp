#include "data/models/recent_player_war.h"

#include "core/l10n.h"
#include "core/time/iso8601.h"
#include "data/repositories/stats_repository.h"
#include "state/tactical_catalog.h"

#include <cmath>
#include <limits>

namespace {

// Half away from zero to a whole number, saturating at the ends of the range.
qint64 roundedWhole(double value)
{
    const double r = std::round(value);
    if (!(r > double(std::numeric_limits<qint64>::min())))
        return std::numeric_limits<qint64>::min();
    if (!(r < double(std::numeric_limits<qint64>::max())))
        return std::numeric_limits<qint64>::max();
    return qint64(r);
}

// Absent or null stays absent; anything else becomes its slug, absent when that is empty.
std::optional<QString> slugOf(const json::Value &v)
{
    if (!v)
        return std::nullopt;
    return TacticalCatalog::normalizeOrNull(json::toText(v));
}

} // namespace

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

RecentPlayerWar RecentPlayerWar::fromRecord(json::Element record)
{
    RecentPlayerWar w;
    w.warKey = json::readText(record, "warKey");
    w.date = StatsRepository::parseDate(json::member(record, "timestamp"));
    w.modality = QString::fromStdString(raw_record::resolveModality(record));
    w.attacks = json::readInt(record, "attacks");
    w.possibleAttacks = StatsRepository::possibleAttacksForPlayerRecord(record);
    w.stars = json::readInt(record, "stars");
    w.avgDestruction = json::toReal(json::member(record, {"avgDestructionPercentage", "avgDestruction"}));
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
    w.teamSize = teamSize < 1 ? 5 : teamSize;
    w.army = slugOf(json::member(record, "army"));
    w.baseStyle = slugOf(json::member(record, "baseStyle"));
    w.attacksDetail = StatsRepository::buildPlayerAttackDetails(record);
    w.attackDetails = WarAttackDetail::listFrom(json::member(record, "attackDetails"));
    w.state = json::readText(record, "state");
    return w;
}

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

bool RecentPlayerWar::isInWar() const
{
    const QString s = state.trimmed().toUpper();
    return s == QLatin1String("IN_WAR") || s == QLatin1String("INWAR");
}

QString RecentPlayerWar::warMatchupLabel(const QString &fallbackClanName) const
{
    const QString own = (clanName.trimmed().isEmpty() ? fallbackClanName : clanName).trimmed();
    QString opponent = opponentName.trimmed();
    if (opponent.isEmpty() || (!own.isEmpty() && own.toLower() == opponent.toLower()))
        opponent = L10n::tr("vs Oponente", "vs Opponent", "vs Oponente");
    const QString n = QString::number(teamSize < 1 ? 5 : teamSize);
    return opponent + QLatin1String(" (") + n + QLatin1Char('v') + n + QLatin1Char(')');
}
