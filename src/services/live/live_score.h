#pragma once

// The score line of one followed war in battle: shown on the board's feed bar and on the floating
// window's cards.

#include <QString>

struct LiveScore {
    QString clan;
    QString opponent;
    int opponentStars = 0;
    int stars = 0;

    bool operator==(const LiveScore &) const = default;
};
