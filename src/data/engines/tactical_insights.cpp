/*
 * Works in one pattern: filter the usable records, group or band them, sum each group into a
 * TacticStat, drop small samples where a minimum applies, then sort and sometimes cap. Filtered
 * groups hold pointers into the caller's list and live only during the call; results copy out the
 * strings and numbers they need. Armies are ranked by the Wilson lower bound instead of the raw
 * triple rate, so a short lucky run does not win. Sorts are stable over groups in order of first
 * appearance, so ties follow the input order. The public methods share no state and can be called
 * in any order.
 */
#include "data/engines/tactical_insights.h"

#include "data/engines/ordered_map.h"
#include "data/engines/tolerance.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>

namespace tactical_insights {

namespace {

using Group = QList<const TacticalAttackRecord *>;

constexpr double kZ = 1.96;
constexpr qint64 kMediumSample = 5;
constexpr qint64 kHighSample = 12;
// In percent, 0 to 100, unlike the share and gap limits below, which are fractions of 1.
constexpr double kNearTripleDestruction = 90;

constexpr qsizetype kMinOrderedForConfounding = 4;
constexpr double kMirrorShare = 0.8;
constexpr qint64 kQuickSeconds = 120;
constexpr qint64 kNormalSeconds = 160;
constexpr qint64 kLongSeconds = 177;
constexpr qsizetype kMinBandRecords = 6;
// Three is the smallest team that fills each third: 0/3 is top, 1/3 middle, 2/3 bottom. A team of
// two gives only 0/2 and 1/2, so bottom would stay empty.
constexpr qint64 kMinBandTeamSize = 3;
constexpr qsizetype kMinSplitGroup = 3;
constexpr qint64 kMinBestArmyAttacks = 2;
constexpr qint64 kMinGapUses = 3;
constexpr qsizetype kMaxGaps = 6;
constexpr qsizetype kMaxFindings = 6;
constexpr qsizetype kCoverageMinUntagged = 3;
constexpr double kCoverageMinShare = 0.2;
// Lifts coverage in the ranking: 5 untagged records score 105, the same as a rate gap of 0.35 over
// 9 attacks (0.35 * 100 * 3).
constexpr double kCoverageScore = 100;
constexpr qint64 kMinComboAttacks = 3;
constexpr double kComboGap = 0.1;
constexpr qint64 kMinArmyAttacks = 5;
constexpr double kArmyGap = 0.15;
constexpr qint64 kMinBaseAttacks = 5;
constexpr double kBaseGap = 0.15;
constexpr qint64 kMinPlayerAttacks = 4;
constexpr double kPlayerSpread = 0.25;
constexpr qint64 kMinNearTriples = 3;
constexpr double kNearTripleShare = 0.2;
constexpr qsizetype kMinFastTriples = 2;
constexpr qsizetype kMinTrendWars = 4;
constexpr qint64 kMinTrendAttacks = 3;

// Weaker than isFullyTagged, as the layout may be untagged; playerArmies and fastestTriples use it
// because their results name no layout.
bool hasArmy(const TacticalAttackRecord &r)
{
    return r.army != TacticalAttackRecord::kUnclassified;
}

// Keeps pointers, not copies, so the list passed in must outlive the group. Input order is kept,
// and the tie-breaks of the later stable sorts rest on it.
Group fullyTagged(const Records &records)
{
    Group out;
    for (const TacticalAttackRecord &r : records) {
        if (isFullyTagged(r))
            out.append(&r);
    }
    return out;
}

// An army line with its pick key worked out once.
struct Ranked {
    ArmyLine line;
    double low = 0;
};

// Higher triple rate adjusted for the sample, then more stars, then more destruction.
bool picksBefore(const Ranked &a, const Ranked &b)
{
    // Compares exactly and not through tolerance: near-equality is not transitive, and stable_sort
    // needs a strict weak order. By this key 8 of 10 (bound about 0.49) goes before 3 of 3 (about
    // 0.44), though its raw rate is lower.
    if (a.low != b.low)
        return a.low > b.low;
    if (a.line.stat.avgStars != b.line.stat.avgStars)
        return a.line.stat.avgStars > b.line.stat.avgStars;
    return a.line.stat.avgDestruction > b.line.stat.avgDestruction;
}

// The army lines of a group, in order of first appearance.
QList<Ranked> armyLines(const Group &records)
{
    QList<Ranked> lines;
    for (const auto &[army, group] : groupBy<QString>(records, [](const auto &r) { return r.army; })) {
        TacticStat stat = TacticStat::of(group);
        lines.append({{army, stat}, stat.hitRateLow()});
    }
    return lines;
}

// The army lines of a group, in pick order.
QList<Ranked> rankedArmies(const Group &records)
{
    QList<Ranked> lines = armyLines(records);
    std::stable_sort(lines.begin(), lines.end(), picksBefore);
    return lines;
}

// The stats of records sorted into `N` bands by `band` (−1 leaves a record out), as a map of the bands
// that have records; empty with fewer than `minimum` records kept.
template <typename Band, std::size_t N, typename BandOf>
std::map<Band, TacticStat> bands(const Records &records, qsizetype minimum, BandOf bandOf)
{
    // The result of bandOf indexes both arrays without a range check, so N must equal the number
    // of enumerators in Band, whose values run from 0.
    std::array<TacticStat::Sum, N> sums;
    // The braces are needed: without them the flags start indeterminate, whereas Sum zeroes its
    // own fields.
    std::array<bool, N> present{};
    qsizetype kept = 0;
    for (const TacticalAttackRecord &r : records) {
        const int b = bandOf(r);
        if (b < 0)
            continue;
        sums[std::size_t(b)].add(r);
        present[std::size_t(b)] = true;
        ++kept;
    }
    std::map<Band, TacticStat> out;
    // The minimum applies to all kept records together, not to each band. With a minimum of 6,
    // five records in one band and one in another still return both.
    if (kept < minimum)
        return out;
    for (std::size_t i = 0; i < N; ++i) {
        if (present[i])
            out.emplace(Band(i), sums[i].result());
    }
    return out;
}

double mean(qint64 sum, qsizetype n)
{
    return n > 0 ? double(sum) / double(n) : 0.0;
}

} // namespace

// successes must lie in 0..trials, or p * (1 - p) turns negative under the root; hitRateLow keeps
// to this because triples are a subset of attacks. For 3 of 3 the numerator is 1.640 − 0.640 = 1
// and the denominator 1 + 3.8416 / 3 = 2.281, so the result is about 0.44.
double wilsonLower(qint64 successes, qint64 trials)
{
    if (trials < 1)
        return 0.0;
    const double n = double(trials);
    const double p = double(successes) / n;
    const double z2 = kZ * kZ;
    const double value = (p + z2 / (2 * n) - kZ * std::sqrt((p * (1 - p) + z2 / (4 * n)) / n)) / (1 + z2 / n);
    // With no successes the two z terms cancel out, and rounding can leave a value just below 0;
    // the clamp keeps the result in range.
    return std::clamp(value, 0.0, 1.0);
}

bool isFullyTagged(const TacticalAttackRecord &r)
{
    return r.army != TacticalAttackRecord::kUnclassified &&
           r.baseStyle != TacticalAttackRecord::kUnclassified;
}

// In a team of 15, position 5 gives 4/15 and is top, position 6 gives 5/15 and is middle, position
// 11 gives 10/15 and is bottom. Without the subtraction of 1, position 5 would already fall into
// middle.
std::optional<TargetBand> targetBandOf(qint64 position, qint64 teamSize)
{
    if (position < 1 || teamSize < kMinBandTeamSize)
        return std::nullopt;
    const double x = double(position - 1) / double(teamSize);
    if (tolerance::lt(x, 1.0 / 3.0))
        return TargetBand::top;
    if (tolerance::lt(x, 2.0 / 3.0))
        return TargetBand::middle;
    return TargetBand::bottom;
}

double TacticStat::hitRate() const
{
    return attacks > 0 ? double(triples) / double(attacks) : 0.0;
}

double TacticStat::hitRateLow() const
{
    return wilsonLower(triples, attacks);
}

SampleConfidence TacticStat::confidence() const
{
    if (attacks < kMediumSample)
        return SampleConfidence::low;
    if (attacks < kHighSample)
        return SampleConfidence::medium;
    return SampleConfidence::high;
}

// The local static is built on first use and lives until the program ends, so callers may keep the
// reference.
const TacticStat &TacticStat::zero()
{
    static const TacticStat z;
    return z;
}

// A record lands in exactly one of the three star counts, so triples + twoStars + underTwo equals
// attacks; nearTriples is a part of twoStars.
void TacticStat::Sum::add(const TacticalAttackRecord &r)
{
    ++m_attacks;
    m_stars += r.stars;
    m_destruction += r.destruction;
    if (r.stars >= 3) {
        ++m_triples;
    } else if (r.stars == 2) {
        ++m_twoStars;
        if (tolerance::geq(r.destruction, kNearTripleDestruction))
            ++m_nearTriples;
    } else {
        ++m_underTwo;
    }
    // A duration of 0 or less stays out of both the sum and its divisor: 100, 0 and 140 seconds
    // average 120, not 80.
    if (r.durationSeconds > 0) {
        m_duration += double(r.durationSeconds);
        ++m_timed;
    }
}

TacticStat TacticStat::Sum::result() const
{
    if (m_attacks == 0)
        return zero();
    TacticStat s;
    s.attacks = m_attacks;
    s.triples = m_triples;
    s.twoStars = m_twoStars;
    s.underTwo = m_underTwo;
    s.nearTriples = m_nearTriples;
    s.avgStars = double(m_stars) / double(m_attacks);
    s.avgDestruction = m_destruction / double(m_attacks);
    s.avgDuration = m_timed > 0 ? m_duration / double(m_timed) : 0.0;
    return s;
}

QList<CounterPick> TacticalInsights::counters(const Records &records)
{
    // Carries the size of the whole layout group for the sort, because CounterPick keeps only the
    // stats of its best and worst army.
    struct Pick {
        CounterPick pick;
        qsizetype records;
    };
    QList<Pick> picks;
    const Group tagged = fullyTagged(records);
    for (const auto &[base, group] : groupBy<QString>(tagged, [](const auto &r) { return r.baseStyle; })) {
        const QList<Ranked> lines = rankedArmies(group);
        CounterPick p;
        p.base = base;
        p.bestArmy = lines.front().line.army;
        p.bestStat = lines.front().line.stat;
        if (lines.size() >= 2)
            p.worst = lines.back().line;
        picks.append({std::move(p), group.size()});
    }
    std::stable_sort(picks.begin(), picks.end(),
                     [](const Pick &a, const Pick &b) { return a.records > b.records; });
    QList<CounterPick> out;
    out.reserve(picks.size());
    for (Pick &p : picks)
        out.append(std::move(p.pick));
    return out;
}

bool TacticalInsights::orderTargetConfounded(const Records &records)
{
    qsizetype kept = 0;
    qsizetype mirrors = 0;
    for (const TacticalAttackRecord &r : records) {
        // Both numbers count from 1. Without this check two zeros would match each other and count
        // as a mirror.
        if (r.attackOrder < 1 || r.defenderMapPosition < 1)
            continue;
        ++kept;
        if (r.attackOrder == r.defenderMapPosition)
            ++mirrors;
    }
    if (kept < kMinOrderedForConfounding)
        return false;
    // Four mirrors in 5 records give 0.8 and count as confounded; 3 in 4 give 0.75 and do not.
    return tolerance::geq(double(mirrors) / double(kept), kMirrorShare);
}

std::map<TimeBucket, TacticStat> TacticalInsights::timeBuckets(const Records &records)
{
    // With a minimum of 0 a single timed record is enough. The bands are cast to int so that each
    // return of the lambda has the same type as −1, which type deduction requires.
    return bands<TimeBucket, 4>(records, 0, [](const TacticalAttackRecord &r) {
        if (r.durationSeconds < 1)
            return -1;
        if (r.durationSeconds <= kQuickSeconds)
            return int(TimeBucket::quick);
        if (r.durationSeconds <= kNormalSeconds)
            return int(TimeBucket::normal);
        if (r.durationSeconds <= kLongSeconds)
            return int(TimeBucket::long_);
        return int(TimeBucket::timedOut);
    });
}

std::map<TownhallBand, TacticStat> TacticalInsights::townhallBands(const Records &records)
{
    return bands<TownhallBand, 3>(records, kMinBandRecords, [](const TacticalAttackRecord &r) {
        if (r.townhallLevel < 1 || r.defenderTownhallLevel < 1)
            return -1;
        // The sign is seen from the target: a level 14 attacker on a level 15 defender gives d =
        // 1, so stronger.
        const qint64 d = r.defenderTownhallLevel - r.townhallLevel;
        return int(d > 0 ? TownhallBand::stronger : (d == 0 ? TownhallBand::equal : TownhallBand::weaker));
    });
}

std::map<TargetBand, TacticStat> TacticalInsights::targetBands(const Records &records)
{
    return bands<TargetBand, 3>(records, kMinBandRecords, [](const TacticalAttackRecord &r) {
        // The third is taken from each record's own team size, so wars of different sizes can be
        // mixed: position 10 is middle in a team of 15 (9/15) but top in one of 30 (9/30).
        const auto band = targetBandOf(r.defenderMapPosition, r.teamSize);
        return band ? int(*band) : -1;
    });
}

std::optional<CleanupSplit> TacticalInsights::cleanupSplit(const Records &records)
{
    TacticStat::Sum first;
    TacticStat::Sum cleanup;
    qsizetype firstCount = 0;
    qsizetype cleanupCount = 0;
    qint64 firstStars = 0;
    qint64 cleanupStars = 0;
    for (const TacticalAttackRecord &r : records) {
        // Only a missing value is skipped; a known 0 stays in and lowers the mean.
        if (!r.newStars)
            continue;
        if (r.firstOnTarget) {
            first.add(r);
            ++firstCount;
            firstStars += *r.newStars;
        } else {
            cleanup.add(r);
            ++cleanupCount;
            cleanupStars += *r.newStars;
        }
    }
    if (firstCount < kMinSplitGroup || cleanupCount < kMinSplitGroup)
        return std::nullopt;
    // Filled by position, clean-up before first hit. Both halves have the same types, so a swap
    // would compile unnoticed.
    return CleanupSplit{cleanup.result(), mean(cleanupStars, cleanupCount), first.result(),
                        mean(firstStars, firstCount)};
}

std::optional<OrderSplit> TacticalInsights::orderSplit(const Records &records)
{
    TacticStat::Sum openers;
    TacticStat::Sum middle;
    TacticStat::Sum closers;
    qsizetype openerCount = 0;
    qsizetype closerCount = 0;
    for (const TacticalAttackRecord &r : records) {
        if (r.attackOrder < 1 || r.clanAttackCount < 2)
            continue;
        // With a count of 10, order 1 is an opener, 10 a closer and 2 to 9 middle. An order above
        // the count matches no branch and is left out.
        if (r.attackOrder == 1) {
            openers.add(r);
            ++openerCount;
        } else if (r.attackOrder == r.clanAttackCount) {
            closers.add(r);
            ++closerCount;
        } else if (r.attackOrder < r.clanAttackCount) {
            middle.add(r);
        }
    }
    if (openerCount < kMinSplitGroup || closerCount < kMinSplitGroup)
        return std::nullopt;
    return OrderSplit{closers.result(), middle.result(), openers.result()};
}

QList<PlayerArmyRow> TacticalInsights::playerArmies(const Records &records)
{
    Group armed;
    for (const TacticalAttackRecord &r : records) {
        if (hasArmy(r))
            armed.append(&r);
    }
    QList<PlayerArmyRow> rows;
    for (const auto &[tag, group] : groupBy<QString>(armed, [](const auto &r) { return r.playerTag; })) {
        PlayerArmyRow row;
        row.tag = tag;
        row.name = group.front()->playerName;
        row.overall = TacticStat::of(group);
        const QList<Ranked> lines = armyLines(group);
        if (lines.size() >= 2) {
            // Sorts a copy, since lines must keep its first-appearance order to break ties in the
            // sort by attacks below.
            QList<Ranked> ranked = lines;
            std::stable_sort(ranked.begin(), ranked.end(), picksBefore);
            for (const Ranked &line : ranked) {
                // An army with 1 of 1 (bound about 0.21) ranks before one with 1 of 2 (about
                // 0.09), yet the second is chosen because it has two attacks. If no army has two,
                // bestArmy stays unset.
                if (line.line.stat.attacks >= kMinBestArmyAttacks) {
                    row.bestArmy = line.line.army;
                    break;
                }
            }
        }
        for (const Ranked &line : lines)
            row.armies.append(line.line);
        std::stable_sort(row.armies.begin(), row.armies.end(), [](const ArmyLine &a, const ArmyLine &b) {
            return a.stat.attacks > b.stat.attacks;
        });
        rows.append(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const PlayerArmyRow &a, const PlayerArmyRow &b) {
        return a.overall.attacks > b.overall.attacks;
    });
    return rows;
}

QList<TestGap> TacticalInsights::gaps(const Records &records)
{
    // Each hash maps a slug to a dense index, and the list beside it holds the slug and its use
    // count at that index.
    QHash<QString, int> armyIndex;
    QHash<QString, int> baseIndex;
    QList<std::pair<QString, qint64>> armies;
    QList<std::pair<QString, qint64>> bases;
    QSet<quint64> tried;
    const auto indexOf = [](QHash<QString, int> &index, QList<std::pair<QString, qint64>> &uses,
                            const QString &key) {
        auto it = index.find(key);
        if (it == index.end()) {
            // The size is read before the append, so the stored index is the place the new entry
            // takes; in the other order it would point one past it.
            it = index.insert(key, int(uses.size()));
            uses.append({key, 0});
        }
        ++uses[*it].second;
        return quint64(*it);
    };
    for (const TacticalAttackRecord &r : records) {
        if (!isFullyTagged(r))
            continue;
        const quint64 a = indexOf(armyIndex, armies, r.army);
        const quint64 b = indexOf(baseIndex, bases, r.baseStyle);
        // Packs the pair into one key, army in the high 32 bits and layout in the low 32. The
        // indexes are non-negative ints, so the halves cannot overlap. The lookup below must build
        // its key the same way.
        tried.insert(a << 32 | b);
    }
    QList<TestGap> out;
    for (qsizetype a = 0; a < armies.size(); ++a) {
        if (armies[a].second < kMinGapUses)
            continue;
        for (qsizetype b = 0; b < bases.size(); ++b) {
            if (bases[b].second < kMinGapUses || tried.contains(quint64(a) << 32 | quint64(b)))
                continue;
            out.append({armies[a].first, bases[b].first, armies[a].second, bases[b].second});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const TestGap &x, const TestGap &y) {
        return x.armyUses * x.baseUses > y.armyUses * y.baseUses;
    });
    // The check matters: resize on a shorter list would pad it with default gaps.
    if (out.size() > kMaxGaps)
        out.resize(kMaxGaps);
    return out;
}

QList<TacticalFinding> TacticalInsights::findings(const Records &records)
{
    QList<TacticalFinding> out;
    const Group tagged = fullyTagged(records);
    const qsizetype all = records.size();
    const qsizetype untagged = all - tagged.size();
    // At least 3 untagged records also means that the divisor is not 0. 5 of 20 (0.25) passes, 5
    // of 30 (0.17) does not.
    if (untagged >= kCoverageMinUntagged &&
        tolerance::geq(double(untagged) / double(all), kCoverageMinShare)) {
        TacticalFinding f;
        f.kind = FindingKind::coverage;
        f.score = double(untagged) + kCoverageScore;
        // For this kind attacks is the number of untagged records and the other stat fields stay
        // 0; tacticalFindingText reads it that way.
        f.stat.attacks = untagged;
        f.baseline = double(untagged) / double(all);
        out.append(std::move(f));
    }

    if (!tagged.isEmpty()) {
        const TacticStat overall = TacticStat::of(tagged);
        const double e = overall.hitRate();

        struct Line {
            const TacticalAttackRecord *first;
            TacticStat stat;
            double low;
        };
        // Order goes by the lower bound, but the gap tests below use the raw rate, so best is the
        // best supported line and not necessarily the one with the highest rate.
        const auto byLow = [](const Line &a, const Line &b) { return a.low > b.low; };

        QList<Line> combos;
        const auto pairKey = [](const TacticalAttackRecord &r) { return std::pair(r.army, r.baseStyle); };
        for (const auto &[key, group] : groupBy<std::pair<QString, QString>>(tagged, pairKey)) {
            TacticStat stat = TacticStat::of(group);
            if (stat.attacks >= kMinComboAttacks)
                combos.append({group.front(), stat, stat.hitRateLow()});
        }
        if (combos.size() >= 2) {
            std::stable_sort(combos.begin(), combos.end(), byLow);
            const auto combo = [&](FindingKind kind, const Line &line, double d) {
                TacticalFinding f;
                f.kind = kind;
                // Gap in percentage points times the root of the sample: 12 of 16 against a
                // baseline of 0.5 gives 0.25 * 100 * 4 = 100. The army and layout findings use the
                // same scale, so the final sort can compare them.
                f.score = d * 100 * std::sqrt(double(line.stat.attacks));
                f.stat = line.stat;
                f.army = line.first->army;
                f.base = line.first->baseStyle;
                f.baseline = e;
                out.append(std::move(f));
            };
            const Line &best = combos.front();
            const Line &worst = combos.back();
            if (tolerance::geq(best.stat.hitRate() - e, kComboGap))
                combo(FindingKind::bestCombo, best, best.stat.hitRate() - e);
            if (tolerance::geq(e - worst.stat.hitRate(), kComboGap))
                combo(FindingKind::worstCombo, worst, e - worst.stat.hitRate());
        }

        for (const auto &[army, group] : groupBy<QString>(tagged, [](const auto &r) { return r.army; })) {
            const TacticStat stat = TacticStat::of(group);
            const double d = stat.hitRate() - e;
            if (stat.attacks < kMinArmyAttacks || !tolerance::geq(std::abs(d), kArmyGap))
                continue;
            TacticalFinding f;
            f.kind = d > 0 ? FindingKind::armyStrong : FindingKind::armyWeak;
            f.score = std::abs(d) * 100 * std::sqrt(double(stat.attacks));
            f.stat = stat;
            f.army = army;
            f.baseline = e;
            out.append(std::move(f));
        }

        for (const auto &[base, group] :
             groupBy<QString>(tagged, [](const auto &r) { return r.baseStyle; })) {
            const TacticStat stat = TacticStat::of(group);
            // Signed, unlike the army gap above: a layout easier than the baseline gives a
            // negative d and drops out.
            const double d = e - stat.hitRate();
            if (stat.attacks < kMinBaseAttacks || !tolerance::geq(d, kBaseGap))
                continue;
            TacticalFinding f;
            f.kind = FindingKind::baseHard;
            f.score = d * 100 * std::sqrt(double(stat.attacks));
            f.stat = stat;
            f.base = base;
            f.baseline = e;
            out.append(std::move(f));
        }

        QList<Line> players;
        for (const auto &[tag, group] : groupBy<QString>(tagged, [](const auto &r) { return r.playerTag; })) {
            TacticStat stat = TacticStat::of(group);
            if (stat.attacks >= kMinPlayerAttacks)
                players.append({group.front(), stat, stat.hitRateLow()});
        }
        if (players.size() >= 2) {
            std::stable_sort(players.begin(), players.end(), byLow);
            const Line &best = players.front();
            const Line &worst = players.back();
            const double d = best.stat.hitRate() - worst.stat.hitRate();
            if (tolerance::geq(d, kPlayerSpread)) {
                TacticalFinding f;
                f.kind = FindingKind::playerSpread;
                // The smaller sample sets the weight: 12 of 16 against 1 of 4 scores 0.5 * 100 * 2
                // = 100.
                f.score = d * 100 * std::sqrt(double(std::min(best.stat.attacks, worst.stat.attacks)));
                f.stat = best.stat;
                f.player = best.first->playerName;
                f.otherStat = worst.stat;
                f.otherPlayer = worst.first->playerName;
                f.baseline = e;
                out.append(std::move(f));
            }
        }

        const qint64 near = overall.nearTriples;
        if (near >= kMinNearTriples &&
            tolerance::geq(double(near) / double(overall.attacks), kNearTripleShare)) {
            TacticalFinding f;
            f.kind = FindingKind::nearTriples;
            // The share in percent times the root of the near triples: 4 of 16 scores 25 * 2 = 50.
            f.score = double(near) * 100 / double(overall.attacks) * std::sqrt(double(near));
            f.stat = overall;
            f.baseline = e;
            out.append(std::move(f));
        }
    }

    // Equal scores keep the order in which the findings were added above, coverage first.
    std::stable_sort(out.begin(), out.end(),
                     [](const TacticalFinding &a, const TacticalFinding &b) { return a.score > b.score; });
    if (out.size() > kMaxFindings)
        out.resize(kMaxFindings);
    return out;
}

QList<FastestLine> TacticalInsights::fastestTriples(const Records &records)
{
    Group fast;
    for (const TacticalAttackRecord &r : records) {
        // Triples without a time are dropped here, so the count in the result covers timed triples
        // only.
        if (r.stars >= 3 && r.durationSeconds >= 1 && hasArmy(r))
            fast.append(&r);
    }
    QList<FastestLine> out;
    for (const auto &[army, group] : groupBy<QString>(fast, [](const auto &r) { return r.army; })) {
        if (group.size() < kMinFastTriples)
            continue;
        qint64 seconds = 0;
        for (const TacticalAttackRecord *r : group)
            seconds += r->durationSeconds;
        out.append({army, mean(seconds, group.size()), qint64(group.size())});
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const FastestLine &a, const FastestLine &b) { return a.seconds < b.seconds; });
    return out;
}

std::optional<TrendPair> TacticalInsights::trend(const Records &records)
{
    // newestFirst stores addresses of the groups inside wars, so wars must stay alive and
    // unchanged until the loops are done.
    auto wars = groupBy<QString>(records, [](const auto &r) { return r.warKey; });
    if (wars.size() < kMinTrendWars)
        return std::nullopt;
    QList<const Group *> newestFirst;
    for (const auto &[key, group] : wars)
        newestFirst.append(&group);
    // A war is dated by its first record, so the order relies on the records of one war sharing a
    // date.
    std::stable_sort(newestFirst.begin(), newestFirst.end(),
                     [](const Group *a, const Group *b) { return a->front()->date > b->front()->date; });
    // Rounds up, so with an odd number the extra war goes to the newer half: 5 wars give 3 recent
    // and 2 older.
    const qsizetype recentWars = (newestFirst.size() + 1) / 2;
    TacticStat::Sum recent;
    TacticStat::Sum older;
    for (qsizetype i = 0; i < newestFirst.size(); ++i) {
        for (const TacticalAttackRecord *r : *newestFirst[i])
            (i < recentWars ? recent : older).add(*r);
    }
    TrendPair out{older.result(), recent.result()};
    if (out.recent.attacks < kMinTrendAttacks || out.older.attacks < kMinTrendAttacks)
        return std::nullopt;
    return out;
}

} // namespace tactical_insights
