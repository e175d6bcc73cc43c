// Clan war filtering, clan metrics and the recent war rows of the clan summary.
//
// The per-record work reads only the facts taken out when a record was made: no JSON lookups, no
// texts and no date conversions per record, so that a thousand wars aggregate in well under a
// millisecond. "Now" is read from the clock once per call.

#include "core/l10n.h"
#include "core/time/clock.h"
#include "data/models/attack_outcome.h"
#include "data/models/war_readings.h"
#include "data/repositories/stats_repository.h"
#include "data/repositories/war_result.h"
#include "state/tactical_catalog.h"

#include <algorithm>
#include <array>
#include <cmath>

using stats_repository::round1;
using stats_repository::round2;

using war_readings::roundedWhole;
using war_readings::slugOf;

namespace {

// Caps the rows of a summary, not its metrics, which cover every filtered war. Rows are taken from
// the front of the filtered list, so the order of the incoming records decides which wars are
// shown.
constexpr int kRecentRows = 30;
// For a row with neither a stated team size nor player lines. It must stay above zero, because
// recentWarRow divides by the row's team size.
constexpr qint64 kDefaultTeamSize = 5;

// The instant of "endTime", else "timestamp", else "startTime": the first present one; a present
// member that does not parse, or none at all, dates the record now.
qint64 recordMs(const RawRecord::Facts &f, qint64 nowMs)
{
    if (f.hasEnd)
        return f.endMs.value_or(nowMs);
    if (f.hasTimestamp)
        return f.timestampMs.value_or(nowMs);
    if (f.hasStart)
        return f.startMs.value_or(nowMs);
    // A record dated now passes a period that contains today and drops out of one that ended
    // earlier, unless it is live.
    return nowMs;
}

// The state alone is not enough: a stored record may still say "in war" after its end, so a known
// end time must also lie in the future. Without a readable end time the state decides.
bool isLive(const RawRecord::Facts &f, qint64 nowMs)
{
    return (f.state == RawWarState::InWar || f.state == RawWarState::Preparation) &&
           (!f.endMs || *f.endMs > nowMs);
}

// An absent, zero or negative filter lets everything through. The stated size wins over the length
// of the players array, and a record with neither passes, since nothing contradicts the filter.
// With a filter of 5, a stated 5 with four players passes, while no stated size and four players
// fails.
bool teamSizeMatches(const RawRecord::Facts &f, std::optional<int> teamSize)
{
    if (!teamSize || *teamSize <= 0)
        return true;
    if (f.teamSize >= 1)
        return f.teamSize == *teamSize;
    if (f.hasPlayersArray && f.playersArraySize > 0)
        return f.playersArraySize == *teamSize;
    return true;
}

// No filter and the "all" filter both come out as nullopt, which callers read as no restriction on
// the category.
std::optional<RawWarCategory> categoryOfFilter(std::optional<WarTypeFilter> warType)
{
    if (!warType)
        return std::nullopt;
    switch (*warType) {
    case WarTypeFilter::league:
        return RawWarCategory::League;
    case WarTypeFilter::competitive:
        return RawWarCategory::Competitive;
    case WarTypeFilter::random:
        return RawWarCategory::Random;
    case WarTypeFilter::all:
        break;
    }
    return std::nullopt;
}

// The filters of one pass, resolved once.
struct WarFilter {
    // Local midnight of the period's first day, and of the day after its last day.
    qint64 fromMs = 0;
    // Exclusive bound, so the whole last day counts whatever time of day the period carries: with
    // a last day of 10 March, a war at 23:59 that day is in and one at midnight is out. Adding a
    // calendar day, not 24 hours, keeps this right when the clocks change.
    qint64 untilMs = 0;
    qint64 nowMs = 0;
    // Held in upper case and in the string type of the facts, so that each record costs one plain
    // comparison. The comparison is exact, so the facts must carry the upper-case form too.
    std::optional<std::string> modality;
    std::optional<int> teamSize;
    std::optional<RawWarCategory> category;

    WarFilter(const DatePeriod &period, std::optional<Modality> m, std::optional<int> size,
              std::optional<WarTypeFilter> warType)
        : fromMs(period.from().toLocalTime().date().startOfDay().toMSecsSinceEpoch()),
          untilMs(period.to().toLocalTime().date().addDays(1).startOfDay().toMSecsSinceEpoch()),
          nowMs(Clock::current().msecsSinceEpoch()), teamSize(size), category(categoryOfFilter(warType))
    {
        if (m)
            modality = modality::wireText(*m).toUpper().toStdString();
    }

    bool passes(const RawRecord::Facts &f) const
    {
        const qint64 at = recordMs(f, nowMs);
        // A live war usually ends after the period does, so the date test alone would hide it. It
        // is let in for whatever period is asked, but the filters below still apply to it.
        if (!((at >= fromMs && at < untilMs) || isLive(f, nowMs)))
            return false;
        if (modality && f.modality != *modality)
            return false;
        if (!teamSizeMatches(f, teamSize))
            return false;
        return !category || f.category == *category;
    }

    // Keeps the order of the input, on which the choice of the recent rows depends.
    RawRecords apply(const RawRecords &records) const
    {
        RawRecords out;
        out.reserve(records.size());
        for (const RawRecord &r : records) {
            if (passes(r.facts()))
                out.push_back(r);
        }
        return out;
    }
};

// Holds references to the wars and periods so that both callers of heavyOf can pass them without
// copying a record. It must not outlive the call it is built for.
struct HeavyArgs {
    const RawRecords &wars;
    const DatePeriod &period;
    const std::optional<DatePeriod> &comparePeriod;
    std::optional<Modality> modality;
    std::optional<int> teamSize;
    std::optional<WarTypeFilter> warType;
};

// A caller that has already filtered the wars passes them as inRange to save a second pass; they
// must come from the same period and filters as the arguments, as nothing here checks it. Null
// means filter here.
ClanHeavyOut heavyOf(const HeavyArgs &in, const RawRecords *inRange)
{
    // Declared outside the branch because inRange may point at it until the function returns.
    RawRecords filtered;
    if (!inRange) {
        filtered = WarFilter(in.period, in.modality, in.teamSize, in.warType).apply(in.wars);
        inRange = &filtered;
    }
    ClanHeavyOut out;
    out.metrics = StatsRepository::aggregateClanMetrics(*inRange);
    if (in.comparePeriod) {
        // Filtered from the full list: inRange has already lost the wars that lie only in the
        // comparison period.
        out.compareMetrics = StatsRepository::aggregateClanMetrics(
            WarFilter(*in.comparePeriod, in.modality, in.teamSize, in.warType).apply(in.wars));
    }
    out.scouting = StatsRepository::buildClanMembersScouting(*inRange, in.wars);
    return out;
}

// Trimming makes a text of blanks count as empty, so that opponentField moves on to its next
// source.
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
    // The order is a contract: the values are read below by index, so v[2] belongs to the third
    // key. A new key goes at the end, or the indexes must move with it.
    static constexpr std::array<std::string_view, 6> kKeys{"tag",  "name",      "bestOpponentAttackDuration",
                                                           "army", "baseStyle", "attackDetails"};
    const auto v = json::pick(line.object, kKeys);
    ClanWarMemberPerformance m;
    m.tag = json::toText(v[0]);
    m.name = json::toText(v[1]);
    m.townhallLevel = line.townhallLevel;
    m.mapPosition = line.mapPosition;
    // A line that states no attack count is shown with one attack; a stated 0 stays 0.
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

// The costly part, metrics and scouting, can be handed in ready-made as heavy; it must then come
// from the same records, periods and filters, because it is copied into the summary unchecked.
// Rows, name and tag are built here in either case.
ClanSummary StatsRepository::buildClanSummaryFromWars(
    const RawRecords &records, const std::optional<DatePeriod> &comparePeriod,
    std::optional<Modality> modality, const DatePeriod &period, const QStringList &clanTags,
    std::optional<int> teamSize, std::optional<WarTypeFilter> warType, std::optional<ClanHeavyOut> heavy)
{
    // Needed even when heavy is given, since the rows come from it; otherwise it is also lent to
    // heavyOf.
    const RawRecords inRange = filterClanWars(records, period, modality, teamSize, warType);
    if (!heavy)
        heavy = heavyOf(HeavyArgs{records, period, comparePeriod, modality, teamSize, warType}, &inRange);

    // Taken before filtering, so the clan keeps its name when no war passes the filters. An empty
    // list gives a default record, which is why isValid() is asked before each read.
    const RawRecord first = records.empty() ? RawRecord() : records.front();
    ClanSummary summary;
    const qsizetype rows = std::min<qsizetype>(qsizetype(inRange.size()), kRecentRows);
    summary.recentWars.reserve(rows);
    QStringList armies;
    QStringList bases;
    for (qsizetype i = 0; i < rows; ++i) {
        summary.recentWars.append(recentWarRow(inRange[size_t(i)], first));
        for (const ClanWarMemberPerformance &m : summary.recentWars.back().members) {
            if (m.army)
                armies.append(*m.army);
            if (m.baseStyle)
                bases.append(*m.baseStyle);
        }
    }
    // Not awaited: a dropped task detaches, and the coroutine runs on and frees itself.
    (void)TacticalCatalog::instance().ingestFromApi(armies, bases);

    const QString firstTag = clanTags.isEmpty() ? QString() : clanTags.front();
    // A single clan is named from its first record, with the requested tag as the fallback. For
    // several clans one record's name would mislead, so tags #A and #B give a label that starts
    // with "2" and the joined tag "#A,#B".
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

ClanHeavyOut StatsRepository::clanHeavy(const ClanHeavyIn &in, const RawRecords *inRange)
{
    return heavyOf(HeavyArgs{in.wars, in.period, in.comparePeriod, in.modality, in.teamSize, in.warType},
                   inRange);
}

// Passes no filtered list, so the wars are filtered inside, and the result rests on the argument
// and the clock alone.
ClanHeavyOut StatsRepository::clanHeavyEntry(const ClanHeavyIn &in)
{
    return clanHeavy(in);
}

RawRecords StatsRepository::filterClanWars(const RawRecords &records, const DatePeriod &period,
                                           std::optional<Modality> modality, std::optional<int> teamSize,
                                           std::optional<WarTypeFilter> warType)
{
    return WarFilter(period, modality, teamSize, warType).apply(records);
}

// Reads the clock on each call, so the answer for an unchanged record can turn false once its end
// passes.
bool StatsRepository::isLiveClanWar(const RawRecord &record)
{
    return isLive(record.facts(), Clock::current().msecsSinceEpoch());
}

QString StatsRepository::resolveWarCategory(const RawRecord &record)
{
    return raw_record::categoryText(record.facts().category);
}

// Has to agree with the modality test in WarFilter::passes. It converts the wanted text on every
// call, so long lists are better served by filterClanWars.
bool StatsRepository::matchesModality(const RawRecord &record, std::optional<Modality> modality)
{
    return !modality || record.facts().modality == modality::wireText(*modality).toUpper().toStdString();
}

bool StatsRepository::matchesTeamSize(const RawRecord &record, std::optional<int> teamSize)
{
    return teamSizeMatches(record.facts(), teamSize);
}

bool StatsRepository::matchesWarType(const RawRecord &record, std::optional<WarTypeFilter> warType)
{
    const auto category = categoryOfFilter(warType);
    return !category || record.facts().category == *category;
}

QString StatsRepository::computeClanWarResult(const RawRecord &record)
{
    return warResultText(warResultOf(record.facts(), Clock::current().msecsSinceEpoch()));
}

// Adds up totals over all lines first and divides once at the end, so each attack weighs the same
// whichever war it belongs to. An empty list returns the default metrics.
ClanStatMetrics StatsRepository::aggregateClanMetrics(const RawRecords &records)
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
                // The line's value is an average over its attacks, so it is weighted by their
                // number: two attacks at 90 and one at 60 give 240 / 3 = 80, not 75.
                destructionSum += line.destruction * double(a);
                durationSum += line.duration * double(a);
            }
            // A line counts as one defense however often it was attacked, judged by the best
            // attack against it. Three attacks with a best of 2 stars make one defense and one
            // hold.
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
            // An unstated allowance counts as one attack per member. With 2 per member and a size
            // of 15, 30 attacks were possible; 26 made leave 4 missed.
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
    // Counts wars under way too, so wins, losses and draws together can be fewer than this.
    m.wars = qint64(records.size());
    // Records can hold more attacks than size and allowance permit; the count then stays at 0.
    m.missedAttacks = std::max<qint64>(0, possible - m.attacks);
    if (m.attacks >= 1) {
        const double n = double(m.attacks);
        m.avgStars = round2(double(m.stars) / n);
        // Share of the three stars each attack could earn: 65 stars from 26 attacks give 65 / 78,
        // about 0.83.
        m.hitRate = round2(double(m.stars) / (3.0 * n));
        m.avgDestruction = round2(destructionSum / n);
        m.avgDurationSeconds = round1(durationSum / n);
    }
    // Divides by the split's own count, not by m.attacks, so the shares relate only to attacks
    // that were given an outcome.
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

RecentClanWar StatsRepository::recentWarRow(const RawRecord &record, const RawRecord &first)
{
    const RawRecord::Facts &f = record.facts();
    const json::Element obj = record.object();

    // Pointers into the record's own lines, sorted without copying them; they are valid only as
    // long as the record.
    std::vector<const RawLine *> lines;
    lines.reserve(f.players.size());
    for (const RawLine &line : f.players)
        lines.push_back(&line);
    // Comes before the reads below, since the line with the lowest map position supplies the war
    // key and is asked first for the opponent. Stable, so lines with equal positions keep their
    // order in the record.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const RawLine *a, const RawLine *b) { return a->mapPosition < b->mapPosition; });

    RecentClanWar row;
    row.stars = f.clanStars;
    row.opponentStars = f.opponentStarsSum;
    // The clan's totals are preferred, and the record's own rate serves only when no clan attacks
    // are known: 40 stars from 20 attacks give 40 / 60, about 0.67.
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
    row.date = clanWarDate(record);
    row.modality = QString::fromStdString(f.modality);
    row.result = computeClanWarResult(record);
    row.avgDestruction = f.clanDestruction;
    double opponentDestruction = 0;
    for (const RawLine *line : lines)
        opponentDestruction += line->bestDestruction;
    // Spread over the team size rather than the number of lines, so members without a line count
    // as zero: 100, 80 and 60 in a team of 5 give 48.
    row.opponentDestruction = opponentDestruction / double(row.teamSize);
    const json::Value fallbackName = first.isValid() ? first.member("clanName") : json::Value();
    row.clanName = json::toText(record.member("clanName"), json::toText(fallbackName));
    row.members.reserve(qsizetype(lines.size()));
    for (const RawLine *line : lines)
        row.members.append(memberOf(*line));
    // The text as recorded, not checked against the clock as isLive does.
    row.state = record.text("state");
    return row;
}
