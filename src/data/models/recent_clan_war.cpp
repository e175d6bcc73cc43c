/*
 * Converts one war of a clan, with its member lines, between JSON and plain values, and answers
 * the questions asked of such a row. Reading goes from the member lines to the war around them,
 * since the team size may fall back on the number of lines. Where a reading accepts several names,
 * toJson writes the first of them, so a written row is read back by the same functions. State and
 * result are kept as text, and the helpers at the end compare them without regard to case or outer
 * spaces.
 */
#include "data/models/recent_clan_war.h"

#include "core/l10n.h"
#include "core/time/clock.h"
#include "core/time/iso8601.h"
#include "data/models/war_readings.h"

using war_readings::slugOf;

namespace {

// The whole-number reading of a present value, else the default.
qint64 intOr(const json::Value &v, qint64 missing)
{
    // The default stands in only for an absent or null member; a present 0 stays 0.
    return v ? json::toInt(v) : missing;
}

// Both spellings occur as wire text: "inWar" upper-cases to INWAR, "in_war" to IN_WAR.
bool isInWarText(const QString &s)
{
    const QString u = s.trimmed().toUpper();
    return u == QLatin1String("IN_WAR") || u == QLatin1String("INWAR");
}

} // namespace

// One reader serves two shapes: each key list begins with the row form's name and goes on to the
// names a raw record's line uses. Changing the order changes which value wins when an object
// carries both.
ClanWarMemberPerformance ClanWarMemberPerformance::fromJson(json::Element obj)
{
    ClanWarMemberPerformance m;
    m.tag = json::readText(obj, "tag");
    m.name = json::readText(obj, "name");
    m.townhallLevel = json::readInt(obj, "townhallLevel");
    m.mapPosition = json::readInt(obj, "mapPosition");
    // A line that doesn't say how many attacks were made counts as one attack, while an explicit 0
    // is kept as no attack.
    m.attacks = intOr(json::member(obj, "attacks"), 1);
    m.stars = json::readInt(obj, "stars");
    m.destruction =
        json::toReal(json::member(obj, {"destruction", "avgDestructionPercentage", "avgDestruction"}));
    // 180 is used only when neither name is present. The whole reading drops a fraction, so an
    // average of 95.6 becomes 95.
    m.durationSeconds = intOr(json::member(obj, {"durationSeconds", "avgDuration"}), 180);
    m.defenseStars = json::toInt(json::member(obj, {"defenseStars", "bestOpponentAttackStars"}));
    m.defenseDestruction =
        json::toReal(json::member(obj, {"defenseDestruction", "bestOpponentAttackDestructionPercentage"}));
    m.defenseDurationSeconds =
        intOr(json::member(obj, {"defenseDurationSeconds", "bestOpponentAttackDuration"}), 180);
    m.opponentAttacks = intOr(json::member(obj, "opponentAttacks"), 1);
    m.army = slugOf(json::member(obj, "army"));
    m.baseStyle = slugOf(json::member(obj, "baseStyle"));
    m.attackDetails = WarAttackDetail::listFrom(json::member(obj, "attackDetails"));
    return m;
}

// Army, base style and attack details are written only when there is something to write, so an
// unset value stays distinguishable from an empty text.
json::Ordered ClanWarMemberPerformance::toJson() const
{
    json::Ordered o = json::Ordered::object();
    o["tag"] = json::toStd(tag);
    o["name"] = json::toStd(name);
    o["townhallLevel"] = townhallLevel;
    o["mapPosition"] = mapPosition;
    o["attacks"] = attacks;
    o["stars"] = stars;
    o["destruction"] = destruction;
    o["durationSeconds"] = durationSeconds;
    o["defenseStars"] = defenseStars;
    o["defenseDestruction"] = defenseDestruction;
    o["defenseDurationSeconds"] = defenseDurationSeconds;
    o["opponentAttacks"] = opponentAttacks;
    if (army)
        o["army"] = json::toStd(*army);
    if (baseStyle)
        o["baseStyle"] = json::toStd(*baseStyle);
    if (!attackDetails.isEmpty()) {
        json::Ordered list = json::Ordered::array();
        for (const WarAttackDetail &d : attackDetails)
            list.push_back(d.toJson());
        o["attackDetails"] = std::move(list);
    }
    return o;
}

// An argument of nullopt means "keep", so this can replace an army or base style but cannot clear
// one.
ClanWarMemberPerformance ClanWarMemberPerformance::copyWith(std::optional<QString> newArmy,
                                                            std::optional<QString> newBaseStyle) const
{
    ClanWarMemberPerformance m = *this;
    if (newArmy)
        m.army = std::move(newArmy);
    if (newBaseStyle)
        m.baseStyle = std::move(newBaseStyle);
    return m;
}

RecentClanWar RecentClanWar::fromJson(json::Element obj)
{
    RecentClanWar w;
    for (json::Element e : json::objects(json::member(obj, "members")))
        w.members.push_back(ClanWarMemberPerformance::fromJson(e));

    // The state keeps its own letter case for writing back; only the copy used for the comparisons
    // below is upper-cased.
    w.state = json::readText(obj, "state").trimmed();
    const QString upperState = w.state.toUpper();
    // A running or coming war takes its result from the state, whatever "result" says: state
    // "inWar" with result "WIN" gives IN_WAR. For other states the stored result counts, or DRAW
    // without one.
    if (isInWarText(upperState))
        w.result = QStringLiteral("IN_WAR");
    else if (upperState == QLatin1String("PREPARATION"))
        w.result = QStringLiteral("PREPARATION");
    else
        w.result = json::readText(obj, "result", QStringLiteral("DRAW"));

    w.warKey = json::readText(obj, "warKey");
    const auto date = iso8601::parse(json::readText(obj, "date"));
    // A date that cannot be parsed becomes the current time, so reading the same row twice can
    // give two values that do not compare equal.
    w.date = date ? date->toLocalTime() : Clock::current().now();
    w.modality = json::readText(obj, "modality", QStringLiteral("NORMAL"));
    w.stars = json::readInt(obj, "stars");
    w.opponentStars = json::readInt(obj, "opponentStars");
    w.hitRate = json::readReal(obj, "hitRate");
    w.avgDestruction = json::readReal(obj, "avgDestruction");
    w.opponentDestruction = 0; // not part of the row form
    w.clanName = json::readText(obj, "clanName");
    w.opponentName = json::toText(json::member(obj, {"opponentName", "opponentClanName", "opponentTag"}));
    w.opponentTag = json::toText(json::member(obj, {"opponentTag", "opponentClanTag"}));
    // A size below 1 counts as unknown: 0 with 15 member lines gives 15, and 0 without lines gives
    // 5.
    const qint64 teamSize = json::readInt(obj, "teamSize");
    if (teamSize >= 1)
        w.teamSize = teamSize;
    else if (!w.members.isEmpty())
        w.teamSize = w.members.size();
    else
        w.teamSize = 5;
    return w;
}

// opponentDestruction is left out, so a war that has one comes back from fromJson with 0 and no
// longer equals the value that was written.
json::Ordered RecentClanWar::toJson() const
{
    json::Ordered o = json::Ordered::object();
    o["warKey"] = json::toStd(warKey);
    o["date"] = json::toStd(iso8601::write(date));
    o["modality"] = json::toStd(modality);
    o["result"] = json::toStd(result);
    o["stars"] = stars;
    o["opponentStars"] = opponentStars;
    o["hitRate"] = hitRate;
    o["avgDestruction"] = avgDestruction;
    o["clanName"] = json::toStd(clanName);
    o["opponentName"] = json::toStd(opponentName);
    o["opponentTag"] = json::toStd(opponentTag);
    o["teamSize"] = teamSize;
    json::Ordered list = json::Ordered::array();
    for (const ClanWarMemberPerformance &m : members)
        list.push_back(m.toJson());
    o["members"] = std::move(list);
    o["state"] = json::toStd(state);
    return o;
}

// Only the lines change. The team size, stars and averages stay as they were, even when the new
// list has another length.
RecentClanWar RecentClanWar::copyWith(QList<ClanWarMemberPerformance> newMembers) const
{
    RecentClanWar w = *this;
    w.members = std::move(newMembers);
    return w;
}

// Either field is enough, so a war with an empty state still counts as running when its result
// says so.
bool RecentClanWar::isInWar() const
{
    return isInWarText(state) || isInWarText(result);
}

bool RecentClanWar::isPreparation() const
{
    const auto prep = [](const QString &s) { return s.trimmed().toUpper() == QLatin1String("PREPARATION"); };
    return prep(state) || prep(result);
}

bool RecentClanWar::isWaitingResult() const
{
    return result.trimmed().toUpper() == QLatin1String("WAITING");
}

// Repeats the fallback of fromJson because a value filled in field by field may still have the
// default teamSize of 0.
qint64 RecentClanWar::effectiveTeamSize() const
{
    if (teamSize > 0)
        return teamSize;
    if (!members.isEmpty())
        return members.size();
    return 5;
}

QString RecentClanWar::warMatchupLabel(const QString &fallbackClanName) const
{
    return war_readings::matchupLabel(clanName, fallbackClanName, opponentName, effectiveTeamSize());
}
