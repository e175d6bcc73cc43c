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
// The analyses live in AttackOrderSectionState (services/hub/attack_order_state.h) and the cards in
// attack_order_cards; this is the section that lays them out, and its tactical gate.

#include "services/hub/attack_order_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class StatsRepository;
class TacticalGate;
class QVBoxLayout;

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
// the gate, so that the gate's rebuilds keep the analyses. Access is attack_order::accessCheck's; the
// unlock action opens the attack-edit rules dialog with the reason "locked".
TacticalGate *orderGate(const std::optional<ClanSummary> &clanSummary,
                        const std::optional<PlayerSummary> &playerSummary, const QString &tag,
                        StatsRepository &repository, QWidget *parent = nullptr);

} // namespace attack_order_widgets
