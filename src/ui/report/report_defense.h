#pragma once

// How a clan's or a player's bases held off the opponents in the report's period: the defense
// section with its four tiles, the conceded-stars donut and the destruction chart.

#include "ui/report/report_base.h"

struct PlayerSummary;

namespace report {

// One finished war as the defense section reads it; percents on the 0–100 scale.
struct WarDefenseRow {
    std::optional<double> caused;   // destruction made on attack
    std::optional<double> conceded; // destruction the opponent made; absent when not attacked
    QDateTime date;
    QList<int> stars; // stars given up, one per defended base, 0..3
};

// The defenses of one period.
struct DefenseTotals {
    double avgDestruction = 0; // as the metrics give it: a fraction or a percent
    double avgStars = 0;
    qint64 defenses = 0;
    qint64 holds = 0;
};

// The texts that name the section's lines for a clan or a player.
struct DefenseTexts {
    QString caused;
    QString conceded;
    QString tilesSubtitle;
    QString sectionSubtitle;
};

class DefenseSections : public ReportBase {
public:
    using ReportBase::ReportBase;

    // The whole section: a gap and one kept block (or, without defenses, the heading and a line).
    BlockList defenseSection(const DefenseTexts &texts, const DefenseTotals &current,
                             const std::optional<DefenseTotals> &previous, const QList<WarDefenseRow> &rows) const;
    BlockPtr defenseTiles(const DefenseTotals &current, const std::optional<DefenseTotals> &previous,
                          const QString &tilesSubtitle) const;
    BlockPtr defenseChart(const QList<WarDefenseRow> &rows, const QString &caused, const QString &conceded) const;
    BlockPtr defenseDonut(const QString &heading, const QList<int> &stars,
                          std::optional<QColor> titleColor = std::nullopt) const;

    // "3 pp": the size of a change in points, without sign.
    static QString ppLabel(double points);
    static QSizeF defenseTileSize();
};

// A player's finished wars as defense rows, oldest first.
QList<WarDefenseRow> playerWarDefenses(const PlayerSummary &summary);

} // namespace report
