#pragma once

// The main army of a player: the army he attacks with most, its three-star rate and attacks, from
// his ranked overview (the army families of his ranked attacks, with trophies per attack and the
// army code) or from his war attacks that carry an army label (with the results against each base
// layout). Pure values.

#include "data/models/tactical_attack_record.h"
#include "data/ranked/ranked_overview.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct ArmyStat {
    QString label;
    qint64 attacks = 0;
    qint64 triples = 0;
    std::optional<double> trophiesPerAttack;
    std::optional<QString> shareCode;

    // triples ÷ attacks; 0 without attacks.
    double hitRate() const;
    bool operator==(const ArmyStat &) const = default;
};

struct ArmySummary {
    ArmyStat main;
    // The main army's results per enemy base layout (war source, at most 4); empty for ranked.
    QList<ArmyStat> breakdown;

    static std::optional<ArmySummary> fromRanked(const std::optional<RankedOverview> &overview);
    static std::optional<ArmySummary> fromWar(const QList<TacticalAttackRecord> &records);
    // One stat per key in order of first appearance, then more attacks first, then the higher hit rate.
    static QList<ArmyStat> group(const QList<TacticalAttackRecord> &records,
                                 const std::function<QString(const TacticalAttackRecord &)> &key);
    // A fraction × 100 rounded half away from zero, then "%".
    static QString pct(double fraction);
};
