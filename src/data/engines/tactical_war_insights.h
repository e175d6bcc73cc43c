#pragma once

// The war-level side of a clan's tactical statistics: a recap of each finished war with its attack
// and defence figures, defence per member and per map third, how well the attacks are tagged, wars
// won overall and per army, the shift of the army choice over time and a per-war timeline. Pure
// functions over the tactical attack records and, for defences, a clan summary's recent wars.
//
// War results are compared trimmed and upper-cased; "LOSE" is read as a loss everywhere.

#include "data/engines/ordered_map.h"
#include "data/engines/tactical_insights.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <map>
#include <optional>

struct ClanSummary;

namespace tactical_war_insights {

using tactical_insights::Records;
using tactical_insights::TacticStat;
using tactical_insights::TargetBand;

// One member attacked in one war: the opponent's best attack on the member's base.
struct DefenseRecord {
    QString warKey;
    QString playerTag;
    QString playerName;
    qint64 mapPosition = 0; // 1 = top
    qint64 teamSize = 0;
    qint64 stars = 0; // 0..3
    double destruction = 0;
    qint64 durationSeconds = 0; // 0 when absent
    bool operator==(const DefenseRecord &) const = default;
};

struct DefenseStat {
    qint64 defenses = 0;
    qint64 holds = 0; // fewer than 3 stars conceded
    double avgDestruction = 0;
    double avgTimeToTriple = 0; // over the triples conceded with a duration; 0 without any

    // Holds over defences; 0 without defences.
    double holdRate() const;

    // Every field 0.
    static const DefenseStat &zero();
    // The aggregate of a sequence of defence records or of pointers to them.
    template <typename Range>
    static DefenseStat of(const Range &records);

    bool operator==(const DefenseStat &) const = default;

    // One pass of DefenseStat::of.
    class Sum {
    public:
        void add(const DefenseRecord &r);
        DefenseStat result() const;

    private:
        qint64 m_defenses = 0;
        qint64 m_holds = 0;
        double m_destruction = 0;
        double m_tripleTime = 0;
        qint64 m_timedTriples = 0;
    };
};

// One finished war.
struct WarRecap {
    QDateTime date;
    QString opponent;
    QString result; // "WIN", "LOSS" or "DRAW"
    qint64 stars = 0;
    qint64 opponentStars = 0;
    TacticStat attack;
    DefenseStat defense;
    bool operator==(const WarRecap &) const = default;
};

struct WarGap {
    QString warKey;
    QDateTime date;
    QString opponent;
    qint64 missing = 0; // records not fully tagged
    qint64 total = 0;
    bool operator==(const WarGap &) const = default;
};

struct PlayerGap {
    QString tag;
    QString name;
    qint64 missing = 0;
    qint64 total = 0;
    bool operator==(const PlayerGap &) const = default;
};

struct CoverageReport {
    qint64 attacks = 0;
    qint64 fullyTagged = 0;
    qint64 armyMissing = 0;
    qint64 baseMissing = 0;
    QList<WarGap> wars;       // at most 8, newest first
    QList<PlayerGap> players; // at most 8, most missing first
    bool operator==(const CoverageReport &) const = default;
};

struct DefenseLine {
    QString name;
    DefenseStat stat;
    QString tag;
    bool operator==(const DefenseLine &) const = default;
};

struct WarTally {
    qint64 wars = 0;
    qint64 wins = 0;
    bool operator==(const WarTally &) const = default;
};

struct ArmyResult {
    QString army;
    qint64 wars = 0;
    qint64 wins = 0;
    bool operator==(const ArmyResult &) const = default;
};

struct UsageShift {
    QString army;
    double oldShare = 0;
    double newShare = 0;
    bool operator==(const UsageShift &) const = default;
};

struct WarPoint {
    QDateTime date;
    TacticStat stat;                    // all records of the war, tagged or not
    OrderedMap<QString, qint64> armies; // tagged army → records, in first appearance
    std::optional<bool> won;            // true for a win, false for a loss, absent otherwise
    bool operator==(const WarPoint &) const = default;
};

class TacticalWarInsights {
public:
    // The defences of the summary's wars that are neither in progress nor in preparation.
    static QList<DefenseRecord> defensesFromClan(const ClanSummary &summary);
    // At most 12 finished wars (won, lost or drawn), newest first.
    static QList<WarRecap> warRecaps(const ClanSummary &summary, const Records &records);
    // The same from the summary's defences, read once by the caller.
    static QList<WarRecap> warRecaps(const ClanSummary &summary, const Records &records,
                                     const QList<DefenseRecord> &defenseRecords);
    static CoverageReport coverage(const Records &records);
    // Members with 3 or more defences, lowest hold rate first (then more defences first).
    static QList<DefenseLine> defenseByPlayer(const QList<DefenseRecord> &records);
    // Empty with fewer than 6 records with a position in a team of 3 or more.
    static std::map<TargetBand, DefenseStat> defenseByBand(const QList<DefenseRecord> &records);
    static WarTally overallWins(const Records &records);
    // Armies used in 3 or more finished wars, most wars first.
    static QList<ArmyResult> armyResults(const Records &records);
    // The army whose share of the tagged uses moved most (by 0.2 or more) between the older and the
    // newer half of the points; none with fewer than 4 points.
    static std::optional<UsageShift> usageShift(const QList<WarPoint> &points);
    // At most the 12 newest wars, oldest first.
    static QList<WarPoint> timeline(const Records &records);
};

namespace detail {
inline const DefenseRecord &recordOf(const DefenseRecord &r)
{
    return r;
}
inline const DefenseRecord &recordOf(const DefenseRecord *r)
{
    return *r;
}
} // namespace detail

template <typename Range>
DefenseStat DefenseStat::of(const Range &records)
{
    Sum sum;
    for (const auto &r : records)
        sum.add(detail::recordOf(r));
    return sum.result();
}

} // namespace tactical_war_insights
