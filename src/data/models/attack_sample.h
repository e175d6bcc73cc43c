#pragma once

// One attack of a player's attack history, as the war analytics read it.

#include "core/json/json_document.h"

#include <QtGlobal>

struct AttackSample {
    qint64 stars = 0;
    double destructionPercentage = 0.0;
    qint64 duration = 0; // seconds
    qint64 clanOrder = 0;
    qint64 clanAttackCount = 0;

    // Tolerant: a number or numeric text is read (the destruction stays real, the others are
    // truncated), anything else reads 0. Stars are limited to 0..3 and destruction to 0..100, so
    // that one odd sample never costs the whole history.
    static AttackSample fromJson(json::Element obj);

    bool operator==(const AttackSample &) const = default;
};
