#pragma once

// The war-level context cards of the tactical section, each in the tactical card frame and taking no
// space when its data is too thin: the defence of a clan's bases (tiles, holds per map third, the
// members whose bases conceded most), its finished wars with their score, attack and defence rates,
// repeat opponents and the armies of won wars, and the evolution of the army mix and the triple rate
// war by war. None keeps state.
//
//   war row:   [W] 10 Opponent · 14/03 (body 12.5)
//                     31★ × 28★ · attacks 40% 3★ · defense 60% (body 11 dim)
//   column:    pct (title 10, rate) | 3 | 96-px area, bar 24 wide at its bottom | 4 | dot 6 | 2 | dd/MM

#include "data/engines/tactical_war_insights.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

namespace tactical_war_cards {

using tactical_war_insights::ArmyResult;
using tactical_war_insights::DefenseStat;
using tactical_war_insights::UsageShift;
using tactical_war_insights::WarPoint;
using tactical_war_insights::WarRecap;

// good from a hold rate of 0.5, warn from 0.25, bad below.
QColor holdColor(const DefenseStat &stat);
// "held 5/10 · 50%".
QString holdText(const DefenseStat &stat);
// "W", "L" or "D" in English, "V", "D" or "E" otherwise; anything but a win or a loss is a draw.
QString resultLetter(const QString &result);
QColor resultColor(const QString &result);
// "Night Owls · 14/03", "Opponent" for an empty name.
QString warTitle(const WarRecap &recap);
// "31★ × 28★ · attacks 40% 3★ · defense 60%", the last two only with attacks and defences.
QString warLine(const WarRecap &recap);

struct RepeatOpponent {
    QString name; // as written on the most recent recap
    qint64 wins = 0;
    qint64 losses = 0;
    qint64 draws = 0;
    bool operator==(const RepeatOpponent &) const = default;
};
// Recaps grouped by the lower-cased opponent name (empty names left out), groups of 2 or more,
// the largest first (equal sizes by their most recent meeting).
QList<RepeatOpponent> repeatOpponents(const QList<WarRecap> &recaps);
// "2W · 1L · 0D" / "2V · 1D · 0E".
QString recordText(const RepeatOpponent &opponent);
// "won 3 of 5 wars (60%)".
QString armyLine(const ArmyResult &result);
// "Overall the clan won 5 of 10 wars (50%). It is correlation: …".
QString overallNote(qint64 wins, qint64 wars);

// The light or dark place colours of the first six armies.
QList<QColor> armyPalette(bool light);
// The armies of the points by their summed counts, largest first (equal totals in first appearance).
QStringList armyOrder(const QList<WarPoint> &points);
// The first six armies of the order in the palette's colours, the others in textDim.
QHash<QString, QColor> armyColors(const QStringList &order);
// "Lalo lost share: from 60% to 35% of attacks in the most recent wars."
QString shiftNote(const UsageShift &shift);
// The bar's height in the 96-px area: 96 × attacks ÷ the largest count, at least 6.
qreal barHeight(qint64 attacks, qint64 largest);

} // namespace tactical_war_cards

class TacticalDefenseCard : public QWidget {
    Q_OBJECT

public:
    explicit TacticalDefenseCard(const QList<tactical_war_insights::DefenseRecord> &defenses, QWidget *parent = nullptr);
    bool hasContent() const { return m_content; }
    // The hold texts of the member rows, in their order.
    QStringList memberHolds() const;

private:
    bool m_content = false;
    QList<tactical_war_insights::DefenseStat> m_memberHolds;
};

class TacticalWarsCard : public QWidget {
    Q_OBJECT

public:
    TacticalWarsCard(const QList<tactical_war_insights::WarRecap> &recaps, const tactical_insights::Records &records,
                     QWidget *parent = nullptr);
    bool hasContent() const { return m_content; }

private:
    bool m_content = false;
};

class TacticalEvolutionCard : public QWidget {
    Q_OBJECT

public:
    explicit TacticalEvolutionCard(const tactical_insights::Records &records, QWidget *parent = nullptr);
    bool hasContent() const { return m_points.size() >= 3; }
    const QList<tactical_war_insights::WarPoint> &points() const { return m_points; }
    // The painted columns, oldest first.
    QWidget *strip() const { return m_strip; }

private:
    QList<tactical_war_insights::WarPoint> m_points;
    QWidget *m_strip = nullptr;
};
