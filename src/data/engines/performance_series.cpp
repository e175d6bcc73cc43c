// Performance series of a clan and of a player: one point per war, oldest first, with running
// totals, and the period's distribution, consistency and scatter. A series walks each record once,
// and the records are those of 62 days at most; the summary road builds a long list's on a worker.

#include "data/engines/performance_series.h"

#include "core/time/clock.h"
#include "data/engines/clan_metrics.h"
#include "data/engines/member_scouting.h"
#include "data/engines/player_metrics.h"
#include "data/engines/record_readings.h"
#include "data/engines/war_filter.h"
#include "data/engines/war_result.h"
#include "data/models/attack_outcome.h"
#include "data/models/war_attack_detail.h"
#include "data/models/war_readings.h"

#include <QDate>
#include <QSet>

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

using record_readings::round1;
using record_readings::round2;
using war_readings::roundedWhole;

namespace performance_series {

namespace {

// The inclusive local calendar days of a period.
struct DayRange {
    // Calendar days in local time; contains() compares against these two, while containsMs() uses
    // the instants below.
    QDate first;
    QDate last;
    // The same days as instants: from the first one's start to the start of the day after the last.
    qint64 fromMs;
    // Exclusive bound: for a period of 1 to 3 March it is the start of 4 March, so a war stamped
    // late on the 3rd is still in.
    qint64 untilMs;

    // The hours of the period's two instants are dropped, so a period that starts at noon covers
    // that whole day. Members are initialised in the order they are declared, so first and last
    // must stay declared ahead of the two instants derived from them. startOfDay() also copes with
    // days on which the clocks change at midnight.
    explicit DayRange(const DatePeriod &period)
        : first(period.from().toLocalTime().date()), last(period.to().toLocalTime().date()),
          fromMs(first.startOfDay().toMSecsSinceEpoch()), untilMs(last.addDays(1).startOfDay().toMSecsSinceEpoch())
    {}
    bool contains(const QDateTime &t) const
    {
        // The conversion to local time comes first because an instant late in the evening can fall
        // on another day in UTC.
        const QDate day = t.toLocalTime().date();
        return day >= first && day <= last;
    }
    // Spares the local time of each record, several µs apiece.
    bool containsMs(qint64 ms) const { return ms >= fromMs && ms < untilMs; }
};

// A clan record is in a period by its date and the filters; a war under way gets no exemption.
RawRecords clanWarsIn(const RawRecords &records, const DatePeriod &period,
                      const ClanPerformanceOptions &options)
{
    // Built once per call, so the time zone work is not repeated for each record.
    const DayRange days(period);
    RawRecords out;
    for (const RawRecord &r : records) {
        // The date test stands first, so wars outside the period skip the three filters.
        if (days.containsMs(record_readings::clanWarMs(r)) &&
            war_filter::matchesModality(r, options.modality) &&
            war_filter::matchesTeamSize(r, options.teamSize) &&
            war_filter::matchesWarType(r, options.warType))
            out.push_back(r);
    }
    return out;
}

// Records paired with their instants, oldest first (the order of equal instants is not defined).
template <typename DateOf>
std::vector<std::pair<QDateTime, const RawRecord *>> oldestFirst(const RawRecords &records, DateOf dateOf)
{
    // The pointers aim into the caller's list, which must outlive the result and stay unchanged
    // while it is in use.
    std::vector<std::pair<QDateTime, const RawRecord *>> dated;
    dated.reserve(records.size());
    for (const RawRecord &r : records)
        dated.emplace_back(dateOf(r), &r);
    // Dates alone are compared. The sort is stable, so records of the same instant stay in their
    // input order.
    std::stable_sort(dated.begin(), dated.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    return dated;
}

// Adds one split into a total in place. The callers feed it one player line at a time, so the
// total covers a war in buildClanSeries and a whole period in buildClanPerformance.
void add(AttackOutcomeSplit &total, const AttackOutcomeSplit &s)
{
    total.triples += s.triples;
    total.twos += s.twos;
    total.oneStars += s.oneStars;
    total.fails += s.fails;
}

// A player record is in a period by the day of its "timestamp", the clan set and the filters.
RawRecords playerRecordsIn(const RawRecords &records, const DatePeriod &period,
                           const std::optional<QSet<QString>> &clanSet,
                           const PlayerPerformanceOptions &options)
{
    const DayRange days(period);
    RawRecords out;
    for (const RawRecord &r : records) {
        // The day is tested before the clan set and the filters, so a record outside the period
        // costs no further checks.
        if (days.contains(record_readings::parseDate(r.member("timestamp"))) &&
            war_filter::matchesClanSet(r, clanSet) &&
            war_filter::matchesWarType(r, options.warType) &&
            war_filter::matchesModality(r, options.modality) &&
            war_filter::matchesTeamSize(r, options.teamSize))
            out.push_back(r);
    }
    return out;
}

// Reduces the values of the attacked wars to best, mean and worst. Both lists must have the same
// length, as buildPlayerPerformance makes them, because the first one alone is tested for being
// empty.
PlayerConsistency consistencyOf(const QList<double> &hitRates, const QList<double> &destructions)
{
    PlayerConsistency c;
    // Without an attacked war the defaults are returned; the mean would otherwise divide by zero
    // and the extremes would have no element to point at.
    if (hitRates.isEmpty())
        return c;
    // Wars weigh the same however many attacks they had: rates of 1.0 from one attack and 0.5 from
    // two average 0.75, while pooling their 6 stars over 3 attacks would give 0.67.
    const auto mean = [](const QList<double> &values) {
        return std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
    };
    const auto [worstH, bestH] = std::minmax_element(hitRates.begin(), hitRates.end());
    const auto [worstD, bestD] = std::minmax_element(destructions.begin(), destructions.end());
    c.bestHitRate = round2(*bestH);
    c.avgHitRate = round2(mean(hitRates));
    c.worstHitRate = round2(*worstH);
    c.bestDestruction = round2(*bestD);
    c.avgDestruction = round2(mean(destructions));
    c.worstDestruction = round2(*worstD);
    return c;
}

} // namespace

// Narrows the records to the period once and derives series, distribution and metrics from that
// one subset, so they describe the same wars.
ClanPerformance buildClanPerformance(const RawRecords &records, const DatePeriod &period,
                                                      const ClanPerformanceOptions &options)
{
    const RawRecords inPeriod = clanWarsIn(records, period, options);
    ClanPerformance out;
    out.series = buildClanSeries(inPeriod);
    // The comparison runs over the full list again with the same filters, since its wars may lie
    // outside the main period. Without one, compareSeries and compareMetrics keep their defaults.
    if (options.comparePeriod) {
        const RawRecords compared = clanWarsIn(records, *options.comparePeriod, options);
        out.compareSeries = buildClanSeries(compared);
        out.compareMetrics = clan_metrics::aggregateClanMetrics(compared);
    }
    AttackOutcomeSplit split;
    // Outcomes are derived per player line from its attacks and stars, then summed over all wars
    // before the distribution is made.
    for (const RawRecord &r : inPeriod) {
        for (const RawLine &line : r.facts().players)
            add(split, splitAttackOutcomes(line.attacks, line.stars));
    }
    out.distribution = StarDistribution::of(split);
    out.metrics = clan_metrics::aggregateClanMetrics(inPeriod);
    // Scouting receives the unfiltered records as well, not just those of the period.
    out.scouting = member_scouting::buildClanMembersScouting(inPeriod, records);
    return out;
}

// Accepts records in any order, since oldestFirst sorts them. In a point, wars, cumulativeHitRate
// and winRate cover that war and the earlier ones; the other values belong to that war.
QList<PerformanceSeriesPoint> buildClanSeries(const RawRecords &records)
{
    // Read once, so all wars of the series are judged against the same moment.
    const qint64 nowMs = Clock::current().msecsSinceEpoch();
    const auto dated = oldestFirst(records, [](const RawRecord &r) { return record_readings::clanWarDate(r); });

    QList<PerformanceSeriesPoint> series;
    series.reserve(qsizetype(dated.size()));
    // Carried from war to war; the sums of a single war are declared inside the loop so that they
    // restart at zero.
    qint64 wars = 0, wins = 0, runningAttacks = 0, runningStars = 0;
    for (const auto &[date, record] : dated) {
        const RawRecord::Facts &f = record->facts();
        // A missing or zero count is taken as one attack per member, and a missing team size as
        // the number of player lines, so that the missed attacks can still be worked out.
        const qint64 perMember = f.attacksPerMember >= 1 ? f.attacksPerMember : 1;
        const qint64 teamSize = f.teamSize >= 1 ? f.teamSize : qint64(f.players.size());
        const qint64 d = f.clanAttacks;
        const qint64 e = f.clanStars;
        // Stars won out of three per attack: 20 stars from 8 attacks give 20 / 24 = 0.83. Without
        // attacks there is nothing to divide by, so the record's own rate is used.
        const double h = d >= 1 ? double(e) / (3.0 * double(d)) : f.hitRate;
        // The reverse of the clan summary's order of these two keys.
        const double destruction =
            json::toReal(record->member({"avgDestruction", "clanDestructionPercentage"}));
        const double stars = json::toReal(record->member("avgStars"));

        // Stars and attacks are summed before dividing, so bigger wars weigh more: 3 stars from 1
        // attack, then 3 from 3, give 1.0 and then 6 / 12 = 0.5.
        runningAttacks += d;
        runningStars += e;
        const double cumulative =
            runningAttacks >= 1 ? double(runningStars) / (3.0 * double(runningAttacks)) : h;

        AttackOutcomeSplit split;
        qint64 attackTotal = 0, detailed = 0, detailedTriples = 0;
        double timeTotal = 0;
        for (const RawLine &line : f.players) {
            add(split, splitAttackOutcomes(line.attacks, line.stars));
            if (line.attacks >= 1) {
                attackTotal += line.attacks;
                // Weighted by attacks to get a mean per attack: two attacks at 120 and one at 180
                // give 420 / 3 = 140, not 150.
                timeTotal += line.duration * double(line.attacks);
            }
            const WarAttackDetail::Count count =
                WarAttackDetail::countFrom(json::member(line.object, "attackDetails"));
            // Detailed attacks are counted apart from the line's own total, because the triple
            // rate divides by the attacks that have details.
            detailed += count.attacks;
            detailedTriples += count.triples;
        }
        ++wars;
        // A result other than a win still raises the war count, and so lowers the running win
        // rate: 2 wins in 3 wars give 0.67.
        if (warResultOf(f, nowMs) == WarResult::Win)
            ++wins;

        PerformanceSeriesPoint p;
        p.date = date;
        p.wars = wars;
        p.hitRate = round2(h);
        p.cumulativeHitRate = round2(cumulative);
        p.destruction = round2(destruction);
        p.stars = round2(stars);
        p.duration = round1(attackTotal >= 1 ? timeTotal / double(attackTotal) : 0.0);
        // With 2 attacks each, a team of 15 has 30; 26 made leaves 4 missed. The floor of 0 covers
        // a record that counts more attacks than that product.
        p.missed = std::max<qint64>(0, perMember * teamSize - d);
        p.defense = round2(f.opponentAvgDestruction);
        p.winRate = round2(double(wins) / double(wars));
        // Without classified outcomes both shares keep their defaults instead of dividing by zero.
        if (const int classified = split.classified(); classified >= 1) {
            p.failRate = round2(double(split.oneStars + split.fails) / classified);
            p.safetyFloor = round2(double(split.twos + split.triples) / classified);
        }
        if (detailed >= 1)
            p.tripleRate = double(detailedTriples) / double(detailed);
        p.attacks = d;
        series.append(p);
    }
    return series;
}

PlayerPerformance buildPlayerPerformance(const RawRecords &records, const DatePeriod &period,
                                                          const PlayerPerformanceOptions &options)
{
    // Resolved once, because the main and the comparison period are filtered by the same clans.
    const auto clanSet = war_filter::resolveClanFilterSet(options.clanTag, options.clanTags);
    const RawRecords inPeriod = playerRecordsIn(records, period, clanSet, options);
    PlayerPerformance out;
    out.series = buildPlayerSeries(inPeriod);
    if (options.comparePeriod) {
        const RawRecords compared = playerRecordsIn(records, *options.comparePeriod, clanSet, options);
        out.compareSeries = buildPlayerSeries(compared);
        out.compareMetrics = player_metrics::aggregatePlayerMetrics(compared);
    }
    QList<double> hitRates, destructions;
    for (const RawRecord &r : inPeriod) {
        const RawLine &self = r.facts().self;
        // A war without attacks has no rate and would divide by zero below. It stays out of
        // scatter and consistency, yet keeps its point in the series.
        if (self.attacks <= 0)
            continue;
        out.scatter.append(
            {self.duration, self.destruction, roundedWhole(json::toReal(r.member("avgStars")))});
        hitRates.append(double(self.stars) / (3.0 * double(self.attacks)));
        destructions.append(self.destruction);
    }
    out.consistency = consistencyOf(hitRates, destructions);
    out.metrics = player_metrics::aggregatePlayerMetrics(inPeriod);
    return out;
}

// The player counterpart of buildClanSeries: attacks and stars come from the record's own player
// line, and the running totals follow the same pooling.
QList<PerformanceSeriesPoint> buildPlayerSeries(const RawRecords &records)
{
    const auto dated =
        oldestFirst(records, [](const RawRecord &r) { return record_readings::parseDate(r.member("timestamp")); });

    QList<PerformanceSeriesPoint> series;
    series.reserve(qsizetype(dated.size()));
    qint64 wars = 0, runningAttacks = 0, runningStars = 0;
    for (const auto &[date, record] : dated) {
        const RawLine &self = record->facts().self;
        const qint64 a = self.attacks;
        // The attacks the player could have made are read from the record, where the clan series
        // multiplies members by attacks each.
        const qint64 possible = record_readings::possibleAttacksForPlayerRecord(record->object());
        const qint64 s = self.stars;
        const double stars = json::toReal(record->member("avgStars"));
        const double defense =
            json::toReal(record->member({"bestOpponentAttackDestructionPercentage", "defenseDestruction"}));
        const double h = a >= 1 ? double(s) / (3.0 * double(a)) : json::toReal(record->member("hitRate"));

        runningAttacks += a;
        runningStars += s;
        // Unlike the clan series, no war value stands in before the first attack.
        const double cumulative =
            runningAttacks >= 1 ? double(runningStars) / (3.0 * double(runningAttacks)) : 0.0;

        const AttackOutcomeSplit split = splitAttackOutcomes(a, s);
        // Divides by the attacks made, not by the classified ones as the clan series does: one 1★
        // in 4 attacks gives 0.25 and a safety floor of 0.75.
        const double lowShare = a >= 1 ? double(split.fails + split.oneStars) / double(a) : 0.0;
        const WarAttackDetail::Count attacks = WarAttackDetail::countFrom(record->member("attackDetails"));
        ++wars;

        PerformanceSeriesPoint p;
        p.date = date;
        p.wars = wars;
        p.hitRate = round2(h);
        p.cumulativeHitRate = round2(cumulative);
        p.destruction = round2(self.destruction);
        p.stars = round2(stars);
        p.duration = round1(self.duration);
        p.missed = std::max<qint64>(0, possible - a);
        p.defense = round2(defense);
        // A player record has no result: the war's efficiency stands in.
        p.winRate = p.hitRate;
        p.failRate = round2(lowShare);
        // Taken from the unrounded share. A war without attacks gets 0 here, because 1 - 0 would
        // show a perfect floor for a player who did not attack.
        p.safetyFloor = a >= 1 ? round2(1.0 - lowShare) : 0.0;
        // Without attack details tripleRate keeps its default, so a war of unknown triples is not
        // given a rate of 0 here.
        if (attacks.attacks >= 1)
            p.tripleRate = double(attacks.triples) / double(attacks.attacks);
        p.attacks = a;
        series.append(p);
    }
    return series;
}

} // namespace performance_series
