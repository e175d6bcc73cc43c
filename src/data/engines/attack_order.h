#pragma once

// The roles of an attack by its place in the clan's attack order, and the advice for each role.

#include "data/engines/text_fill.h"

#include <QString>

#include <span>

enum class OrderRole { opener, middle, closer };

// Attacks and triples of one player at one place of the clan's attack order.
struct SlotRecord {
    qint64 attacks = 0;
    qint64 triples = 0;

    // triples / attacks; 0 without attacks.
    double rate() const { return attacks < 1 ? 0.0 : double(triples) / double(attacks); }

    bool operator==(const SlotRecord &) const = default;
};

class AttackOrder {
public:
    // The advice for a player who does worse in the role, in the current language.
    static QString tipForRole(OrderRole role);

    // Every template of this module, for the table checks.
    static std::span<const KeyedText> texts();
};
