#pragma once

// The attack-by-attack account of a live or finished war: every attack of both sides in war
// order with the stars it added, the running stars, and, where the win predictor covers the war,
// the clan's win chance after each attack. Pure and synchronous.

#include "data/engines/win_predictor.h"
#include "data/models/live_war.h"

#include <QList>

#include <optional>

namespace live_timeline {

enum class KeyPlayKind {
    swing, // the play that moved the win chance most
    lead,  // the last play at which the lead changed hands
};

struct LivePlay {
    qint64 order = 0;  // in the war, from 1
    bool ours = false; // the attacker is on the clan side
    LiveMember attacker;
    qint64 attackerPosition = 0; // 1-based in the attacker's side
    std::optional<LiveMember> target;
    qint64 targetPosition = 0; // 1-based in the other side; 0 when not found
    LiveAttack attack;         // stars limited to 0..3, destruction to 0..100
    qint64 newStars = 0;       // stars above the side's earlier best on that target
    qint64 clanStars = 0;      // running, after this attack
    qint64 opponentStars = 0;
    std::optional<double> chance; // the clan's, after this attack
    std::optional<double> change; // chance minus the one before

    bool operator==(const LivePlay &) const = default;
};

struct LiveTimeline {
    QList<LivePlay> plays; // ascending attack order
    qint64 expected = 0;   // plays the war will have in all, never fewer than plays so far
    std::optional<double> startChance;
    std::optional<qsizetype> keyIndex;
    std::optional<KeyPlayKind> keyKind;

    // At least one play, and every play has a chance.
    bool hasChance() const;
    // expected minus the plays so far, never below 0.
    qint64 remaining() const;

    // history null: no chances.
    static LiveTimeline build(const LiveWar &war, const AttackHistory *history);

    bool operator==(const LiveTimeline &) const = default;
};

// Team size (or the clan side's members) × attacks per member, or × 1 when that is not positive.
qint64 attacksPerSide(const LiveWar &war);
// A copy of the war in state "inWar" whose members keep their attacks with an order from 1 to
// `order`; war tag, season and round are cleared, the fetch times dropped.
LiveWar upTo(const LiveWar &war, qint64 order);
// The same copy with every attack kept: a finished war seen as if still in war.
LiveWar asInWar(const LiveWar &war);

} // namespace live_timeline
