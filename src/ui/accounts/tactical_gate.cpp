/*
 * Holds one content widget, wrapped in a usage probe, and replaces both each time the model
 * reports a change. The model decides, the caller's builder draws, and the unlock action goes back
 * to the model before it opens the rules.
 */
#include "ui/accounts/tactical_gate.h"

#include "services/usage/usage.h"
#include "ui/widgets/usage_seen.h"

#include <QVBoxLayout>

TacticalGate::TacticalGate(QString scopeKey, TacticalGateModel::CheckFn check, BuilderFn builder, RulesFn openRules,
                           QWidget *parent, VerifiedAccounts *accounts)
    : QWidget(parent), m_builder(std::move(builder)), m_openRules(std::move(openRules))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_model = new TacticalGateModel(std::move(scopeKey), std::move(check), accounts, this);
    connect(m_model, &TacticalGateModel::changed, this, &TacticalGate::rebuild);
    rebuild();
}

void TacticalGate::rebuild()
{
    if (m_probe) {
        layout()->removeWidget(m_probe);
        m_probe->hide();
        m_probe->deleteLater();
        m_probe = nullptr;
    }
    // The builder may store the action beyond the gate's life, so it holds a guarded pointer and
    // does nothing once the gate is gone.
    const QPointer<TacticalGate> self(this);
    auto unlock = [self] {
        if (!self)
            return;
        self->m_model->onUnlockTap();
        if (self->m_openRules)
            self->m_openRules(self);
    };
    m_content = m_builder ? m_builder(m_model->unlocked(), unlock) : new QWidget;
    m_probe = new UsageSeen(QStringLiteral("unlock.gate"), m_content, this);
    // The probe is on only for a finished check that came out locked; an undecided gate doesn't
    // count as seen.
    m_probe->setProbeEnabled(m_model->evaluated() && !m_model->unlocked());
    m_probe->setOnSeen([] { Usage::instance().flow(QStringLiteral("unlock"), QStringLiteral("gate_seen"), true); });
    layout()->addWidget(m_probe);
}
