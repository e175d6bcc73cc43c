// Clan metrics and the recent war rows of the clan summary.
//
// The per-record work reads only the facts taken out when a record was made: no JSON lookups, no
// texts and no date conversions per record, so that a thousand wars aggregate in well under a
// millisecond. "Now" is read from the clock once per call.

#include "data/engines/clan_metrics.h"

#include "core/l10n.h"
#include "core/time/clock.h"
#include "data/engines/member_scouting.h"
#include "data/engines/record_readings.h"
#include "data/engines/war_filter.h"
#include "data/engines/war_result.h"
#include "data/models/attack_outcome.h"
#include "data/models/war_readings.h"

#include <algorithm>
#include <array>
#include <cmath>

using record_readings::round1;
using record_readings::round2;

using war_readings::roundedWhole;
using war_readings::slugOf;

namespace clan_metrics {

namespace {

constexpr int kRecentRows = 30;
constexpr qint64 kDefaultTeamSize = 5;

struct HeavyArgs {
    const RawRecords &wars;
    const DatePeriod &period;
    const std::optional<DatePeriod> &comparePeriod;
    std::optional<Modality> modality;
    std::optional<int> teamSize;
    std::optional<WarTypeFilter> warType;
};

ClanHeavyOut heavyOf(const HeavyArgs &in, const RawRecords *inRange)
{
    RawRecords filtered;
    if (!inRange) {
        filtered = war_filter::filterClanWars(in.wars, in.period, in.modality, in.teamSize, in.warType);
        inRange = &filtered;
    }
    ClanHeavyOut out;
    out.metrics = aggregateClanMetrics(*inRange);
    if (in.comparePeriod) {
        out.compareMetrics = aggregateClanMetrics(
            war_filter::filterClanWars(in.wars, *in.comparePeriod, in.modality, in.teamSize, in.warType));
    }
    out.scouting = member_scouting::buildClanMembersScouting(*inRange, in.wars);
    return out;
}

QString trimmedText(json::Element obj, std::initializer_list<std::string_view> keys)
{
    return json::toText(json::member(obj, keys)).trimmed();
}

// The opponent's name or tag: the record's own, else the first line (in map order) that has one.
QString opponentField(const RawRecord &record, const std::vector<const RawLine *> &lines,
                      std::initializer_list<std::string_view> keys)
{
    QString value = trimmedText(record.object(), keys);
    if (!value.isEmpty())
        return value;
    for (const RawLine *line : lines) {
        value = trimmedText(line->object, keys);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

ClanWarMemberPerformance memberOf(const RawLine &line)
{
    static constexpr std::array<std::string_view, 6> kKeys{"tag",  "name",      "bestOpponentAttackDuration",
                                                           "army", "baseStyle", "attackDetails"};
    const auto v = json::pick(line.object, kKeys);
    ClanWarMemberPerformance m;
    m.tag = json::toText(v[0]);
    m.name = json::toText(v[1]);
    m.townhallLevel = line.townhallLevel;
    m.mapPosition = line.mapPosition;
    m.attacks = line.hasAttacks ? line.attacks : 1;
    m.stars = line.stars;
    m.destruction = line.destruction;
    m.durationSeconds = roundedWhole(line.duration);
    m.defenseStars = line.bestStars;
    m.defenseDestruction = line.bestDestruction;
    m.defenseDurationSeconds = json::toInt(v[2]);
    m.opponentAttacks = line.opponentAttacks;
    m.army = slugOf(v[3]);
    m.baseStyle = slugOf(v[4]);
    m.attackDetails = WarAttackDetail::listFrom(v[5]);
    return m;
}

} // namespace

ClanSummary buildClanSummaryFromWars(
    const RawRecords &records, const std::optional<DatePeriod> &comparePeriod,
    std::optional<Modality> modality, const DatePeriod &period, const QStringList &clanTags,
    std::optional<int> teamSize, std::optional<WarTypeFilter> warType, std::optional<ClanHeavyOut> heavy)
{
    const RawRecords inRange = war_filter::filterClanWars(records, period, modality, teamSize, warType);
    if (!heavy)
        heavy = heavyOf(HeavyArgs{records, period, comparePeriod, modality, teamSize, warType}, &inRange);

    const RawRecord first = records.empty() ? RawRecord() : records.front();
    ClanSummary summary;
    const qsizetype rows = std::min<qsizetype>(qsizetype(inRange.size()), kRecentRows);
    summary.recentWars.reserve(rows);
    for (qsizetype i = 0; i < rows; ++i)
        summary.recentWars.append(recentWarRow(inRange[size_t(i)], first));

    const QString firstTag = clanTags.isEmpty() ? QString() : clanTags.front();
    if (clanTags.size() <= 1) {
        const json::Value nameValue = first.isValid() ? first.member("clanName") : json::Value();
        const json::Value tagValue = first.isValid() ? first.member("clanTag") : json::Value();
        summary.name = json::toText(nameValue, firstTag);
        summary.tag = json::toText(tagValue, firstTag);
    } else {
        summary.name = QString::number(clanTags.size()) + QLatin1Char(' ') +
                       L10n::tr("clãs agrupados", "grouped clans", "clanes agrupados");
        summary.tag = clanTags.join(QLatin1Char(','));
    }
    summary.metrics = heavy->metrics;
    summary.compareMetrics = heavy->compareMetrics;
    summary.scouting = heavy->scouting;
    return summary;
}

ClanHeavyOut clanHeavy(const ClanHeavyIn &in, const RawRecords *inRange)
{
    return heavyOf(HeavyArgs{in.wars, in.period, in.comparePeriod, in.modality, in.teamSize, in.warType},
                   inRange);
}

ClanHeavyOut clanHeavyEntry(const ClanHeavyIn &in)
{
    return clanHeavy(in);
}

QString computeClanWarResult(const RawRecord &record)
{
    return warResultText(warResultOf(record.facts(), Clock::current().msecsSinceEpoch()));
}

ClanStatMetrics aggregateClanMetrics(const RawRecords &records)
{
    ClanStatMetrics m;
    if (records.empty())
        return m;
    const qint64 nowMs = Clock::current().msecsSinceEpoch();
    qint64 possible = 0;
    AttackOutcomeSplit split;
    double destructionSum = 0, durationSum = 0, defenseStarSum = 0, defenseDestructionSum = 0;
    for (const RawRecord &record : records) {
        const RawRecord::Facts &f = record.facts();
        const WarResult result = warResultOf(f, nowMs);
        qint64 made = 0;
        for (const RawLine &line : f.players) {
            const qint64 a = line.attacks;
            const AttackOutcomeSplit s = splitAttackOutcomes(a, line.stars);
            split.triples += s.triples;
            split.twos += s.twos;
            split.oneStars += s.oneStars;
            split.fails += s.fails;
            made += a;
            m.stars += line.stars;
            if (a >= 1) {
                destructionSum += line.destruction * double(a);
                durationSum += line.duration * double(a);
            }
            if (line.opponentAttacks >= 1) {
                ++m.defenses;
                defenseStarSum += line.bestStarsReal;
                defenseDestructionSum += line.bestDestruction;
                if (line.bestStarsReal < 3)
                    ++m.defenseHolds;
            }
        }
        m.attacks += made;
        if (result == WarResult::InWar || result == WarResult::Preparation) {
            // Attacks still to come are not missed.
            possible += made;
        } else {
            const qint64 perMember = f.attacksPerMember >= 1 ? f.attacksPerMember : 1;
            const qint64 size = f.teamSize >= 1 ? f.teamSize : qint64(f.players.size());
            possible += perMember * size;
        }
        if (result == WarResult::Win)
            ++m.wins;
        else if (result == WarResult::Loss)
            ++m.losses;
        else if (result == WarResult::Draw)
            ++m.draws;
    }
    m.wars = qint64(records.size());
    m.missedAttacks = std::max<qint64>(0, possible - m.attacks);
    if (m.attacks >= 1) {
        const double n = double(m.attacks);
        m.avgStars = round2(double(m.stars) / n);
        m.hitRate = round2(double(m.stars) / (3.0 * n));
        m.avgDestruction = round2(destructionSum / n);
        m.avgDurationSeconds = round1(durationSum / n);
    }
    if (const int classified = split.classified(); classified >= 1) {
        m.safetyFloor = round2(double(split.triples + split.twos) / classified);
        m.failRate = round2(double(split.oneStars + split.fails) / classified);
    }
    if (m.defenses >= 1) {
        m.avgDefenseDestruction = round2(defenseDestructionSum / double(m.defenses));
        m.avgDefenseStars = round2(defenseStarSum / double(m.defenses));
    }
    return m;
}

RecentClanWar recentWarRow(const RawRecord &record, const RawRecord &first)
{
    const RawRecord::Facts &f = record.facts();
    const json::Element obj = record.object();

    std::vector<const RawLine *> lines;
    lines.reserve(f.players.size());
    for (const RawLine &line : f.players)
        lines.push_back(&line);
    std::stable_sort(lines.begin(), lines.end(),
                     [](const RawLine *a, const RawLine *b) { return a->mapPosition < b->mapPosition; });

    RecentClanWar row;
    row.stars = f.clanStars;
    row.opponentStars = f.opponentStarsSum;
    row.hitRate =
        round2(f.clanAttacks >= 1 ? double(f.clanStars) / (3.0 * double(f.clanAttacks)) : f.hitRate);
    if (!lines.empty()) {
        row.warKey = json::readText(lines.front()->object, "warKey");
    } else {
        row.warKey = json::readText(obj, "clanTag") + QLatin1Char('_') + json::readText(obj, "startTime");
    }
    if (f.teamSize >= 1)
        row.teamSize = f.teamSize;
    else if (!lines.empty())
        row.teamSize = qint64(lines.size());
    else
        row.teamSize = kDefaultTeamSize;
    row.opponentName = opponentField(record, lines, {"opponentName", "opponentClanName"});
    row.opponentTag = opponentField(record, lines, {"opponentTag", "opponentClanTag"});
    row.date = record_readings::clanWarDate(record);
    row.modality = QString::fromStdString(f.modality);
    row.result = computeClanWarResult(record);
    row.avgDestruction = f.clanDestruction;
    double opponentDestruction = 0;
    for (const RawLine *line : lines)
        opponentDestruction += line->bestDestruction;
    row.opponentDestruction = opponentDestruction / double(row.teamSize);
    const json::Value fallbackName = first.isValid() ? first.member("clanName") : json::Value();
    row.clanName = json::toText(record.member("clanName"), json::toText(fallbackName));
    row.members.reserve(qsizetype(lines.size()));
    for (const RawLine *line : lines)
        row.members.append(memberOf(*line));
    row.state = record.text("state");
    return row;
}

} // namespace clan_metrics
