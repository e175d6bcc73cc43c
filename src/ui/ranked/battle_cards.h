#pragma once

// The Attack and Defense tabs' cards: the player's ranked attacks of a season, or the defences
// against him, in five views chosen with a row of chips; the view is remembered in the ranked
// preferences.
//
//   ┌ Attack / Last 24 attacks · 03/11 → 09/11 ……………… [⭳][⤢] ┐
//   │ (Summary) (Stars) (Destruction) (By day) (Armies)          │
//   │ 12 px                                                      │
//   │ summary: 42%  2.1  88%  +310   (figures, wrapping)         │
//   │          Stars earned / bar; Attack armies / note / list   │
//   └────────────────────────────────────────────────────────────┘

#include "ui/ranked/battle_charts.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class HubChip;
class QVBoxLayout;
class UsageScreen;

namespace ranked_league_screen {

class Card;

enum class BattleView { summary, stars, destruction, daily, armies };
inline constexpr int kBattleViewCount = 5;

QString viewName(BattleView view);
QString viewLabel(BattleView view);
// The first view of that name; summary for none or an unknown name.
BattleView viewFromName(const std::optional<QString> &name);

namespace battle_cards {
// One counter per star count, each battle's stars held to 0 … 3.
StarCounts starCounts(const QList<RankedBattle> &battles);
QString attackSubtitle(const QList<RankedBattle> &attacks);
QString defenseSubtitle(const RankedDefenseSummary &summary);
// "Most dangerous against your base: …": among the armies met twice or more, the highest three-star
// rate (the first listed on a tie); none without one.
std::optional<QString> mostDangerous(const QList<RankedArmyUsage> &armies);
// The four figures of a summary: (value, label).
QList<std::pair<QString, QString>> attackFigures(const QList<RankedBattle> &attacks);
QList<std::pair<QString, QString>> defenseFigures(const RankedDefenseSummary &summary);
} // namespace battle_cards

// A value (number 26) above its label (body 11), 2 px apart.
class Figure : public QWidget {
    Q_OBJECT

public:
    Figure(const QString &value, const QString &label, QWidget *parent = nullptr);
};

// What the attack and defence cards share: the frame, the chips, the current view and its storage.
class BattleCardBase : public QWidget {
    Q_OBJECT

public:
    BattleView view() const { return m_view; }
    // As a tap on the view's chip: redraws and stores the choice.
    void chooseView(BattleView view);
    QList<HubChip *> chips() const { return m_chips; }
    Card *card() const { return m_card; }
    QWidget *viewWidget() const { return m_viewWidget; }
    UsageScreen *usageScreen() const { return m_usage; }
    bool hasData() const { return m_hasData; }
    QString titleText() const;
    QString subtitleText() const;

protected:
    BattleCardBase(bool defense, std::optional<QString> suffix, std::optional<BattleView> initial, bool fullscreen,
                   QWidget *parent);
    // Builds the frame; called by the subclass once its data is set.
    void build();
    virtual bool dataPresent() const = 0;
    virtual QString subtitle() const = 0;
    virtual QWidget *makeView(BattleView view) = 0;
    virtual QString emptyText() const = 0;
    virtual void openCopy() = 0;
    // Follows the enclosing tab's active flag from the first show on.
    void showEvent(QShowEvent *event) override;

    bool m_defense;
    std::optional<QString> m_suffix;
    bool m_fullscreen;

private:
    void showView();

    BattleView m_view;
    bool m_hasData = false;
    Card *m_card = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_viewBox = nullptr;
    QWidget *m_viewWidget = nullptr;
    QList<HubChip *> m_chips;
    UsageScreen *m_usage = nullptr;
    bool m_followsTab = false;
};

class AttackCard : public BattleCardBase {
    Q_OBJECT

public:
    AttackCard(std::optional<QString> suffix, QList<RankedBattle> battles, QList<RankedArmyUsage> armies,
               std::optional<BattleView> initial, bool fullscreen, QWidget *parent = nullptr);
    const QList<RankedBattle> &attacks() const { return m_attacks; }

protected:
    bool dataPresent() const override { return !m_attacks.isEmpty(); }
    QString subtitle() const override;
    QWidget *makeView(BattleView view) override;
    QString emptyText() const override;
    void openCopy() override;

private:
    QList<RankedBattle> m_battles;
    QList<RankedBattle> m_attacks;
    QList<RankedArmyUsage> m_armies;
};

class DefenseCard : public BattleCardBase {
    Q_OBJECT

public:
    DefenseCard(std::optional<QString> suffix, RankedDefenseSummary summary, QList<RankedArmyUsage> armies,
                QList<RankedBattle> battles, std::optional<BattleView> initial, bool fullscreen,
                QWidget *parent = nullptr);

protected:
    bool dataPresent() const override { return m_summary.count != 0; }
    QString subtitle() const override;
    QWidget *makeView(BattleView view) override;
    QString emptyText() const override;
    void openCopy() override;

private:
    RankedDefenseSummary m_summary;
    QList<RankedArmyUsage> m_armies;
    QList<RankedBattle> m_battles;
    QList<RankedBattle> m_defenses;
};

} // namespace ranked_league_screen
