#pragma once

// The attack order section of the profile hub: for a clan the suggested order of last war's
// roster, the results by slot, every player at every slot and the best armies by slot; for a
// player where they attack best, their results by slot and their armies. Each war format is
// analysed apart and picked with chips when there are two or more.
//
//   header   [numbered list 20] 8 "Attack order" (title 17) / 4 subtitle (body 12 w600)
//   14       [5v5] 8 [10v10]                       (only with two or more formats)
//   14       cards of the selected format, 14 apart
//   14       how-to-read card
//
// The analyses live in AttackOrderSectionState, computed on first use and kept for the state's
// life; the section widget is rebuilt freely (the tactical gate builds it anew at every change of
// access) and only lays out what the state holds.

#include "data/engines/attack_order.h"
#include "data/models/clan_summary.h"
#include "data/models/player_summary.h"

#include <QColor>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class StatsRepository;
class TacticalGate;
class QVBoxLayout;

namespace attack_order_widgets {

// threes / attacks; 0 without attacks.
double rate(const SlotStats &stats);
// The rate × 100 rounded half away from zero, and "%".
QString rateText(double rate);
// "threes/attacks", for example 3/5.
QString hits(const SlotStats &stats);
// Hub::good from 0.7, Hub::accent from 0.4, Hub::bad below.
QColor rateColor(double rate);
// "5v5".
QString formatLabel(qint64 teamSize);

// The suggestion keeps last war's order, or gains less than 0.05★ per war.
bool alreadyBest(const ClanOrderAnalysis &analysis);
// The roster players (in last war's order) with fewer than the required attacks in the format.
QStringList missingNames(const ClanOrderAnalysis &analysis);
// "Last war: " and the roster's names joined by " → ".
QString lastWarLine(const ClanOrderAnalysis &analysis);
// The requirement text, with " Missing: <names>." when any roster player lacks attacks.
QString requirementText(const ClanOrderAnalysis &analysis);
QString gainLine(double gain);
QString alreadyBestText();
// "<n> attacks" in English, "<n> ataques" otherwise.
QString attackCount(qint64 n);
// Avg and BASE columns: one fixed decimal, "," unless English.
QString oneDecimal(double value);
// The slot table's cells for a slot with attacks: 3★, Avg, %, Time, BASE; "—" where unknown.
QStringList slotCells(const SlotStats &stats);

// The player grid's rows: every player of the format, most attacks first, equal totals in order of
// first appearance.
QStringList gridPlayers(const ClanOrderAnalysis &analysis);
// Name column 0.34 × width clamped to 84..130; slot column (width − name) / team size in 38..56.
int gridNameWidth(int width);
int gridSlotWidth(int width, qint64 teamSize);

// "order|clan|<tag>|<wars>" or "order|player|<tag>|<wars>".
QString gateKey(bool clan, const QString &tag, qsizetype wars);

} // namespace attack_order_widgets

class AttackOrderSectionState : public QObject {
    Q_OBJECT

public:
    using ClanAnalyser = std::function<QList<ClanOrderAnalysis>(const ClanSummary &)>;
    using PlayerAnalyser = std::function<QList<PlayerOrderAnalysis>(const PlayerSummary &)>;

    // A clan summary selects the clan view. The analysers default to AttackOrder's.
    AttackOrderSectionState(std::optional<ClanSummary> clanSummary, std::optional<PlayerSummary> playerSummary,
                            QObject *parent = nullptr, ClanAnalyser ofClan = {}, PlayerAnalyser ofPlayer = {});

    bool isClanView() const { return m_clanSummary.has_value(); }
    // Computed on first use and kept; empty for the other view.
    const QList<ClanOrderAnalysis> &clan();
    const QList<PlayerOrderAnalysis> &player();
    // The analyses of the view.
    qsizetype count();
    int selectedFormat() const { return m_selectedFormat; }
    // selectedFormat clamped to the analyses; 0 without any.
    int selectedIndex();
    // A chip's tap: any index, selected or not.
    void selectFormat(int index);

signals:
    void selectionChanged();

private:
    std::optional<ClanSummary> m_clanSummary;
    std::optional<PlayerSummary> m_playerSummary;
    ClanAnalyser m_ofClan;
    PlayerAnalyser m_ofPlayer;
    std::optional<QList<ClanOrderAnalysis>> m_clan;
    std::optional<QList<PlayerOrderAnalysis>> m_player;
    int m_selectedFormat = 0;
};

class AttackOrderSection : public QWidget {
    Q_OBJECT

public:
    static constexpr int kItemGap = 14;
    static constexpr int kChipGap = 8;

    AttackOrderSection(AttackOrderSectionState *state, bool canViewTactical, std::function<void()> onUnlock,
                       QWidget *parent = nullptr);

    AttackOrderSectionState *state() const { return m_state; }
    bool canViewTactical() const { return m_canViewTactical; }

private:
    void rebuild();
    QWidget *buildItems();
    QWidget *suggestedCard(const ClanOrderAnalysis &a);
    QWidget *slotTableCard(const QList<SlotStats> &slotList, qint64 teamSize, qint64 wars);
    QWidget *playerGridCard(const ClanOrderAnalysis &a);
    QWidget *armyCard(const ArmiesBySlot &armies, qint64 teamSize);
    QWidget *highlightCard(const PlayerOrderAnalysis &a);

    QPointer<AttackOrderSectionState> m_state;
    bool m_canViewTactical;
    std::function<void()> m_onUnlock;
    QVBoxLayout *m_box;
    QWidget *m_items = nullptr;
};

namespace attack_order_widgets {

// The gate's builder: a new section over the same state at every build.
std::function<QWidget *(bool unlocked, std::function<void()> onUnlock)> sectionBuilder(
    QPointer<AttackOrderSectionState> state);

// The section inside its tactical gate, for the clan or the player of a hub: the state belongs to
// the gate, so that the gate's rebuilds keep the analyses. Access is TacticalAccess's for the clan
// (with the summary's war participants) or the player (with the summary's war keys); the unlock
// action opens the attack-edit rules dialog with the reason "locked".
// The tactical access check of a hub: TacticalAccess over the clan's war participants, or over the
// player's war keys.
std::function<QCoro::Task<bool>()> accessCheck(const std::optional<ClanSummary> &clanSummary,
                                               const std::optional<PlayerSummary> &playerSummary,
                                               const QString &tag, StatsRepository &repository);
TacticalGate *orderGate(const std::optional<ClanSummary> &clanSummary,
                        const std::optional<PlayerSummary> &playerSummary, const QString &tag,
                        StatsRepository &repository, QWidget *parent = nullptr);

} // namespace attack_order_widgets
