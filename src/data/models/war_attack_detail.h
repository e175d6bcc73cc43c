#pragma once

// One attack of a clan war, as the service details it on a player line or player record.

#include "core/json/json_read.h"
#include "core/json/json_write.h"

#include <QList>
#include <QString>

struct WarAttackDetail {
    qint64 order = 0;           // among all attacks of the war, both clans
    qint64 clanOrder = 0;       // among the clan's attacks, from 1
    qint64 clanAttackCount = 0; // attacks the clan made in the war
    QString defenderTag;
    qint64 defenderMapPosition = 0;
    qint64 defenderTownhallLevel = 0;
    qint64 stars = 0; // 0..3
    double destructionPercentage = 0;
    qint64 duration = 0; // seconds
    qint64 previousBestStars = 0;
    qint64 newStars = 0;
    bool firstOnTarget = true;

    static WarAttackDetail fromJson(json::Element obj);
    json::Ordered toJson() const;
    // The attacks of an array value whose clan order is above 0, in the given order; empty for
    // anything that is not an array.
    static QList<WarAttackDetail> listFrom(const json::Value &value);
    // How many attacks listFrom gives for the value, and how many of them scored 3 stars, without
    // making them: the series count them for every line of every war.
    struct Count {
        qint64 attacks = 0;
        qint64 triples = 0;
    };
    static Count countFrom(const json::Value &value);

    bool operator==(const WarAttackDetail &) const = default;
};
