#pragma once

// One war of a clan as the war lists, the war detail and the reports show it, with the lines of the
// clan's members. Immutable values; a changed row is a new one made by copyWith.

#include "data/models/war_attack_detail.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct ClanWarMemberPerformance {
    QString tag;
    QString name;
    qint64 townhallLevel = 0;
    qint64 mapPosition = 0;
    qint64 attacks = 0;
    qint64 stars = 0;
    double destruction = 0;     // average of the member's attacks, percent
    qint64 durationSeconds = 0; // average attack duration
    qint64 defenseStars = 0;    // best attack on the member's base
    double defenseDestruction = 0;
    qint64 defenseDurationSeconds = 0;
    qint64 opponentAttacks = 0;
    std::optional<QString> army;      // slug
    std::optional<QString> baseStyle; // slug
    QList<WarAttackDetail> attackDetails;

    static ClanWarMemberPerformance fromJson(json::Element obj);
    json::Ordered toJson() const;
    // Arguments that are not given keep the current value.
    ClanWarMemberPerformance copyWith(std::optional<QString> army = std::nullopt,
                                      std::optional<QString> baseStyle = std::nullopt) const;

    bool operator==(const ClanWarMemberPerformance &) const = default;
};

struct RecentClanWar {
    QString warKey;
    QDateTime date; // local
    QString modality;
    QString result; // WIN LOSS DRAW WAITING IN_WAR PREPARATION
    qint64 stars = 0;
    qint64 opponentStars = 0;
    double hitRate = 0;
    double avgDestruction = 0;
    double opponentDestruction = 0;
    QString clanName;
    QString opponentName;
    QString opponentTag;
    qint64 teamSize = 0;
    QList<ClanWarMemberPerformance> members;
    QString state;

    static RecentClanWar fromJson(json::Element obj);
    json::Ordered toJson() const;
    RecentClanWar copyWith(QList<ClanWarMemberPerformance> members) const;

    bool isInWar() const;
    bool isPreparation() const;
    bool isWaitingResult() const;
    qint64 effectiveTeamSize() const;
    // "Alpha (15v15)"; the opponent becomes "vs Opponent" (in the current language) when it is
    // empty or carries the clan's own name.
    QString warMatchupLabel(const QString &fallbackClanName) const;

    bool operator==(const RecentClanWar &) const = default;
};
