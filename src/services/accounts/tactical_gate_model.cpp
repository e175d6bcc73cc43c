/*
 * Runs an asynchronous access check and publishes its answer as a locked or unlocked state. The
 * constructor, a change of the accounts and a new scope all start evaluate(), so several checks
 * can overlap; the generation number picks the one that counts.
 */
#include "services/accounts/tactical_gate_model.h"

#include "services/usage/usage.h"
#include "state/verified_accounts.h"

#include <QPointer>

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
    // If check 1 is still waiting when a scope change starts check 2, answer 1 finds the
    // generation at 2 and is dropped.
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
    // The first answer is announced even when it is false and m_unlocked does not change, because
    // evaluated() does.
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
