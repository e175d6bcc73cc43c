#pragma once

// A clan's (or several clans') wars in a period, aggregated.

#include "data/models/clan_member_scouting.h"
#include "data/models/date_period.h"
#include "data/models/modality.h"
#include "data/models/raw_record.h"
#include "data/models/recent_clan_war.h"
#include "data/models/war_type_filter.h"

#include <QList>
#include <QStringList>

#include <optional>

struct ClanStatMetrics {
    qint64 wars = 0;
    qint64 attacks = 0;
    qint64 missedAttacks = 0;
    qint64 stars = 0;
    double avgStars = 0;
    double hitRate = 0;
    double avgDestruction = 0;
    double avgDurationSeconds = 0;
    double safetyFloor = 0;
    double failRate = 0;
    qint64 wins = 0;
    qint64 losses = 0;
    qint64 draws = 0;
    double avgDefenseDestruction = 0;
    double avgDefenseStars = 0;
    qint64 defenses = 0;
    qint64 defenseHolds = 0;

    // Every field under its own name, in declaration order.
    json::Ordered toJson() const;
    bool operator==(const ClanStatMetrics &) const = default;
};

struct ClanSummary {
    QString tag;
    QString name;
    ClanStatMetrics metrics;
    std::optional<ClanStatMetrics> compareMetrics;
    QList<RecentClanWar> recentWars;    // at most 30, newest first
    QList<ClanMemberScouting> scouting; // best first

    bool operator==(const ClanSummary &) const = default;
};

// The named, optional arguments of StatsRepository::getClanSummary.
struct ClanSummaryOptions {
    QStringList clanTags; // when not empty, replaces the first argument
    std::optional<DatePeriod> comparePeriod;
    bool forceRefresh = false;
    std::optional<Modality> modality;
    std::optional<int> teamSize;
    std::optional<WarTypeFilter> warType;
};

// The input of the aggregation that may run on a background worker.
struct ClanHeavyIn {
    RawRecords wars;
    DatePeriod period;
    std::optional<DatePeriod> comparePeriod;
    std::optional<Modality> modality;
    std::optional<int> teamSize;
    std::optional<WarTypeFilter> warType;
};

struct ClanHeavyOut {
    ClanStatMetrics metrics;
    std::optional<ClanStatMetrics> compareMetrics;
    QList<ClanMemberScouting> scouting;

    bool operator==(const ClanHeavyOut &) const = default;
};
