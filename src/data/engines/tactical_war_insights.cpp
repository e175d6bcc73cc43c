/*
 * Condenses attack records and a clan summary's recent wars into per-war, per-member, per-band and
 * per-army figures. The functions share no state: most group their input by a key in one pass,
 * drop groups that are too small, stable-sort the rest and cut long lists last. Defence figures
 * start in defensesFromClan, whose records go through DefenseStat::Sum; attack figures come from
 * TacticStat. Attacks and defences meet in warRecaps, joined by war key. The points that timeline
 * returns are the input usageShift expects, oldest first.
 */
#include "data/engines/tactical_war_insights.h"

#include "data/engines/tolerance.h"
#include "data/models/clan_summary.h"
#include "data/models/war_outcome.h"

#include <algorithm>
#include <cmath>

namespace tactical_war_insights {

namespace {

constexpr qsizetype kMaxRecaps = 12;
constexpr qsizetype kMaxCoverageRows = 8;
constexpr qsizetype kMinPlayerDefenses = 3;
constexpr qsizetype kMinBandRecords = 6;
constexpr qsizetype kMinArmyWars = 3;
constexpr qsizetype kMaxPoints = 12;
// Four points leave at least two wars in each half that usageShift compares.
constexpr qsizetype kMinShiftPoints = 4;
constexpr double kMinShift = 0.2;

using war_outcome::Outcome;

// A result text as the war-level statistics read it: trimmed, and "TIE" of no outcome.
Outcome outcomeOf(const QString &result)
{
    war_outcome::Rules rules;
    // With tie off, a "TIE" result reads as unknown, so warRecaps, overallWins and armyResults
    // skip that war and timeline leaves its won empty.
    rules.tie = false;
    return war_outcome::read(result, rules);
}

// An outcome without a text becomes "DRAW", which is why warRecaps drops unknown outcomes before
// calling this.
QString resultText(Outcome o)
{
    const QString text = war_outcome::text(o);
    return text.isEmpty() ? QStringLiteral("DRAW") : text;
}

bool hasArmy(const TacticalAttackRecord &r)
{
    return r.army != TacticalAttackRecord::kUnclassified;
}

template <typename T>
void keepFirst(QList<T> &list, qsizetype n)
{
    // The size check matters because resize on a shorter list would pad it with default-made
    // elements.
    if (list.size() > n)
        list.resize(n);
}

} // namespace

double DefenseStat::holdRate() const
{
    // The casts avoid integer division: 3 holds in 4 defences give 0.75, not 0.
    return defenses > 0 ? double(holds) / double(defenses) : 0.0;
}

const DefenseStat &DefenseStat::zero()
{
    static const DefenseStat z;
    return z;
}

void DefenseStat::Sum::add(const DefenseRecord &r)
{
    ++m_defenses;
    m_destruction += r.destruction;
    // A triple without a duration still counts as a defence but stays out of the time average:
    // triples of 120 s, 0 and 180 s average 150 s, not 100 s.
    if (r.stars < 3) {
        ++m_holds;
    } else if (r.durationSeconds > 0) {
        m_tripleTime += double(r.durationSeconds);
        ++m_timedTriples;
    }
}

DefenseStat DefenseStat::Sum::result() const
{
    // Returning here keeps the average below from dividing by zero.
    if (m_defenses == 0)
        return zero();
    DefenseStat s;
    s.defenses = m_defenses;
    s.holds = m_holds;
    s.avgDestruction = m_destruction / double(m_defenses);
    s.avgTimeToTriple = m_timedTriples > 0 ? m_tripleTime / double(m_timedTriples) : 0.0;
    return s;
}

QList<DefenseRecord> TacticalWarInsights::defensesFromClan(const ClanSummary &summary)
{
    QList<DefenseRecord> out;
    for (const RecentClanWar &war : summary.recentWars) {
        // An unfinished war is left out because its defences can still change.
        if (war.isInWar() || war.isPreparation())
            continue;
        const qint64 teamSize = war.effectiveTeamSize();
        for (const ClanWarMemberPerformance &m : war.members) {
            // A member nobody attacked must not yield a record: its 0 stars would count as a hold
            // and raise the hold rate.
            if (m.opponentAttacks < 1)
                continue;
            // The values are matched to DefenseRecord's fields by position, so reordering that
            // struct means reordering this list.
            out.append({war.warKey, m.tag, m.name, m.mapPosition, teamSize,
                        std::clamp<qint64>(m.defenseStars, 0, 3), m.defenseDestruction,
                        m.defenseDurationSeconds});
        }
    }
    return out;
}

QList<WarRecap> TacticalWarInsights::warRecaps(const ClanSummary &summary, const Records &records)
{
    return warRecaps(summary, records, defensesFromClan(summary));
}

QList<WarRecap> TacticalWarInsights::warRecaps(const ClanSummary &summary, const Records &records,
                                               const QList<DefenseRecord> &defenseRecords)
{
    // Grouping once up front leaves one lookup per war in the loop. The groups hold pointers to
    // the records, so both input lists must stay unchanged while they are in use.
    const auto attacks = groupBy<QString>(records, [](const auto &r) { return r.warKey; });
    const auto defenses = groupBy<QString>(defenseRecords, [](const auto &r) { return r.warKey; });

    QList<WarRecap> out;
    for (const RecentClanWar &war : summary.recentWars) {
        const Outcome outcome = outcomeOf(war.result);
        // The result text alone decides here; the war's state is not asked, unlike in
        // defensesFromClan.
        if (outcome == Outcome::unknown)
            continue;
        WarRecap recap;
        recap.date = war.date;
        recap.opponent = war.opponentName.trimmed();
        recap.result = resultText(outcome);
        recap.stars = war.stars;
        recap.opponentStars = war.opponentStars;
        // A war without matching records is still listed, with its attack or defence figures left
        // at their defaults.
        if (const auto *group = attacks.find(war.warKey))
            recap.attack = TacticStat::of(*group);
        if (const auto *group = defenses.find(war.warKey))
            recap.defense = DefenseStat::of(*group);
        out.append(std::move(recap));
    }
    // Sorting has to precede the cut, or the 12 kept would be the first in the summary instead of
    // the newest. Equal dates keep the summary's order.
    std::stable_sort(out.begin(), out.end(),
                     [](const WarRecap &a, const WarRecap &b) { return a.date > b.date; });
    keepFirst(out, kMaxRecaps);
    return out;
}

CoverageReport TacticalWarInsights::coverage(const Records &records)
{
    CoverageReport report;
    OrderedMap<QString, WarGap> wars;
    OrderedMap<QString, PlayerGap> players;
    for (const TacticalAttackRecord &r : records) {
        ++report.attacks;
        const bool tagged = tactical_insights::isFullyTagged(r);
        if (tagged)
            ++report.fullyTagged;
        // The army and base counts are independent: a record lacking both raises both, so their
        // sum can exceed the number of incomplete records.
        if (r.army == TacticalAttackRecord::kUnclassified)
            ++report.armyMissing;
        if (r.baseStyle == TacticalAttackRecord::kUnclassified)
            ++report.baseMissing;

        WarGap &war = wars[r.warKey];
        // A total of 0 marks an entry that the lookup has just created, so the war's date and
        // opponent come from its first record. The increment must stay after this test.
        if (war.total == 0) {
            war.warKey = r.warKey;
            war.date = r.date;
            war.opponent = r.opponentName;
        }
        ++war.total;
        PlayerGap &player = players[r.playerTag];
        if (player.total == 0) {
            player.tag = r.playerTag;
            player.name = r.playerName;
        }
        ++player.total;
        if (!tagged) {
            ++war.missing;
            ++player.missing;
        }
    }
    for (const auto &[key, war] : wars) {
        if (war.missing > 0)
            report.wars.append(war);
    }
    for (const auto &[tag, player] : players) {
        if (player.missing > 0)
            report.players.append(player);
    }
    std::stable_sort(report.wars.begin(), report.wars.end(),
                     [](const WarGap &a, const WarGap &b) { return a.date > b.date; });
    std::stable_sort(report.players.begin(), report.players.end(),
                     [](const PlayerGap &a, const PlayerGap &b) { return a.missing > b.missing; });
    // The cut shortens only the two lists; the report's counters still cover all the records.
    keepFirst(report.wars, kMaxCoverageRows);
    keepFirst(report.players, kMaxCoverageRows);
    return report;
}

QList<DefenseLine> TacticalWarInsights::defenseByPlayer(const QList<DefenseRecord> &records)
{
    QList<DefenseLine> out;
    // Grouping by tag keeps two members with the same name apart; the name shown is that of the
    // member's first record.
    for (const auto &[tag, group] : groupBy<QString>(records, [](const auto &r) { return r.playerTag; })) {
        if (group.size() >= kMinPlayerDefenses)
            out.append({group.front()->playerName, DefenseStat::of(group), tag});
    }
    std::stable_sort(out.begin(), out.end(), [](const DefenseLine &a, const DefenseLine &b) {
        // Exact comparison is enough, since equal ratios such as 2/4 and 3/6 divide to the same
        // double. A tolerance here could break the consistent ordering the sort relies on.
        if (a.stat.holdRate() != b.stat.holdRate())
            return a.stat.holdRate() < b.stat.holdRate();
        return a.stat.defenses > b.stat.defenses;
    });
    return out;
}

std::map<TargetBand, DefenseStat> TacticalWarInsights::defenseByBand(const QList<DefenseRecord> &records)
{
    std::map<TargetBand, DefenseStat::Sum> sums;
    qsizetype kept = 0;
    for (const DefenseRecord &r : records) {
        // A record without a band is left out and does not count towards the minimum.
        if (const auto band = tactical_insights::targetBandOf(r.mapPosition, r.teamSize)) {
            sums[*band].add(r);
            ++kept;
        }
    }
    std::map<TargetBand, DefenseStat> out;
    // The minimum applies to all bands together: with 6 records split 5 and 1, the band with a
    // single record is still reported.
    if (kept < kMinBandRecords)
        return out;
    for (const auto &[band, sum] : sums)
        out.emplace(band, sum.result());
    return out;
}

WarTally TacticalWarInsights::overallWins(const Records &records)
{
    OrderedMap<QString, bool> won;
    for (const TacticalAttackRecord &r : records) {
        const Outcome o = outcomeOf(r.result);
        // Keyed by war, so ten attacks in one war count as one war; if its records disagree, the
        // last known outcome stands.
        if (o != Outcome::unknown)
            won[r.warKey] = o == Outcome::win;
    }
    WarTally tally;
    tally.wars = won.size();
    for (const auto &[key, w] : won) {
        if (w)
            ++tally.wins;
    }
    return tally;
}

QList<ArmyResult> TacticalWarInsights::armyResults(const Records &records)
{
    OrderedMap<QString, OrderedMap<QString, bool>> byArmy;
    for (const TacticalAttackRecord &r : records) {
        const Outcome o = outcomeOf(r.result);
        // A war counts once for each army used in it, however many attacks used that army. One won
        // war with two armies adds a win to both, so the wars here can sum to more than
        // overallWins reports.
        if (o != Outcome::unknown && hasArmy(r))
            byArmy[r.army][r.warKey] = o == Outcome::win;
    }
    QList<ArmyResult> out;
    for (const auto &[army, wars] : byArmy) {
        if (wars.size() < kMinArmyWars)
            continue;
        ArmyResult result{army, wars.size(), 0};
        for (const auto &[key, w] : wars) {
            if (w)
                ++result.wins;
        }
        out.append(std::move(result));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const ArmyResult &a, const ArmyResult &b) { return a.wars > b.wars; });
    return out;
}

QList<WarPoint> TacticalWarInsights::timeline(const Records &records)
{
    QList<WarPoint> out;
    for (const auto &[key, group] : groupBy<QString>(records, [](const auto &r) { return r.warKey; })) {
        WarPoint point;
        point.date = group.front()->date;
        point.stat = TacticStat::of(group);
        for (const TacticalAttackRecord *r : group) {
            if (hasArmy(*r))
                ++point.armies[r->army];
        }
        // The date and the outcome are both taken from the war's first record.
        const Outcome o = outcomeOf(group.front()->result);
        if (o == Outcome::win || o == Outcome::loss)
            point.won = o == Outcome::win;
        out.append(std::move(point));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const WarPoint &a, const WarPoint &b) { return a.date < b.date; });
    // The list is ascending, so the surplus goes from the front: of 15 wars the 3 oldest are
    // removed.
    if (out.size() > kMaxPoints)
        out.remove(0, out.size() - kMaxPoints);
    return out;
}

std::optional<UsageShift> TacticalWarInsights::usageShift(const QList<WarPoint> &points)
{
    if (points.size() < kMinShiftPoints)
        return std::nullopt;
    // With an odd number of points the newer half gets the extra one: 5 points split into 2 and 3.
    // Shares, not raw counts, are compared for that reason.
    const qsizetype half = points.size() / 2;
    OrderedMap<QString, qint64> older;
    OrderedMap<QString, qint64> newer;
    qint64 olderTotal = 0;
    qint64 newerTotal = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        for (const auto &[army, n] : points[i].armies) {
            (i < half ? older : newer)[army] += n;
            (i < half ? olderTotal : newerTotal) += n;
        }
    }
    // A half without tagged attacks has no shares to compare, and dividing by its total would be a
    // division by zero.
    if (olderTotal == 0 || newerTotal == 0)
        return std::nullopt;

    // Armies from either half are candidates, so one that appeared or vanished is measured against
    // a share of 0. The older half's armies come first, which settles ties below.
    QList<QString> armies;
    for (const auto &[army, n] : older)
        armies.append(army);
    for (const auto &[army, n] : newer) {
        if (!older.contains(army))
            armies.append(army);
    }
    std::optional<UsageShift> taken;
    double takenMove = 0;
    for (const QString &army : armies) {
        const qint64 *a = older.find(army);
        const qint64 *b = newer.find(army);
        const double oldShare = a ? double(*a) / double(olderTotal) : 0.0;
        const double newShare = b ? double(*b) / double(newerTotal) : 0.0;
        const double move = std::abs(newShare - oldShare);
        // A move from 2/5 to 3/5 comes out just under 0.2 in doubles; the tolerant comparison
        // still lets it count.
        if (tolerance::lt(move, kMinShift))
            continue;
        // A later army must move further by more than rounding to replace the one held, so the
        // earlier wins a tie.
        if (!taken || tolerance::gt(move, takenMove)) {
            taken = UsageShift{army, oldShare, newShare};
            takenMove = move;
        }
    }
    return taken;
}

} // namespace tactical_war_insights
