#pragma once

// Shows a tactical-data area only where TacticalGateModel (services/accounts/tactical_gate_model.h)
// allows it. The builder draws the content or a locked teaser whose unlock control calls the gate's
// unlock action, which records the tap and opens the caller's rules dialog.

#include "services/accounts/tactical_gate_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class UsageSeen;
class VerifiedAccounts;

class TacticalGate : public QWidget {
    Q_OBJECT

public:
    using BuilderFn = std::function<QWidget *(bool unlocked, std::function<void()> onUnlockTap)>;
    // Opens the dialog that explains who may see tactical data (reason "locked").
    using RulesFn = std::function<void(QWidget *context)>;

    TacticalGate(QString scopeKey, TacticalGateModel::CheckFn check, BuilderFn builder, RulesFn openRules,
                 QWidget *parent = nullptr, VerifiedAccounts *accounts = nullptr);

    TacticalGateModel *model() const { return m_model; }
    QWidget *content() const { return m_content; }
    UsageSeen *probe() const { return m_probe; }
    void setScopeKey(const QString &scopeKey) { m_model->setScopeKey(scopeKey); }

private:
    void rebuild();

    TacticalGateModel *m_model;
    BuilderFn m_builder;
    RulesFn m_openRules;
    QPointer<QWidget> m_content;
    UsageSeen *m_probe = nullptr;
};
