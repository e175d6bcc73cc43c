#pragma once

#include "data/repositories/ranked_road.h"

#include <QString>

// The page's request for its compared players: pending, or its players and failed tags, or its
// failure text.
struct RankedCompareLoad {
    enum class State { pending, done, failed };
    State state = State::pending;
    RankedCompare result;
    QString error;
};
