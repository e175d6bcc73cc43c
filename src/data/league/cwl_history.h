#pragma once

// A player's earlier league seasons, rebuilt from his own raw war records: the league wars among
// them grouped by UTC calendar month (not by the league's season text, so a war just after a month
// boundary lands in the new month).

#include "data/models/raw_record.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct CwlPastWar {
    QDateTime timestamp; // UTC
    QString clanName;
    QString opponentClanName;
    qint64 attacks = 0;
    qint64 stars = 0;       // 0 without attacks
    double destruction = 0; // of the war
    // The map position hit by his first attack, when it is at least 1.
    std::optional<qint64> defenderPosition;
    qint64 bestOpponentAttackStars = 0; // 0 when not attacked
    double bestOpponentAttackDestruction = 0;
    bool defended = false;
};

struct CwlPastSeason {
    int year = 0;
    int month = 0;          // 1 to 12, of the wars' UTC timestamps
    QList<CwlPastWar> wars; // oldest first

    qint64 stars() const;
    qint64 attacks() const;
    // Wars with attacks that gave exactly 3 stars.
    qint64 threeStars() const;
    // Over the wars with attacks.
    double destruction() const;
    // None without attacks.
    std::optional<double> avgDestruction() const;
    // The mean stars of the best attack received, over the wars he was attacked in; none when never.
    std::optional<double> avgDefenseStars() const;
};

class CwlHistory {
public:
    // Newest season first. Records of other war types and records whose "timestamp" does not read
    // are left out.
    static QList<CwlPastSeason> seasons(const RawRecords &records);
    // "warType", trimmed and upper-cased, is LEAGUE, CWL or WARLEAGUE.
    static bool isLeague(json::Element record);
};
