#pragma once

// Local reminders shortly before esports matches of the agenda. The saved reminders live in memory
// for the process; toggle also writes them to "match_reminders_v1" (nothing reads that back). On the
// desktop build the notification permission is never granted, so toggle answers started or denied
// and changes nothing.

#include "data/models/schedule.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>

enum class ReminderResult {
    on,      // scheduled and saved
    off,     // an existing reminder was cancelled and removed
    denied,  // notifications are not allowed
    started, // the match has already begun; nothing changed
    failed,  // preparing the notifications or scheduling failed
};

// The set of match ids that have a reminder; tells its listeners when it changes.
class ReminderIds : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const QSet<QString> &value() const { return m_value; }
    // Emits changed only when the set differs from the current one.
    void setValue(QSet<QString> ids);

signals:
    void changed();

private:
    QSet<QString> m_value;
};

class MatchReminders {
public:
    static inline const QString kPrefsKey = QStringLiteral("match_reminders_v1");
    // Notifications fire this long before the start, or at the start when that moment has passed.
    static constexpr qint64 kLeadSecs = 600;

    // Prepares the platform's notifications. Every call shares one run until a run fails; the next
    // call after a failure starts again.
    static QCoro::Task<void> init();
    // Switches the reminder of a match off when it is on (even after the start), else schedules one.
    static QCoro::Task<ReminderResult> toggle(UpcomingMatch match);
    static bool isOn(const QString &matchId);
    // Forgets every saved reminder in memory; scheduled notifications and the preference stay.
    static QCoro::Task<void> clearAll();
    static ReminderIds &ids();

    // 31-bit FNV-1a over the UTF-16 code units of the id, masked after every step (so the empty id
    // gives 2166136261 & 0x7FFFFFFF too).
    static qint32 notificationId(const QString &matchId);

    // Tests only: forgets the saved reminders and the shared initialisation.
    static void resetForTesting();
};
