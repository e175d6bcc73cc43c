/*
 * Lays out the attack order cards for one war format and puts that section behind a gate.
 * orderGate builds the state from the clan or player summary; the gate then calls the builder with
 * its unlocked flag, and each section built reads that same state. Chips write the chosen format
 * to the state, and its selectionChanged signal makes the section throw away its items and build
 * them anew.
 */
#include "ui/hub/attack_order_widgets.h"

#include "core/l10n.h"
#include "data/repositories/stats_repository.h"
#include "ui/accounts/tactical_gate.h"
#include "ui/hub/attack_order_cards.h"
#include "ui/hub/hub_chip.h"
#include "ui/sheets/verified_accounts_sheet.h"
#include "ui/widgets/flow_layout.h"

#include <QPointer>
#include <QVBoxLayout>

AttackOrderSection::AttackOrderSection(AttackOrderSectionState *state, bool canViewTactical,
                                       std::function<void()> onUnlock, QWidget *parent)
    : QWidget(parent), m_state(state), m_canViewTactical(canViewTactical), m_onUnlock(std::move(onUnlock))
{
    setObjectName(QStringLiteral("attack_order_section"));
    m_box = new QVBoxLayout(this);
    m_box->setContentsMargins(0, 0, 0, 0);
    m_box->setSpacing(0);
    if (m_state)
        connect(m_state, &AttackOrderSectionState::selectionChanged, this, &AttackOrderSection::rebuild);
    rebuild();
}

void AttackOrderSection::rebuild()
{
    // The change can come from a chip inside these very items, so they are deleted later, once its
    // tap handler has returned. Hiding them at once keeps the old cards, already out of the
    // layout, from showing over the new ones.
    if (m_items) {
        m_box->removeWidget(m_items);
        m_items->hide();
        m_items->deleteLater();
    }
    m_items = buildItems();
    m_box->addWidget(m_items);
}

QWidget *AttackOrderSection::buildItems()
{
    auto *items = new QWidget;
    auto *box = new QVBoxLayout(items);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    // A missing state counts as the clan view with zero formats, so the section still shows a
    // header and the empty card.
    const bool clanView = !m_state || m_state->isClanView();

    box->addWidget(attack_order_cards::header(clanView));

    const qsizetype count = m_state ? m_state->count() : 0;
    if (count < 1) {
        box->addSpacing(12);
        box->addWidget(attack_order_cards::emptyCard());
        return items;
    }

    // From here count is at least 1, so the state exists. The index goes into the lists unchecked
    // and has to stay within 0..count-1.
    const int selected = m_state->selectedIndex();
    QList<QWidget *> parts;
    if (count >= 2) {
        auto *chips = new QWidget;
        chips->setObjectName(QStringLiteral("order_format_chips"));
        // Each chip keeps its own trailing gap of kChipGap.
        auto *flow = new FlowLayout(0, kChipGap, chips);
        for (int i = 0; i < int(count); ++i) {
            const qint64 size = clanView ? m_state->clan()[i].teamSize : m_state->player()[i].teamSize;
            QPointer<AttackOrderSectionState> state(m_state);
            // The selected look is fixed at construction; picking another format moves it through
            // rebuild.
            auto *chip = new HubChip([size] { return attack_order::formatLabel(size); }, i == selected,
                                     [state, i] {
                                         if (state)
                                             state->selectFormat(i);
                                     });
            flow->addWidget(chip);
        }
        parts << chips;
    }
    if (clanView) {
        const ClanOrderAnalysis &a = m_state->clan()[selected];
        parts << attack_order_cards::suggestedCard(a)
              << attack_order_cards::slotTableCard(a.slotStats, a.teamSize, a.wars)
              << attack_order_cards::playerGridCard(a)
              << attack_order_cards::armyCard(a.armies, a.teamSize, m_canViewTactical, m_onUnlock);
    } else {
        const PlayerOrderAnalysis &a = m_state->player()[selected];
        parts << attack_order_cards::highlightCard(a)
              << attack_order_cards::slotTableCard(a.slotStats, a.teamSize, a.wars)
              << attack_order_cards::armyCard(a.armies, a.teamSize, m_canViewTactical, m_onUnlock);
    }
    parts << attack_order_cards::howToRead(clanView);
    for (QWidget *part : parts) {
        // The gap goes before each part, so it also separates the header from the first card and
        // leaves nothing below the last one.
        box->addSpacing(kItemGap);
        box->addWidget(part);
    }
    return items;
}

namespace attack_order_widgets {

std::function<QWidget *(bool unlocked, std::function<void()> onUnlock)> sectionBuilder(
    QPointer<AttackOrderSectionState> state)
{
    // The guarded pointer is read at each build: if the state is gone, the section gets null and
    // falls back to the empty clan view.
    return [state](bool unlocked, std::function<void()> onUnlock) -> QWidget * {
        return new AttackOrderSection(state, unlocked, std::move(onUnlock));
    };
}

TacticalGate *orderGate(const std::optional<ClanSummary> &clanSummary,
                        const std::optional<PlayerSummary> &playerSummary, const QString &tag,
                        StatsRepository &repository, QWidget *parent)
{
    QPointer<StatsRepository> repo(&repository);
    const bool clan = clanSummary.has_value();
    // The clan summary wins when both are given; with neither, the gate key gets 0 wars.
    const qsizetype wars = clan ? clanSummary->recentWars.size() : (playerSummary ? playerSummary->recentWars.size() : 0);
    TacticalGateModel::CheckFn check = attack_order::accessCheck(clanSummary, playerSummary, tag, repository);
    // The state belongs to the gate's holder below, not to the section the gate rebuilds.
    auto *holder = new QObject;
    auto *state = new AttackOrderSectionState(clanSummary, clan ? std::nullopt : playerSummary, holder);
    auto *gate = new TacticalGate(
        attack_order::gateKey(clan, tag, wars), std::move(check), sectionBuilder(state),
        [repo](QWidget *context) {
            auto task = verified_accounts_sheet::showAttackEditRulesDialog(context, repo.data(),
                                                                           QStringLiteral("locked"));
        },
        parent);
    // The builder needs the state before the gate exists, so the holder starts without a parent
    // and is handed over here. From then on, deleting the gate deletes the holder and the state
    // with it.
    holder->setParent(gate);
    return gate;
}

} // namespace attack_order_widgets
