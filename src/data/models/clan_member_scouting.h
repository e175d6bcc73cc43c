#pragma once

// One player's attacking and defending in a clan's wars, rated with an OVR score.

#include "core/json/json_write.h"

#include <QString>

struct ClanMemberScouting {
    QString tag;
    QString name;
    qint64 townhallLevel = 0;
    qint64 wars = 0;
    qint64 attacks = 0;
    qint64 missedAttacks = 0;
    qint64 stars = 0;
    double avgStars = 0;
    double hitRate = 0; // fraction
    double avgDestruction = 0;
    double avgDurationSeconds = 0;
    double bestDestruction = 0;
    double worstDestruction = 0;
    double bestHitRate = 0;
    double worstHitRate = 0;
    qint64 triples = 0;
    qint64 highTwos = 0;
    qint64 lowTwos = 0;
    qint64 fails = 0;
    double avgDefenseDestruction = 0;
    double avgDefenseStars = 0;
    qint64 defenses = 0;
    qint64 defenseHolds = 0;

    // The rating's three parts, each 0..100 (all 0 without attacks).
    struct Pillars {
        double starEfficiency = 0;
        double destruction = 0;
        double winContribution = 0; // triples and high twos per attack
    };
    Pillars pillars() const;
    // hitRate in percent: the stored rate may already be one; a rate just above 1 is one only when
    // the destruction looks like a fraction too. Not clamped.
    double hitRatePercent() const;
    // 0..100; 45 without attacks.
    double rawRating() const;
    // 1..99; 45 without attacks.
    int ovrScore() const;
    json::Ordered toJson() const;

    bool operator==(const ClanMemberScouting &) const = default;
};
