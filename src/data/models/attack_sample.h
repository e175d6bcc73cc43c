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

    // Each value must be a number or null (null and missing read 0); the destruction stays real,
    // the others are truncated. Throws ApiException (no status) on a value of another kind.
    static AttackSample fromJson(json::Element obj);

    bool operator==(const AttackSample &) const = default;
};
