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

class MetricsSum {
public:
    // The sums of one record's lines; kept apart from the totals so that they stay in registers.
    struct Lines {
        AttackOutcomeSplit split;
        qint64 made = 0, stars = 0, defenses = 0, holds = 0, weighed = 0;
        double destructionSum = 0, durationSum = 0, defenseStarSum = 0, defenseDestructionSum = 0;

        __attribute__((always_inline)) void add(const RawLineFigures &line)
        {
            const qint64 a = line.attacks;
            split.triples += line.triples;
            split.twos += line.twos;
            split.oneStars += line.oneStars;
            split.fails += line.fails;
            made = saturating::add(made, a);
            stars = saturating::add(stars, line.stars);
            if (a >= 1) {
                const qint64 weight = saturating::sub(saturating::add(weighed, a), weighed);
                weighed = saturating::add(weighed, weight);
                destructionSum += line.destruction * double(weight);
                durationSum += line.duration * double(weight);
            }
            if (line.defended) {
                ++defenses;
                defenseStarSum += line.bestStarsReal;
                defenseDestructionSum += line.bestDestruction;
                if (line.bestStarsReal < 3)
                    ++holds;
            }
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
