#pragma once

// One player's wars in a period, aggregated, and the clans a player fought for.

#include "core/json/json_write.h"
#include "data/models/date_period.h"
#include "data/models/modality.h"
#include "data/models/recent_player_war.h"
#include "data/models/war_type_filter.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Counts and rates of a set of player war records. Rates are rounded to two decimals, the duration
// to one.
struct PlayerStatMetrics {
    qint64 wars = 0;
    qint64 attacks = 0;
    qint64 missedAttacks = 0;
    qint64 stars = 0;
    double avgStars = 0;
    double hitRate = 0; // stars per possible star of the attacks made, 0..1
    double avgDestruction = 0;
    double avgDurationSeconds = 0;
    double avgDefenseDestruction = 0; // best attack on the player's base, per defended war
    double avgDefenseStars = 0;
    qint64 defenses = 0;
    qint64 defenseHolds = 0; // defences whose best attack won fewer than 3 stars

    // The shared value with every field 0.
    static const PlayerStatMetrics &empty();
    // The twelve fields under their own names, in declaration order.
    json::Ordered toJson() const;

    bool operator==(const PlayerStatMetrics &) const = default;
};

struct PlayerSummary {
    QString tag;
    QString name;
    qint64 townhallLevel = 0; // 0 when unknown
    QString clanTag;
    QString clanName;
    PlayerStatMetrics metrics;                       // the period under the filters
    std::optional<PlayerStatMetrics> compareMetrics; // absent without a compare period
    QList<RecentPlayerWar> recentWars;               // at most 30, newest first

    bool operator==(const PlayerSummary &) const = default;
};

// A clan a player fought for, with the number of the player's wars for it.
struct PlayerClan {
    QString name; // the newest non-empty name, else the tag
    QString tag;  // normalised
    qint64 wars = 0;

    bool operator==(const PlayerClan &) const = default;
};

// The named, optional arguments of StatsRepository::getPlayerSummary.
struct PlayerSummaryOptions {
    QString clanTag;      // null or blank: no clan filter (unless clanTags is given)
    QStringList clanTags; // when not empty, replaces clanTag
    std::optional<DatePeriod> comparePeriod;
    bool forceRefresh = false;
    std::optional<Modality> modality;
    std::optional<int> teamSize;
    std::optional<WarTypeFilter> warType;
};
