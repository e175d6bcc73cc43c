#pragma once

// Whether a tactical-data area may be shown. The caller's access check runs when the model is made,
// on every change of the verified accounts and on every new scope; only the newest check's answer
// is applied, and until the first one ends the area is locked. An unlock that follows a tap on the
// unlock control records "completed".

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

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
