#pragma once

// What the league screens show of one group season: the table with its 10-star win bonus, one round
// with its wars, the totals of every player of the group with four orders, and a player's war in each
// round with the opponents he met. Pure: every call walks the model again and keeps nothing.

#include "data/league/cwl_model.h"

#include <QList>
#include <QString>

#include <optional>

struct CwlStanding {
    int rank = 0; // 1-based place; ties never share one
    CwlGroupClan clan;
    qint64 points = 0;      // stars of all its wars plus 10 for each war won
    double destruction = 0; // over its wars, the side's destruction times the team size, summed
    qint64 wins = 0;
    qint64 draws = 0;
    qint64 losses = 0;
    // One slot per round (CwlData::totalRounds); none where the clan had no war document.
    QList<std::optional<CwlResult>> results;
};

struct CwlRound {
    int index = 0; // 1-based
    CwlRoundState state = CwlRoundState::undefined;
    QList<CwlWar> wars; // the focus clan's war first, the others in round order
    // Of the round's first listed war; none when the round has no war.
    std::optional<QDateTime> startTime;
    std::optional<QDateTime> endTime;

    bool isUndefined() const { return state == CwlRoundState::undefined; }
};

struct CwlPlayer {
    QString tag;
    QString name;             // the latest non-empty name seen
    qint64 townHallLevel = 0; // the latest level above 0 seen
    // The clan of the latest lineup he stood in, else of the roster that listed him.
    QString clanTag;
    QString clanName;
    qint64 stars = 0;
    double destruction = 0; // the destruction of all his attacks, summed
    qint64 attacks = 0;
    qint64 wars = 0; // lineups of wars out of preparation
    qint64 threeStars = 0;
    qint64 defenses = 0; // wars in which he was attacked
    qint64 defenseStars = 0;
    bool linedUpNow = false; // in the lineup of a war in preparation or in war
};

enum class CwlPlayerSort { stars, destruction, attacks, defense };

struct CwlPlayerRound {
    int round = 0;
    CwlWar war;
    CwlWarSide side;
    CwlWarSide opponent;
    CwlWarMember member;
    int position = 0;                     // his place in his lineup; 0 when missing
    std::optional<CwlWarMember> defender; // hit by his first attack
    std::optional<int> defenderPosition;
    std::optional<CwlWarMember> attacker; // who made the best attack on him
    std::optional<int> attackerPosition;

    bool missedAttack() const { return war.isEnded() && member.attacks.isEmpty(); }
    std::optional<CwlAttack> attack() const;
};

class CwlAnalyzer {
public:
    // Sorted by points, then destruction, then the group's order; ranks 1 to n.
    static QList<CwlStanding> standings(const CwlData &data);
    static CwlRound round(const CwlData &data, int round, const QString &focusTag);
    // Roster players first, then players seen only in lineups, sorted by stars.
    static QList<CwlPlayer> players(const CwlData &data);
    // Players with wars first, then the chosen order, then the names in lower case.
    static void sortPlayers(QList<CwlPlayer> &players, CwlPlayerSort sort);
    static QList<CwlPlayerRound> playerRounds(const CwlData &data, const QString &playerTag);
};
