#pragma once

// One war of a player, with the attack rows that the war list shows. Immutable values.

#include "data/models/war_attack_detail.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct PlayerAttackDetail {
    qint64 order = 0; // the row's position, from 1
    QString targetName;
    qint64 stars = 0; // 0..3
    double destruction = 0;
    qint64 durationSeconds = 0;

    json::Ordered toJson() const;
    bool operator==(const PlayerAttackDetail &) const = default;
};

struct RecentPlayerWar {
    QString warKey;
    QDateTime date; // local
    QString modality;
    qint64 attacks = 0;
    qint64 possibleAttacks = 0;
    qint64 stars = 0;
    double avgDestruction = 0;
    qint64 durationSeconds = 0;
    qint64 defenseStars = 0;
    double defenseDestruction = 0;
    qint64 defenseDurationSeconds = 0;
    qint64 opponentAttacks = 0;
    QString clanName;
    QString opponentName;
    qint64 teamSize = 5;
    std::optional<QString> army;
    std::optional<QString> baseStyle;
    QList<PlayerAttackDetail> attacksDetail;
    QList<WarAttackDetail> attackDetails;
    QString state;

    // The row of a raw player war record.
    static RecentPlayerWar fromRecord(json::Element record);
    json::Ordered toJson() const;
    // Arguments that are not given keep the current value.
    RecentPlayerWar copyWith(std::optional<QString> army = std::nullopt,
                             std::optional<QString> baseStyle = std::nullopt) const;

    bool isInWar() const;
    // "Alpha (5v5)"; see RecentClanWar::warMatchupLabel.
    QString warMatchupLabel(const QString &fallbackClanName) const;

    bool operator==(const RecentPlayerWar &) const = default;
};
