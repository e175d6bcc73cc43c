#pragma once

// Statistics over war attacks tagged with the attacker's army and the enemy's base layout: which army
// to bring against which layout, how armies, layouts and players convert attacks into triples, how
// results depend on attack order, target position, town-hall difference and attack time, untried
// pairs, ranked findings and a trend between older and newer wars. Pure functions that build new
// values; no input is changed and nothing is cached. The untagged slug is
// TacticalAttackRecord::kUnclassified.

#include "data/models/tactical_attack_record.h"

#include <QList>
#include <QString>

#include <map>
#include <optional>
#include <utility>

namespace tactical_insights {

// Declaration order is the order of the result maps.
enum class SampleConfidence { low, medium, high };
// Up to 120 s, up to 160 s, up to 177 s, above. ("long" is a keyword, hence the "_".)
enum class TimeBucket { quick, normal, long_, timedOut };
// The target's town hall against the attacker's.
enum class TownhallBand { stronger, equal, weaker };
// Thirds of the enemy map.
enum class TargetBand { top, middle, bottom };
enum class FindingKind {
    bestCombo,
    worstCombo,
    armyStrong,
    armyWeak,
    baseHard,
    playerSpread,
    nearTriples,
    coverage
};

// The lower Wilson bound (z = 1.96) of k successes in n trials, in 0..1; 0 for no trials.
double wilsonLower(qint64 successes, qint64 trials);

// Both the army and the base layout are tagged.
bool isFullyTagged(const TacticalAttackRecord &r);

// The third of the map of a position (1 = top) in a team: (position − 1) / teamSize below 1/3 is
// top, below 2/3 middle, else bottom; none for a position below 1 or a team below 3.
std::optional<TargetBand> targetBandOf(qint64 position, qint64 teamSize);

struct TacticStat {
    qint64 attacks = 0;
    qint64 triples = 0;     // 3 stars or more
    qint64 twoStars = 0;    // exactly 2 stars
    qint64 underTwo = 0;    // fewer than 2 stars
    qint64 nearTriples = 0; // exactly 2 stars at 90% or more
    double avgStars = 0;
    double avgDestruction = 0;
    double avgDuration = 0; // over the durations above 0; 0 without any

    // Triples over attacks; 0 without attacks.
    double hitRate() const;
    // The triple rate adjusted for the sample size (wilsonLower).
    double hitRateLow() const;
    // Below 5 attacks low, up to 11 medium, from 12 high.
    SampleConfidence confidence() const;

    // The aggregate of no records, every field 0.
    static const TacticStat &zero();
    // The aggregate of a sequence of records or of pointers to records.
    template <typename Range>
    static TacticStat of(const Range &records);

    bool operator==(const TacticStat &) const = default;

    // One pass of TacticStat::of.
    class Sum {
    public:
        void add(const TacticalAttackRecord &r);
        TacticStat result() const;

    private:
        qint64 m_attacks = 0;
        qint64 m_triples = 0;
        qint64 m_twoStars = 0;
        qint64 m_underTwo = 0;
        qint64 m_nearTriples = 0;
        qint64 m_stars = 0;
        double m_destruction = 0;
        double m_duration = 0;
        qint64 m_timed = 0;
    };
};

struct ArmyLine {
    QString army;
    TacticStat stat;
    bool operator==(const ArmyLine &) const = default;
};

struct FastestLine {
    QString army;
    double seconds = 0; // mean time of the army's triples
    qint64 triples = 0;
    bool operator==(const FastestLine &) const = default;
};

struct OrderSplit {
    TacticStat closer;
    TacticStat middle; // may be the zero stat
    TacticStat opener;
    bool operator==(const OrderSplit &) const = default;
};

struct CleanupSplit {
    TacticStat cleanup;
    double cleanupNewStars = 0;
    TacticStat first;
    double firstNewStars = 0;
    bool operator==(const CleanupSplit &) const = default;
};

struct TrendPair {
    TacticStat older;
    TacticStat recent;
    bool operator==(const TrendPair &) const = default;
};

// One enemy base layout and the armies used on it.
struct CounterPick {
    QString base;
    QString bestArmy;
    TacticStat bestStat;
    std::optional<ArmyLine> worst; // absent when one army was used on the layout
    bool operator==(const CounterPick &) const = default;
};

struct PlayerArmyRow {
    QString tag;
    QString name;
    TacticStat overall;     // the player's records with a tagged army
    QList<ArmyLine> armies; // most attacks first
    std::optional<QString> bestArmy;
    bool operator==(const PlayerArmyRow &) const = default;
};

// An army and a layout, each used often, never tried together.
struct TestGap {
    QString army;
    QString base;
    qint64 armyUses = 0;
    qint64 baseUses = 0;
    bool operator==(const TestGap &) const = default;
};

struct TacticalFinding {
    FindingKind kind = FindingKind::coverage;
    double score = 0;
    TacticStat stat;
    QString army;        // for the kinds that name an army
    QString base;        // for the kinds that name a layout
    QString player;      // playerSpread: the best player
    QString otherPlayer; // playerSpread: the worst player
    std::optional<TacticStat> otherStat;
    // The triple rate of the fully tagged records; for coverage the share not fully tagged.
    double baseline = 0;
    bool operator==(const TacticalFinding &) const = default;
};

using Records = QList<TacticalAttackRecord>;

class TacticalInsights {
public:
    // Per layout (fully tagged records), the best and worst army; most attacked layout first.
    static QList<CounterPick> counters(const Records &records);
    // True when 80% or more of at least 4 ordered, positioned attacks hit the mirror position, so that
    // order and target position show one effect.
    static bool orderTargetConfounded(const Records &records);
    static std::map<TimeBucket, TacticStat> timeBuckets(const Records &records);
    // Empty with fewer than 6 records with both town-hall levels.
    static std::map<TownhallBand, TacticStat> townhallBands(const Records &records);
    // Empty with fewer than 6 records with a position in a team of 3 or more.
    static std::map<TargetBand, TacticStat> targetBands(const Records &records);
    // First hits against clean-ups; none with fewer than 3 of either.
    static std::optional<CleanupSplit> cleanupSplit(const Records &records);
    // Openers, middle and closers; none with fewer than 3 openers or closers.
    static std::optional<OrderSplit> orderSplit(const Records &records);
    // Per player (records with a tagged army), most attacks first.
    static QList<PlayerArmyRow> playerArmies(const Records &records);
    // At most 6 untried pairs, the largest use product first.
    static QList<TestGap> gaps(const Records &records);
    // At most 6 findings, highest score first.
    static QList<TacticalFinding> findings(const Records &records);
    // Per army, the mean time of its triples (2 or more); quickest first.
    static QList<FastestLine> fastestTriples(const Records &records);
    // The older against the newer half of the wars; none with fewer than 4 wars or 3 attacks a half.
    static std::optional<TrendPair> trend(const Records &records);
};

namespace detail {
inline const TacticalAttackRecord &recordOf(const TacticalAttackRecord &r)
{
    return r;
}
inline const TacticalAttackRecord &recordOf(const TacticalAttackRecord *r)
{
    return *r;
}
} // namespace detail

template <typename Range>
TacticStat TacticStat::of(const Range &records)
{
    Sum sum;
    for (const auto &r : records)
        sum.add(detail::recordOf(r));
    return sum.result();
}

} // namespace tactical_insights
