#pragma once

// The army families of a ranked overview as ranked cards: the armies the player attacked with, or
// those that attacked him. A tap on a card opens its composition (with the game's copy link) or, for
// a family of several compositions, the most used one and what changes in the others.
//
//   [ Usage | 3★ % | Destruction | Trophies ]      (with the selector) 10 px
//   (1) Hog Rider + Bowler ………………… 12× attacks  ⌄
//       3 variations · 2.4★ · 91% · 31.5 trophies/attack · 3★ 47%
//       ▇▇▇▇▇▇▇▇▇▇░░░░
//   … at most 8 cards; the "unknown" army last and without rank

#include "data/ranked/ranked_overview.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class HubSegmented;
class QVBoxLayout;

namespace rank_widgets {
class ArmyRankCard;
}

namespace ranked_league_screen {

namespace army_usage {
inline constexpr int kShown = 8;
inline const QString kUnknownKey = QStringLiteral("unknown");

// threeStars × 100 / count, 0 without battles.
double threeStarRate(qint64 threeStars, qint64 count);
// The army's value under a metric: 0 usage, 1 three-star rate, 2 destruction, 3 |trophies|.
double metricValue(const RankedArmyUsage &army, int metric);
QString valueText(const RankedArmyUsage &army, int metric);
QString unitText(int metric, bool defense);
QStringList metricLabels();
// The cards' armies: sorted by the metric (highest first) when the selector is on and the metric is
// not usage, the known ones before "unknown", the first 8.
QList<RankedArmyUsage> shown(const QList<RankedArmyUsage> &armies, int metric, bool selector);
// The largest metric value over the known armies (over the shown ones without a known army), at
// least 1e-9.
double referenceValue(const QList<RankedArmyUsage> &armies, const QList<RankedArmyUsage> &shown, int metric);
QString summaryText(const RankedArmyUsage &army, bool defense);
QString variationText(const RankedArmyVariation &variation);
// The chip texts of the four groups of a composition (heroes, troops, spells, clan castle).
QList<QStringList> detailItems(const ArmyComposition &army);
QString emptyText();
} // namespace army_usage

// The chips of a composition in four groups, and the button that opens the copy link.
class ArmyDetails : public QWidget {
    Q_OBJECT

public:
    ArmyDetails(const ArmyComposition &army, const std::optional<QString> &link, QWidget *parent = nullptr);
    QWidget *copyButton() const { return m_copy; }

private:
    QWidget *m_copy = nullptr;
};

// A family of two or more compositions: the most used one in full, then each other one's figures,
// copy control and changes.
class ArmyVariations : public QWidget {
    Q_OBJECT

public:
    explicit ArmyVariations(const RankedArmyUsage &army, QWidget *parent = nullptr);
    // The change lists under the other variations (none where a code does not parse).
    int changeLists() const { return m_changeLists; }

private:
    int m_changeLists = 0;
};

// Opens an army link in the system's handler; anything but one of our links is ignored.
void openArmyLink(const QString &link);

class ArmyUsageList : public QWidget {
    Q_OBJECT

public:
    ArmyUsageList(QList<RankedArmyUsage> armies, bool defense, bool selector, QWidget *parent = nullptr);

    // New armies; the metric stays.
    void setArmies(QList<RankedArmyUsage> armies);
    int metricIndex() const { return m_metric; }
    void setMetricIndex(int metric);
    HubSegmented *selector() const { return m_selector; }
    QList<rank_widgets::ArmyRankCard *> cards() const { return m_cards; }

private:
    void rebuild();

    QList<RankedArmyUsage> m_armies;
    bool m_defense;
    bool m_withSelector;
    int m_metric = 0;
    QVBoxLayout *m_column;
    HubSegmented *m_selector = nullptr;
    QWidget *m_content = nullptr;
    QList<rank_widgets::ArmyRankCard *> m_cards;
};

} // namespace ranked_league_screen
