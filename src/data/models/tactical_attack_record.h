#pragma once

// One attack flattened out of a clan's or a player's recent wars, as the tactical statistics read it.
// Immutable values built on demand; nothing of them is stored.

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct ClanSummary;
struct PlayerSummary;

struct TacticalAttackRecord {
    // The army or base-style slug of an attack that nobody tagged.
    static inline const QString kUnclassified = QStringLiteral("a-classificar");

    QString warKey;
    QString playerTag;
    QString playerName;
    QString army;           // slug, or kUnclassified
    QString baseStyle;      // slug, or kUnclassified
    qint64 stars = 0;       // 0..3
    double destruction = 0; // percent
    qint64 durationSeconds = 0;
    QDateTime date; // the war's, local
    qint64 townhallLevel = 0;
    // The fields below are 0 (newStars absent, firstOnTarget true) for a record built from a
    // member's totals rather than from a detailed attack.
    qint64 defenderMapPosition = 0;
    qint64 defenderTownhallLevel = 0;
    qint64 attackOrder = 0; // among the clan's attacks, from 1
    qint64 clanAttackCount = 0;
    std::optional<qint64> newStars;
    bool firstOnTarget = true;
    QString opponentName;
    QString result; // as RecentClanWar::result; empty for a player's records
    qint64 teamSize = 0;

    // True when the army or the base style is tagged.
    bool isClassified() const;

    // The records of the summary's recent wars, in war order, then member order, then attack order.
    static QList<TacticalAttackRecord> fromClan(const ClanSummary &summary);
    // The records of the player's recent wars; with onlyClassified, only wars with an army or a
    // base style.
    static QList<TacticalAttackRecord> fromPlayer(const PlayerSummary &summary, bool onlyClassified = false);

    bool operator==(const TacticalAttackRecord &) const = default;
};
