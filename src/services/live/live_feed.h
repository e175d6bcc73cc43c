#pragma once

// One item of the live board's feed: an insight a card delivered, with when it came, the live key of
// its war and the war's title.

#include "data/engines/war_insight.h"

#include <QDateTime>
#include <QString>

struct LiveFeedItem {
    // Local time at which the item was added.
    QDateTime at;
    win_predictor::WarInsight insight;
    // The war's live key.
    QString key;
    // Clan name, " x ", opponent name.
    QString title;

    bool operator==(const LiveFeedItem &) const = default;
};
