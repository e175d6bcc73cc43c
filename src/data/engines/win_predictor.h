#pragma once

// The Monte-Carlo win predictor of a live competitive five-against-five war: replays the attacks
// both sides still have to make from each attacker's own past attacks (now and then from the pooled
// attacks of everybody in the war) and counts who comes out ahead. Pure and synchronous; the same
// war state and history always give the same chance.

#include "data/engines/live_reading.h"
#include "data/engines/win_predictor_sim.h"
#include "data/models/attack_sample.h"
#include "data/models/live_war.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Attack samples by normalised player tag, as the attack-history reply gives them.
using AttackHistory = QMap<QString, QList<AttackSample>>;

namespace win_predictor {

// One side of the war at the moment of prediction, against the other side's members as targets.
class Side {
public:
    // None when a member with attacks left has fewer than three samples (looked up by tagKey).
    static std::optional<Side> of(const LiveWarSide &side, const LiveWarSide &other, qint64 attacksPerMember,
                                  const AttackHistory &history);
    // The same side built without what simulate() draws from, for rules that only read where the
    // side stands: none in the same cases; its weighted samples are empty and it must not be
    // simulated (simulation().drawable() is false).
    static std::optional<Side> stateOf(const LiveWarSide &side, const LiveWarSide &other,
                                       qint64 attacksPerMember, const AttackHistory &history);

    // Per target, in the other side's member order.
    const std::vector<std::int64_t> &bestStars() const { return m_sim.bestStars(); }
    const std::vector<double> &bestDestruction() const { return m_sim.bestDestruction(); }
    qint64 timeUsed() const { return m_sim.timeUsed(); }
    // One entry per attack still to make, in member order (a member with two left twice in a row).
    const QList<LiveMember> &pendingMembers() const { return m_pendingMembers; }
    // Parallel to pendingMembers: the samples as the history holds them, and with those of the
    // order window repeated three times.
    const QList<AttackSample> &plainSamples(qsizetype pendingIndex) const
    {
        return m_plainSamples.at(pendingIndex);
    }
    QList<AttackSample> weightedSamples(qsizetype pendingIndex) const;
    std::uint64_t stateHash() const { return m_sim.stateHash(); }

    qint64 stars() const { return m_sim.stars(); }
    double destruction() const { return m_sim.destruction(); }
    qint64 maxGain() const { return m_sim.maxGain(); }
    // The target of the next attack: fewest stars, then lowest destruction, then lowest index;
    // -1 without targets.
    static int target(std::span<const std::int64_t> bestStars, std::span<const double> bestDestruction)
    {
        return sim::Side::target(bestStars, bestDestruction);
    }

    Result simulate(stable_random::SplitMix64 &random, const sim::Pool &pool) const
    {
        return m_sim.simulate(random, pool);
    }

    const sim::Side &simulation() const { return m_sim; }

private:
    static std::optional<Side> build(const LiveWarSide &side, const LiveWarSide &other, qint64 attacksPerMember,
                                     const AttackHistory &history, sim::Side::Draws draws);
    Side(sim::Side sim, QList<LiveMember> pending, QList<QList<AttackSample>> plain)
        : m_sim(std::move(sim)), m_pendingMembers(std::move(pending)), m_plainSamples(std::move(plain))
    {}

    sim::Side m_sim;
    QList<LiveMember> m_pendingMembers;
    QList<QList<AttackSample>> m_plainSamples; // shared with the history
};

class WinPredictor {
public:
    // In war or in preparation, competitive, and exactly five against five.
    static bool appliesTo(const LiveWar &war);
    // The clan side's member tags, then the opponent's, as they stand; empty tags skipped.
    static QStringList playerTags(const LiveWar &war);
    // None when the war does not apply, its attacks per member is below 1, or a side cannot be built.
    static std::optional<WinChance> predict(const LiveWar &war, const AttackHistory &history);

    // What predict reads of a history for the members of one war, read once where several states
    // of that war are predicted (the same members, fewer or more attacks).
    struct Prepared {
        sim::History history;
        sim::Pool pool;
    };
    static Prepared prepare(const LiveWar &war, const AttackHistory &history);
    // As predict(war, history), with a history prepared for a war of the same members.
    static std::optional<WinChance> predict(const LiveWar &war, const Prepared &prepared);
    // Positive when a beats b, negative when b beats a, 0 for a tie.
    static int compare(const Result &a, const Result &b) { return sim::compare(a, b); }
};

// The simulation's forms of a side's members and of a player's samples.
std::vector<sim::Member> simMembers(const LiveWarSide &side);
sim::Sample simSample(const AttackSample &sample);

} // namespace win_predictor
