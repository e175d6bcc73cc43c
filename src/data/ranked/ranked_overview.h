#pragma once

// The typed models of the ranked overview, the one document that ties the ranked analysis to every
// view of ranked data, and of its light compare form. They are read only through tolerant readers:
// wrong types and missing keys read as the defaults; only a document that is no object, or whose
// "current" is no object, reads as none.
//
// Addresses read from the document are kept only when they are safe to use: an icon address only
// when it is http(s), an army link only when it starts with the game-link base (isArmyLink);
// anything else reads as none.

#include "core/json/json_read.h"
#include "data/ranked/ranked_cycle.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

struct RankedTier {
    QString name;
    std::optional<QString> iconUrl;

    static std::optional<RankedTier> fromJson(const json::Value &v);
};

struct RankedWindow {
    RankedInstant start = 0;
    RankedInstant end = 0;

    // None unless an object whose "start" and "end" both read as instants.
    static std::optional<RankedWindow> fromJson(const json::Value &v);
};

struct RankedCycle {
    QString kind = QStringLiteral("WEEKLY");
    RankedInstant start = 0;
    RankedInstant end = 0;
    qint64 days = 7;
    std::optional<qint64> currentDay;
    qint64 weekIndex = 1;
    RankedInstant weekStart = 0;
    RankedInstant weekEnd = 0;

    // Never none: a missing or malformed cycle is a 7-day weekly cycle starting now.
    static RankedCycle fromJson(const json::Value &v);
    // days / 7 rounded half away from zero, held to 1 … 4.
    qint64 weeks() const;
    bool isLegendTournament() const { return kind == QLatin1String("LEGEND_TOURNAMENT"); }
};

struct RankedBattleStats {
    qint64 count = 0;
    double avgTrophies = 0;

    static RankedBattleStats fromJson(const json::Value &v);
};

struct RankedDay {
    qint64 day = 0;
    qint64 attacks = 0;
    qint64 defenses = 0;
    qint64 trophies = 0;
    qint64 attackTrophies = 0;
    qint64 defenseTrophies = 0;
    std::optional<qint64> cumulative;

    static RankedDay fromJson(json::Element obj);
};

// (cumulative, day)
using RankedPoint = std::pair<qint64, qint64>;

struct RankedProjection {
    qint64 finalTrophies = 0;
    std::optional<QString> basis;
    QString method;
    std::optional<qint64> remainingAttacks;
    std::optional<qint64> remainingDefenses;
    double avgAttackTrophies = 0;
    double avgDefenseTrophies = 0;
    QList<RankedPoint> points;

    static std::optional<RankedProjection> fromJson(const json::Value &v);
};

struct RankedCut {
    qint64 cutTrophies = 0;
    qint64 missing = 0;
    qint64 projectedFinal = 0;
    bool reachable = false;
    std::optional<RankedInstant> computedAt;

    static std::optional<RankedCut> fromJson(const json::Value &v);
};

struct RankedStanding {
    QString tag;
    QString name;
    qint64 trophies = 0;
    qint64 attacks = 0;
    qint64 defenses = 0;
    qint64 projected = 0;
    std::optional<double> avgAttack;
    std::optional<double> avgDefense;
    bool me = false;
    std::optional<QString> source;

    static RankedStanding fromJson(json::Element obj);
};

struct RankedSeason {
    std::optional<RankedTier> leagueTier;
    RankedCycle cycle;
    qint64 trophies = 0;
    qint64 startTrophies = 0;
    std::optional<qint64> rank;
    bool rankEstimated = false;
    std::optional<qint64> rankBelow;
    qint64 groupSize = 0;
    RankedBattleStats attacks;
    RankedBattleStats defenses;
    QList<RankedDay> days;
    std::optional<RankedProjection> projection;
    std::optional<RankedCut> promotion;
    std::optional<RankedCut> demotion;
    QList<RankedStanding> standings;
    std::optional<qint64> battleCap;
    bool preparing = false;

    static std::optional<RankedSeason> fromJson(const json::Value &v);
    // The player's place by projected final trophies (ties by tag in character-code order); none
    // without the player's own standing.
    std::optional<qint64> projectedRank() const;
    // The trophy curve by day: a starting point before the first day with a cumulative, then one
    // point per day that has one.
    QList<RankedPoint> curve() const;
};

struct RankedBattle {
    bool attack = false;
    std::optional<RankedInstant> timestamp;
    QString opponentTag;
    std::optional<QString> opponentName;
    std::optional<qint64> opponentTownHallLevel;
    qint64 stars = 0;
    qint64 destruction = 0;
    qint64 trophies = 0;
    bool trophiesEstimated = false;
    std::optional<QString> armyLabel;

    static RankedBattle fromJson(json::Element obj);
};

struct RankedHistoryEntry {
    qint64 leagueSeasonId = 0;
    std::optional<RankedTier> leagueTier;
    QString kind = QStringLiteral("WEEKLY");
    std::optional<RankedWindow> cycle;
    std::optional<RankedWindow> week;
    qint64 trophies = 0;
    qint64 placement = 0;
    qint64 attackWins = 0;
    qint64 attackLosses = 0;
    qint64 attackStars = 0;
    qint64 defenseWins = 0;
    qint64 defenseLosses = 0;
    qint64 defenseStars = 0;
    qint64 maxBattles = 0;

    static RankedHistoryEntry fromJson(json::Element obj);
};

struct ArmyUnit {
    qint64 id = 0;
    std::optional<QString> name;
    qint64 count = 1;

    static ArmyUnit fromJson(json::Element obj);
    // The name, or "#" followed by the id.
    QString label() const;
};

struct ArmyHero {
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<ArmyUnit> pet;
    QList<ArmyUnit> equipment;

    static ArmyHero fromJson(json::Element obj);
};

struct ArmyComposition {
    QList<ArmyHero> heroes;
    QList<ArmyUnit> troops;
    QList<ArmyUnit> spells;
    QList<ArmyUnit> clanCastleTroops;
    QList<ArmyUnit> clanCastleSpells;

    static std::optional<ArmyComposition> fromJson(const json::Value &v);
};

struct RankedArmyVariation {
    qint64 count = 0;
    double avgStars = 0;
    double avgDestruction = 0;
    qint64 threeStars = 0;
    std::optional<QString> shareCode;
    std::optional<QString> link;
    std::optional<ArmyComposition> army;

    static RankedArmyVariation fromJson(json::Element obj);
};

struct RankedArmyUsage {
    QString key;
    QString label;
    qint64 count = 0;
    double avgTrophies = 0;
    double avgStars = 0;
    double avgDestruction = 0;
    qint64 threeStars = 0;
    std::optional<QString> shareCode;
    std::optional<QString> link;
    std::optional<ArmyComposition> army;
    QList<RankedArmyVariation> variations;

    static RankedArmyUsage fromJson(json::Element obj);
};

struct RankedDefenseSummary {
    qint64 count = 0;
    std::optional<RankedInstant> from;
    std::optional<RankedInstant> to;
    double avgStarsConceded = 0;
    double avgDestructionConceded = 0;
    qint64 trophiesKept = 0;
    double avgTrophiesKept = 0;
    qint64 threeStarsConceded = 0;
    qint64 twoStarsConceded = 0;
    qint64 oneStarConceded = 0;
    qint64 zeroStarsConceded = 0;
    double holdRate = 0;

    // Never none: a missing or malformed summary reads as all zero.
    static RankedDefenseSummary fromJson(const json::Value &v);
};

struct RankedOverview {
    QString tag;
    QString name;
    std::optional<RankedTier> leagueTier;
    std::optional<RankedInstant> fetchedAt;
    RankedSeason current;
    std::optional<RankedSeason> previous;
    QList<RankedHistoryEntry> history;
    QList<RankedBattle> battles;
    QList<RankedArmyUsage> attackArmies;
    QList<RankedArmyUsage> defenseArmies;
    RankedDefenseSummary defense;
    QList<RankedArmyUsage> previousAttackArmies;
    QList<RankedArmyUsage> previousDefenseArmies;
    RankedDefenseSummary previousDefense;
    bool supported = true;
    std::optional<RankedInstant> trackedSince;

    // None when the value is no object or its "current" does not read as a season.
    static std::optional<RankedOverview> fromJson(const json::Value &v);
    // The battles, newest first, whose timestamp lies in [cycle start, cycle end) of the season.
    QList<RankedBattle> battlesOf(const RankedSeason &season) const;
};

struct RankedCompareEntry {
    QString tag;
    QString name;
    std::optional<RankedTier> leagueTier;
    RankedSeason current;

    static std::optional<RankedCompareEntry> fromJson(const json::Value &v);
};
