#pragma once

// Community army entries folded into families (the two heaviest troops of the parsed army), each
// family keeping its entries as variations described by what they change against its first one.

#include "data/models/schedule.h"
#include "data/ranked/ranked_army.h"

#include <QList>
#include <QString>

#include <optional>

enum class ArmyChangeKind { troop, spell, hero };

struct ArmyChange {
    ArmyChangeKind kind = ArmyChangeKind::troop;
    // The unit's name, or "#" and its id.
    QString name;
    // Positive when the second army has more.
    qint64 delta = 0;
    // Troops and spells show the amount; heroes, pets and equipment do not.
    bool hasCount = false;

    // "+2 Hog Rider", "−1 Rage Spell" (U+2212), "+Barbarian King".
    QString text() const;
    QString toString() const { return text(); }
};

struct ArmyVariation {
    CommunityArmyEntry entry;
    std::optional<ParsedArmy> army;
    // From the group's first variation to this one; empty for the first and when either army is none.
    QList<ArmyChange> changes;
};

struct ArmyGroup {
    qint64 rank = 0;
    // Never empty, in input order.
    QList<ArmyVariation> variations;

    qint64 attacks() const;
    // The entries' rates weighted by their attacks; 0 without attacks.
    double threeStarRate() const;
    QString label() const;
    bool hasVariations() const { return variations.size() > 1; }
};

namespace army_groups {

// Groups in order of first appearance, or by total attacks (most first, ties in that order) with
// `sortByAttacks`; ranked 1, 2, 3 … in the final order.
QList<ArmyGroup> groupArmies(const QList<CommunityArmyEntry> &entries, bool sortByAttacks);
// The troop changes, then the spell changes, then the hero changes (pets and equipment included).
QList<ArmyChange> armyChanges(const ParsedArmy &from, const ParsedArmy &to);

} // namespace army_groups
