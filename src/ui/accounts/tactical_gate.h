#pragma once

// Decides whether a tactical-data area may be shown. The caller's access check runs when the gate
// is made, on every change of the verified accounts and on every new scope; only the newest check's
// answer is applied, and until the first one ends the area is locked. The builder draws the content
// or a locked teaser whose unlock control calls the gate's unlock action, which records the tap and
// opens the caller's rules dialog; an unlock that follows such a tap records "completed".
//
// TacticalGateModel holds the logic without widgets; TacticalGate is the view around it.

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class UsageSeen;
class VerifiedAccounts;

class TacticalGateModel : public QObject {
    Q_OBJECT

public:
    using CheckFn = std::function<QCoro::Task<bool>()>;

    // Listens to accounts (the process-wide ones when null) and runs the first check.
    TacticalGateModel(QString scopeKey, CheckFn check, VerifiedAccounts *accounts = nullptr,
                      QObject *parent = nullptr);

    QString scopeKey() const { return m_scopeKey; }
    bool unlocked() const { return m_unlocked; }
    bool evaluated() const { return m_evaluated; }
    bool unlockTapped() const { return m_unlockTapped; }
    quint64 generation() const { return m_generation; }

    // A new scope starts a new check; the same scope does nothing.
    void setScopeKey(const QString &scopeKey);
    // Runs the check; a failure counts as false. Only the newest check's answer is applied.
    QCoro::Task<void> evaluate();
    // The unlock control was tapped: records "unlock_tap" and remembers it for "completed".
    void onUnlockTap();

signals:
    // unlocked or evaluated changed.
    void changed();

private:
    QString m_scopeKey;
    CheckFn m_check;
    bool m_unlocked = false;
    bool m_evaluated = false;
    bool m_unlockTapped = false;
    quint64 m_generation = 0;
};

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
