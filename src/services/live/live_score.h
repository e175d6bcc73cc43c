#pragma once

// The score line of one followed war in battle: shown on the board's feed bar and on the floating
// window's cards.

#include <QString>
#include <QtGlobal>

struct LiveScore {
    QString clan;
    QString opponent;
    qint64 opponentStars = 0;
    qint64 stars = 0;

    bool operator==(const LiveScore &) const = default;
};
