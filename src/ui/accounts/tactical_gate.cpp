#include "ui/accounts/tactical_gate.h"

#include "services/usage/usage.h"
#include "state/verified_accounts.h"
#include "ui/widgets/usage_seen.h"

#include <QVBoxLayout>

TacticalGateModel::TacticalGateModel(QString scopeKey, CheckFn check, VerifiedAccounts *accounts, QObject *parent)
    : QObject(parent), m_scopeKey(std::move(scopeKey)), m_check(std::move(check))
{
    VerifiedAccounts *source = accounts ? accounts : &VerifiedAccounts::instance();
    connect(source, &VerifiedAccounts::changed, this, [this] { auto task = evaluate(); });
    auto first = evaluate();
}

void TacticalGateModel::setScopeKey(const QString &scopeKey)
{
    if (scopeKey == m_scopeKey)
        return;
    m_scopeKey = scopeKey;
    auto task = evaluate();
}

QCoro::Task<void> TacticalGateModel::evaluate()
{
    const quint64 g = ++m_generation;
    const QPointer<TacticalGateModel> self(this);
    bool answer = false;
    try {
        if (m_check)
            answer = co_await m_check();
    } catch (...) {
        answer = false;
    }
    // A check overtaken by a newer one changes nothing.
    if (!self || self->m_generation != g)
        co_return;
    if (answer && self->m_unlockTapped) {
        self->m_unlockTapped = false;
        Usage::instance().flow(QStringLiteral("unlock"), QStringLiteral("completed"));
    }
    if (answer != self->m_unlocked || !self->m_evaluated) {
        self->m_unlocked = answer;
        self->m_evaluated = true;
        emit self->changed();
    }
}

void TacticalGateModel::onUnlockTap()
{
    m_unlockTapped = true;
    Usage::instance().flow(QStringLiteral("unlock"), QStringLiteral("unlock_tap"));
}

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
    m_probe->setProbeEnabled(m_model->evaluated() && !m_model->unlocked());
    m_probe->setOnSeen([] { Usage::instance().flow(QStringLiteral("unlock"), QStringLiteral("gate_seen"), true); });
    layout()->addWidget(m_probe);
}
