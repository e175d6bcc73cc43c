#pragma once

// War-by-war series of a clan or a player: one point per war of a period, oldest first, with no
// grouping by day and no filling of gaps. Each value of a point carries the name of the hub metric
// that shows it. Immutable values.

#include "data/models/attack_outcome.h"
#include "data/models/clan_member_scouting.h"
#include "data/models/clan_summary.h"
#include "data/models/date_period.h"
#include "data/models/modality.h"
#include "data/models/player_summary.h"
#include "data/models/war_type_filter.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <optional>

// One war of a series. Every real value but tripleRate is rounded to two decimals, duration to one.
struct PerformanceSeriesPoint {
    QDateTime date;     // the war's date, local
    qint64 wars = 0;    // position in the series, from 1
    double hitRate = 0; // star efficiency of the war, 0..1
    double cumulativeHitRate = 0;
    double destruction = 0; // percent
    double stars = 0;       // the record's "avgStars"
    double duration = 0;    // seconds per attack
    qint64 missed = 0;
    double defense = 0; // percent
    double winRate = 0;
    double failRate = 0;
    double safetyFloor = 0;
    std::optional<double> tripleRate; // absent without attack details; not rounded
    qint64 attacks = 0;

    bool operator==(const PerformanceSeriesPoint &) const = default;
};

// A clan's attacks of a period by stars; the shares are not rounded and all 0 without attacks.
struct StarDistribution {
    double threeStarShare = 0;
    double twoStarShare = 0;
    double oneStarShare = 0;
    double zeroStarShare = 0;
    qint64 attacks = 0; // attacks counted

    // The shares of the attacks classified by `split`.
    static StarDistribution of(const AttackOutcomeSplit &split);
    bool operator==(const StarDistribution &) const = default;
};

struct ClanPerformance {
    QList<PerformanceSeriesPoint> series;        // wars of the period, oldest first
    QList<PerformanceSeriesPoint> compareSeries; // empty without a compare period
    StarDistribution distribution;
    ClanStatMetrics metrics;
    std::optional<ClanStatMetrics> compareMetrics; // absent without a compare period
    QList<ClanMemberScouting> scouting;

    bool operator==(const ClanPerformance &) const = default;
};

// The named, optional arguments of StatsRepository::getClanPerformance.
struct ClanPerformanceOptions {
    QStringList clanTags; // when not empty, replaces the first argument
    std::optional<Modality> modality;
    std::optional<int> teamSize;
    std::optional<WarTypeFilter> warType;
    std::optional<DatePeriod> comparePeriod;
};

// The spread of a player's wars with attacks; every field rounded to two decimals, all 0 without
// attacks.
struct PlayerConsistency {
    double bestHitRate = 0;
    double avgHitRate = 0;
    double worstHitRate = 0;
    double bestDestruction = 0;
    double avgDestruction = 0;
    double worstDestruction = 0;

    bool operator==(const PlayerConsistency &) const = default;
};

// One war of a player in which he attacked.
struct ScatterPoint {
    double durationSeconds = 0; // his average attack time, not rounded
    double destruction = 0;     // his average destruction, not rounded
    qint64 stars = 0;           // the record's "avgStars", rounded half away from zero

    bool operator==(const ScatterPoint &) const = default;
};

struct PlayerPerformance {
    QList<PerformanceSeriesPoint> series;        // wars of the period, oldest first
    QList<PerformanceSeriesPoint> compareSeries; // empty without a compare period
    QList<ScatterPoint> scatter;                 // the period's wars with attacks, newest first
    // A compared subject's scatter and consistency; the repository leaves them absent.
    std::optional<QList<ScatterPoint>> compareScatter;
    PlayerConsistency consistency;
    std::optional<PlayerConsistency> compareConsistency;
    PlayerStatMetrics metrics;
    std::optional<PlayerStatMetrics> compareMetrics; // absent without a compare period

    bool operator==(const PlayerPerformance &) const = default;
};

// The named, optional arguments of StatsRepository::getPlayerPerformance.
struct PlayerPerformanceOptions {
    QStringList clanTags; // when not empty, replaces clanTag
    std::optional<Modality> modality;
    std::optional<int> teamSize;
    std::optional<WarTypeFilter> warType;
    QString clanTag; // null or blank: no clan filter (unless clanTags is given)
    std::optional<DatePeriod> comparePeriod;
};
