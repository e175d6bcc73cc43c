// Clan metrics and the recent war rows of the clan summary.
//
// The per-record work reads only the facts taken out when a record was made: no JSON lookups, no
// texts and no date conversions per record, so that a thousand wars aggregate in well under a
// millisecond. "Now" is read from the clock once per call.

#include "data/engines/clan_metrics.h"

#include "core/l10n.h"
#include "core/saturating.h"
#include "core/time/clock.h"
#include "data/engines/clan_metrics_sum.h"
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

// Limits the rows only; metrics and scouting still cover all the wars in the period.
constexpr int kRecentRows = 30;
// The last resort of rowOf when a record has neither a team size nor lines. It also keeps the
// division by team size there away from zero.
constexpr qint64 kDefaultTeamSize = 5;

// Holds references for the first three inputs, so an instance must not outlive the call it is
// built for. The callers build it as a temporary argument.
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
    // A null inRange means the caller has not filtered yet. The pointer is then set to the local
    // list, which lives until the function returns.
    if (!inRange) {
        filtered = war_filter::filterClanWars(in.wars, in.period, in.modality, in.teamSize, in.warType);
        inRange = &filtered;
    }
    ClanHeavyOut out;
    // Done before the check for an empty period, so the comparison figures are there even when the
    // main period has no wars.
    if (in.comparePeriod) {
        out.compareMetrics = aggregateClanMetrics(
            war_filter::filterClanWars(in.wars, *in.comparePeriod, in.modality, in.teamSize, in.warType));
    }
    // Without wars in the period the metrics stay at their defaults, but the scouting is still
    // built, since it also gets the full list of wars.
    if (inRange->empty()) {
        out.scouting = member_scouting::buildClanMembersScouting(*inRange, in.wars);
        return out;
    }
    // The metrics are summed in the scouting's pass over the lines.
    MetricsSum sum;
    // The sum is filled during this call, so result may only be asked for afterwards.
    out.scouting = member_scouting::buildClanMembersScouting(*inRange, in.wars, &sum);
    out.metrics = sum.result(qint64(inRange->size()));
    return out;
}

// A line and the members only the rows read, read when first asked for.
struct RowLine {
    // Points into the record's facts, so the record has to outlive the RowLine.
    const RawLine *line;
    // Mutable so that the const extras() can fill it on first use and hand out the same object
    // afterwards.
    mutable std::optional<RawLineExtras> read;

    const RawLineExtras &extras() const
    {
        if (!read)
            read = RawRecord::lineExtras(*line);
        return *read;
    }
};

// Text made of spaces only comes out empty, so opponentField passes over it and keeps looking.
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
    // The extras of the lines are read one by one and only when the record itself has no value, so
    // usually this loop costs nothing.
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
    // A line that carries no attack count is taken as one attack; a recorded count of 0 is kept as
    // 0.
    m.attacks = line.hasAttacks ? line.attacks : 1;
    m.stars = line.stars;
    m.destruction = line.destruction;
    m.durationSeconds = roundedWhole(line.duration);
    // The line's best stars and destruction are what was scored against this member, which is why
    // rowOf adds up the same destruction for the opponent.
    m.defenseStars = line.bestStars;
    m.defenseDestruction = line.bestDestruction;
    m.defenseDurationSeconds = x.defenseDuration;
    m.opponentAttacks = line.opponentAttacks;
    m.army = slugOf(x.army);
    m.baseStyle = slugOf(x.baseStyle);
    m.attackDetails = WarAttackDetail::listFrom(x.attackDetails);
    return m;
}

// Declared here because the summary below calls it before its definition. Both unnamed namespace
// blocks in this scope are the same namespace, so this is the same function.
RecentClanWar rowOf(const RawRecord &record, const RawRecord &first, qint64 nowMs);

// The record's lines in map order.
std::vector<RowLine> rowLines(const RawRecord::Facts &f)
{
    // Sorted as pointers: a RowLine is large.
    std::vector<const RawLine *> sorted;
    sorted.reserve(f.players.size());
    for (const RawLine &line : f.players)
        sorted.push_back(&line);
    // Compares the map position alone, so lines that share a position keep the order they have in
    // the record.
    const auto byPosition = [](const RawLine *a, const RawLine *b) { return a->mapPosition < b->mapPosition; };
    // Mostly the lines come in map order already, and a stable sort would still take a buffer.
    if (!std::is_sorted(sorted.begin(), sorted.end(), byPosition))
        std::stable_sort(sorted.begin(), sorted.end(), byPosition);
    std::vector<RowLine> lines;
    lines.reserve(sorted.size());
    for (const RawLine *line : sorted)
        lines.push_back(RowLine{line, std::nullopt});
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

// A caller may pass heavy when it has already computed that part. It is used as it stands, so it
// has to come from the same records, periods and filters, or the metrics won't match the rows.
ClanSummary buildClanSummaryFromWars(
    const RawRecords &records, const std::optional<DatePeriod> &comparePeriod,
    std::optional<Modality> modality, const DatePeriod &period, const QStringList &clanTags,
    std::optional<int> teamSize, std::optional<WarTypeFilter> warType, std::optional<ClanHeavyOut> heavy)
{
    // Needed even when heavy is given, because the rows come from it. Handing it to heavyOf saves
    // filtering the same period twice.
    const RawRecords inRange = war_filter::filterClanWars(records, period, modality, teamSize, warType);
    if (!heavy)
        heavy = heavyOf(HeavyArgs{records, period, comparePeriod, modality, teamSize, warType}, &inRange);

    // Taken from all the records, not from the filtered ones, so the clan's name and tag are still
    // known when the period is empty.
    const RawRecord first = records.empty() ? RawRecord() : records.front();
    ClanSummary summary;
    // The rows are the first ones of the filtered list, in its order; nothing is sorted here.
    const qsizetype rows = std::min<qsizetype>(qsizetype(inRange.size()), kRecentRows);
    summary.recentWars.reserve(rows);
    // One reading of the clock serves all rows, so two wars can't be judged against different
    // moments.
    const qint64 nowMs = Clock::current().msecsSinceEpoch();
    for (qsizetype i = 0; i < rows; ++i)
        summary.recentWars.append(rowOf(inRange[size_t(i)], first, nowMs));

    const QString firstTag = clanTags.isEmpty() ? QString() : clanTags.front();
    // For one clan the record's own name and tag win, and the requested tag fills in for either.
    // With neither, both stay empty.
    if (clanTags.size() <= 1) {
        const json::Value nameValue = first.isValid() ? first.member("clanName") : json::Value();
        const json::Value tagValue = first.isValid() ? first.member("clanTag") : json::Value();
        summary.name = json::toText(nameValue, firstTag);
        summary.tag = json::toText(tagValue, firstTag);
    } else {
        // Several clans have no common name, so the count stands in for it: three tags give "3
        // grouped clans" in English, and the tag becomes the three joined by commas.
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

// The result is worked out against the current time, so the same record can give another answer
// later.
QString computeClanWarResult(const RawRecord &record)
{
    return warResultText(warResultOf(record.facts(), Clock::current().msecsSinceEpoch()));
}

ClanStatMetrics aggregateClanMetrics(const RawRecords &records)
{
    if (records.empty())
        return ClanStatMetrics();
    // Read once before the loop, so all the records are judged at the same moment.
    const qint64 nowMs = Clock::current().msecsSinceEpoch();
    MetricsSum sum;
    for (const RawRecord &record : records)
        sum.add(record.facts(), warResultOf(record.facts(), nowMs));
    return sum.result(qint64(records.size()));
}

// Reads the clock for a single row; the summary calls rowOf directly to share one time among its
// rows.
RecentClanWar recentWarRow(const RawRecord &record, const RawRecord &first)
{
    return rowOf(record, first, Clock::current().msecsSinceEpoch());
}

namespace {

// Uses first only for a missing clan name and nowMs only for the result; the rest of the row comes
// from the record itself.
RecentClanWar rowOf(const RawRecord &record, const RawRecord &first, qint64 nowMs)
{
    const RawRecord::Facts &f = record.facts();
    const RawLineExtras &own = f.selfExtras;

    const std::vector<RowLine> lines = rowLines(f);

    RecentClanWar row;
    row.stars = f.clanStars;
    row.opponentStars = f.opponentStarsSum;
    // Stars won out of the three possible per attack: 12 stars in 5 attacks give 12 / 15 = 0.8.
    // Without attacks the record's own rate is used, which also avoids dividing by zero.
    row.hitRate =
        round2(f.clanAttacks >= 1 ? double(f.clanStars) / (3.0 * double(f.clanAttacks)) : f.hitRate);
    // The record's own key, else the first line's that has one, as the cache keys records.
    row.warKey = json::toText(own.warKey);
    for (const RowLine &l : lines) {
        // Tested before each read, so no line's extras are read for the key once one has been
        // found.
        if (!row.warKey.isEmpty())
            break;
        row.warKey = json::toText(l.extras().warKey);
    }
    // With no key anywhere, clan tag and start time identify the war, joined by an underscore.
    if (row.warKey.isEmpty())
        row.warKey = json::toText(own.clanTag) + QLatin1Char('_') + json::toText(own.startTime);
    // The recorded size comes first, then the number of lines, then the default, so the size is at
    // least 1 from here on.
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
    // Divides by the team size, not by the number of lines, so a base without a line counts as 0%:
    // 100, 80 and 60 in a team of 5 give 240 / 5 = 48.
    row.opponentDestruction = opponentDestruction / double(row.teamSize);
    const json::Value fallbackName = first.isValid() ? first.facts().selfExtras.clanName : json::Value();
    row.clanName = json::toText(own.clanName, json::toText(fallbackName));
    // The list is shared by later summaries, so rowMembersOf gets the record alone: members must
    // not depend on first or nowMs.
    row.members = record.rowMembers(&rowMembersOf);
    row.state = json::toText(own.state);
    return row;
}

} // namespace

} // namespace clan_metrics
