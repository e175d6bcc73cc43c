#pragma once

// The clan metrics' running sums, fed line by line by the pass that walks the records' lines.

#include "core/saturating.h"
#include "data/engines/record_readings.h"
#include "data/engines/war_result.h"
#include "data/models/attack_outcome.h"
#include "data/models/clan_summary.h"
#include "data/models/raw_record.h"

#include <algorithm>

namespace clan_metrics {

// A sum of line figures: saturated at the 64-bit ends, or plain where the figures are known to be
// too small and too few to reach them, which gives the same sums (member scouting checks that).
template <bool Saturate>
__attribute__((always_inline)) inline qint64 addFigure(qint64 sum, qint64 figure)
{
    if constexpr (Saturate)
        return saturating::add(sum, figure);
    else
        // Wraps instead of overflowing, for the pass that finds a large figure only at its end.
        return qint64(quint64(sum) + quint64(figure));
}

class MetricsSum {
public:
    // The sums of one record's lines; kept apart from the totals so that they stay in registers.
    struct Lines {
        AttackOutcomeSplit split;
        qint64 made = 0, stars = 0, defenses = 0, holds = 0, weighed = 0;
        double destructionSum = 0, durationSum = 0, defenseStarSum = 0, defenseDestructionSum = 0;

        template <bool Saturate = true>
        __attribute__((always_inline)) void add(const RawLineFigures &line)
        {
            const qint64 a = line.attacks;
            split.triples += line.triples;
            split.twos += line.twos;
            split.oneStars += line.oneStars;
            split.fails += line.fails;
            made = addFigure<Saturate>(made, a);
            stars = addFigure<Saturate>(stars, line.stars);
            if (a >= 1) {
                // Short of the ends, the weight is the attacks themselves.
                const qint64 weight =
                    Saturate ? saturating::sub(saturating::add(weighed, a), weighed) : a;
                weighed = addFigure<Saturate>(weighed, weight);
                destructionSum += line.destruction * double(weight);
                durationSum += line.duration * double(weight);
            }
            // Without branches: whether a line was defended follows no pattern the processor
            // could guess. Adding 0 leaves a sum as it was (the sums start at +0).
            const bool defended = line.defended;
            defenses += defended;
            defenseStarSum += defended ? line.bestStarsReal : 0.0;
            defenseDestructionSum += defended ? line.bestDestruction : 0.0;
            holds += defended & (line.bestStarsReal < 3);
        }
    };

    // The running sums to carry through the lines of the next record.
    Lines start() const
    {
        Lines l;
        l.split = m_split;
        l.stars = m_m.stars;
        l.defenses = m_m.defenses;
        l.holds = m_m.defenseHolds;
        l.weighed = m_weighed;
        l.destructionSum = m_destructionSum;
        l.durationSum = m_durationSum;
        l.defenseStarSum = m_defenseStarSum;
        l.defenseDestructionSum = m_defenseDestructionSum;
        return l;
    }

    // A record whose lines `l` (from start()) has summed, and its result.
    void finish(const RawRecord::Facts &f, WarResult result, const Lines &l)
    {
        m_split = l.split;
        m_m.stars = l.stars;
        m_m.defenses = l.defenses;
        m_m.defenseHolds = l.holds;
        m_weighed = l.weighed;
        m_destructionSum = l.destructionSum;
        m_durationSum = l.durationSum;
        m_defenseStarSum = l.defenseStarSum;
        m_defenseDestructionSum = l.defenseDestructionSum;
        m_m.attacks = saturating::add(m_m.attacks, l.made);
        if (result == WarResult::InWar || result == WarResult::Preparation) {
            // Attacks still to come are not missed.
            m_possible = saturating::add(m_possible, l.made);
        } else {
            const qint64 perMember = f.attacksPerMember >= 1 ? f.attacksPerMember : 1;
            const qint64 size = f.teamSize >= 1 ? f.teamSize : qint64(f.players.size());
            m_possible = saturating::add(m_possible, saturating::mul(perMember, size));
        }
        if (result == WarResult::Win)
            ++m_m.wins;
        else if (result == WarResult::Loss)
            ++m_m.losses;
        else if (result == WarResult::Draw)
            ++m_m.draws;
    }

    // Whether the totals are far enough from the 64-bit ends for plain sums of small figures.
    bool roomForSmallFigures() const
    {
        constexpr qint64 kRoom = qint64(1) << 62;
        const auto within = [](qint64 v) { return v > -kRoom && v < kRoom; };
        return within(m_m.stars) && within(m_m.attacks) && within(m_weighed) && within(m_m.defenses) &&
               within(m_m.defenseHolds);
    }

    // A record and all its lines.
    void add(const RawRecord::Facts &f, WarResult result)
    {
        Lines l = start();
        for (const RawLineFigures &line : f.figures)
            l.add(line);
        finish(f, result, l);
    }

    // The metrics of `wars` records added.
    ClanStatMetrics result(qint64 wars) const
    {
        using record_readings::finiteOrZero;
        using record_readings::round1;
        using record_readings::round2;
        ClanStatMetrics m = m_m;
        m.wars = wars;
        m.missedAttacks = std::max<qint64>(0, saturating::sub(m_possible, m.attacks));
        if (m.attacks >= 1) {
            const double n = double(m.attacks);
            m.avgStars = finiteOrZero(round2(double(m.stars) / n));
            m.hitRate = finiteOrZero(round2(double(m.stars) / (3.0 * n)));
            m.avgDestruction = finiteOrZero(round2(m_destructionSum / n));
            m.avgDurationSeconds = finiteOrZero(round1(m_durationSum / n));
        }
        if (const int classified = m_split.classified(); classified >= 1) {
            m.safetyFloor = round2(double(m_split.triples + m_split.twos) / classified);
            m.failRate = round2(double(m_split.oneStars + m_split.fails) / classified);
        }
        if (m.defenses >= 1) {
            m.avgDefenseDestruction = finiteOrZero(round2(m_defenseDestructionSum / double(m.defenses)));
            m.avgDefenseStars = finiteOrZero(round2(m_defenseStarSum / double(m.defenses)));
        }
        return m;
    }

private:
    ClanStatMetrics m_m;
    qint64 m_possible = 0;
    AttackOutcomeSplit m_split;
    double m_destructionSum = 0, m_durationSum = 0, m_defenseStarSum = 0, m_defenseDestructionSum = 0;
    // The attacks that weigh the averages, saturated as the total they are divided by.
    qint64 m_weighed = 0;
};

} // namespace clan_metrics
