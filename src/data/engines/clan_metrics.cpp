// Clan metrics and the recent war rows of the clan summary.
//
// The per-record work reads only the facts taken out when a record was made: no JSON lookups, no
// texts and no date conversions per record, so that a thousand wars aggregate in well under a
// millisecond. "Now" is read from the clock once per call.

#include "data/engines/clan_metrics.h"

#include "core/l10n.h"
#include "core/saturating.h"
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

using record_readings::finiteOrZero;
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

// A line and the members only the rows read, read when first asked for.
struct RowLine {
    const RawLine *line;
    mutable std::optional<RawLineExtras> read;

    const RawLineExtras &extras() const
    {
        if (!read)
            read = RawRecord::lineExtras(*line);
        return *read;
    }
};

QString trimmedText(const json::Value &v)
{
    return json::toText(v).trimmed();
}

// The opponent's name or tag: the record's own, else the first line (in map order) that has one.
QString opponentField(const RawLineExtras &record, const std::vector<RowLine> &lines,
                      json::Value RawLineExtras::*field)
{
    QString value = trimmedText(record.*field);
    if (!value.isEmpty())
        return value;
    for (const RowLine &l : lines) {
        value = trimmedText(l.extras().*field);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

ClanWarMemberPerformance memberOf(const RowLine &l)
{
    const RawLine &line = *l.line;
    const RawLineExtras &x = l.extras();
    ClanWarMemberPerformance m;
    m.tag = json::toText(x.tag);
    m.name = json::toText(x.name);
    m.townhallLevel = line.townhallLevel;
    m.mapPosition = line.mapPosition;
    m.attacks = line.hasAttacks ? line.attacks : 1;
    m.stars = line.stars;
    m.destruction = line.destruction;
    m.durationSeconds = roundedWhole(line.duration);
    m.defenseStars = line.bestStars;
    m.defenseDestruction = line.bestDestruction;
    m.defenseDurationSeconds = x.defenseDuration;
    m.opponentAttacks = line.opponentAttacks;
    m.army = slugOf(x.army);
    m.baseStyle = slugOf(x.baseStyle);
    m.attackDetails = WarAttackDetail::listFrom(x.attackDetails);
    return m;
}

RecentClanWar rowOf(const RawRecord &record, const RawRecord &first, qint64 nowMs);

// The record's lines in map order.
std::vector<RowLine> rowLines(const RawRecord::Facts &f)
{
    std::vector<RowLine> lines;
    lines.reserve(f.players.size());
    for (size_t i = 0; i < f.players.size(); ++i)
        lines.push_back(RowLine{&f.players[i], std::nullopt});
    std::stable_sort(lines.begin(), lines.end(), [](const RowLine &a, const RowLine &b) {
        return a.line->mapPosition < b.line->mapPosition;
    });
    return lines;
}

// Kept with the record: the rows of later summaries share them.
QList<ClanWarMemberPerformance> rowMembersOf(const RawRecord &record)
{
    const std::vector<RowLine> lines = rowLines(record.facts());
    QList<ClanWarMemberPerformance> members;
    members.reserve(qsizetype(lines.size()));
    for (const RowLine &l : lines)
        members.append(memberOf(l));
    return members;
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
    const qint64 nowMs = Clock::current().msecsSinceEpoch();
    for (qsizetype i = 0; i < rows; ++i)
        summary.recentWars.append(rowOf(inRange[size_t(i)], first, nowMs));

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
    // The attacks that weigh the averages, saturated as the total they are divided by.
    qint64 weighed = 0;
    for (const RawRecord &record : records) {
        const RawRecord::Facts &f = record.facts();
        const WarResult result = warResultOf(f, nowMs);
        qint64 made = 0;
        for (const RawLineFigures &line : f.figures) {
            const qint64 a = line.attacks;
            split.triples += line.triples;
            split.twos += line.twos;
            split.oneStars += line.oneStars;
            split.fails += line.fails;
            made = saturating::add(made, a);
            m.stars = saturating::add(m.stars, line.stars);
            if (a >= 1) {
                const qint64 weight = saturating::sub(saturating::add(weighed, a), weighed);
                weighed = saturating::add(weighed, weight);
                destructionSum += line.destruction * double(weight);
                durationSum += line.duration * double(weight);
            }
            if (line.defended) {
                ++m.defenses;
                defenseStarSum += line.bestStarsReal;
                defenseDestructionSum += line.bestDestruction;
                if (line.bestStarsReal < 3)
                    ++m.defenseHolds;
            }
        }
        m.attacks = saturating::add(m.attacks, made);
        if (result == WarResult::InWar || result == WarResult::Preparation) {
            // Attacks still to come are not missed.
            possible = saturating::add(possible, made);
        } else {
            const qint64 perMember = f.attacksPerMember >= 1 ? f.attacksPerMember : 1;
            const qint64 size = f.teamSize >= 1 ? f.teamSize : qint64(f.players.size());
            possible = saturating::add(possible, saturating::mul(perMember, size));
        }
        if (result == WarResult::Win)
            ++m.wins;
        else if (result == WarResult::Loss)
            ++m.losses;
        else if (result == WarResult::Draw)
            ++m.draws;
    }
    m.wars = qint64(records.size());
    m.missedAttacks = std::max<qint64>(0, saturating::sub(possible, m.attacks));
    if (m.attacks >= 1) {
        const double n = double(m.attacks);
        m.avgStars = finiteOrZero(round2(double(m.stars) / n));
        m.hitRate = finiteOrZero(round2(double(m.stars) / (3.0 * n)));
        m.avgDestruction = finiteOrZero(round2(destructionSum / n));
        m.avgDurationSeconds = finiteOrZero(round1(durationSum / n));
    }
    if (const int classified = split.classified(); classified >= 1) {
        m.safetyFloor = round2(double(split.triples + split.twos) / classified);
        m.failRate = round2(double(split.oneStars + split.fails) / classified);
    }
    if (m.defenses >= 1) {
        m.avgDefenseDestruction = finiteOrZero(round2(defenseDestructionSum / double(m.defenses)));
        m.avgDefenseStars = finiteOrZero(round2(defenseStarSum / double(m.defenses)));
    }
    return m;
}

RecentClanWar recentWarRow(const RawRecord &record, const RawRecord &first)
{
    return rowOf(record, first, Clock::current().msecsSinceEpoch());
}

namespace {

RecentClanWar rowOf(const RawRecord &record, const RawRecord &first, qint64 nowMs)
{
    const RawRecord::Facts &f = record.facts();
    const RawLineExtras &own = f.selfExtras;

    const std::vector<RowLine> lines = rowLines(f);

    RecentClanWar row;
    row.stars = f.clanStars;
    row.opponentStars = f.opponentStarsSum;
    row.hitRate =
        round2(f.clanAttacks >= 1 ? double(f.clanStars) / (3.0 * double(f.clanAttacks)) : f.hitRate);
    // The record's own key, else the first line's that has one, as the cache keys records.
    row.warKey = json::toText(own.warKey);
    for (const RowLine &l : lines) {
        if (!row.warKey.isEmpty())
            break;
        row.warKey = json::toText(l.extras().warKey);
    }
    if (row.warKey.isEmpty())
        row.warKey = json::toText(own.clanTag) + QLatin1Char('_') + json::toText(own.startTime);
    if (f.teamSize >= 1)
        row.teamSize = f.teamSize;
    else if (!lines.empty())
        row.teamSize = qint64(lines.size());
    else
        row.teamSize = kDefaultTeamSize;
    row.opponentName = opponentField(own, lines, &RawLineExtras::opponentName);
    row.opponentTag = opponentField(own, lines, &RawLineExtras::opponentTag);
    row.date = record_readings::clanWarDate(record);
    row.modality = QString::fromStdString(f.modality);
    row.result = warResultText(warResultOf(f, nowMs));
    row.avgDestruction = f.clanDestruction;
    double opponentDestruction = 0;
    for (const RowLine &l : lines)
        opponentDestruction += l.line->bestDestruction;
    row.opponentDestruction = opponentDestruction / double(row.teamSize);
    const json::Value fallbackName = first.isValid() ? first.facts().selfExtras.clanName : json::Value();
    row.clanName = json::toText(own.clanName, json::toText(fallbackName));
    row.members = record.rowMembers(&rowMembersOf);
    row.state = json::toText(own.state);
    return row;
}

} // namespace

} // namespace clan_metrics
