#pragma once

// The platform's local notifications: one-shot notifications at a given instant, identified by a
// 31-bit id. The desktop build has none: its service never grants the permission and schedules
// nothing.

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <stdexcept>

class LocalNotifications {
public:
    virtual ~LocalNotifications() = default;

    // Sets the service up; may fail.
    virtual QCoro::Task<void> prepare() = 0;
    // True when notifications may be shown.
    virtual QCoro::Task<bool> requestPermission() = 0;
    // Shows text at the given instant (a UTC date-time) on the named channel; may fail.
    virtual QCoro::Task<void> schedule(qint32 id, QDateTime utc, QString text, QString channelName,
                                       QString channelDescription) = 0;
    // May fail.
    virtual QCoro::Task<void> cancel(qint32 id) = 0;

    // The process-wide service; the desktop one unless one was set.
    static LocalNotifications &current();
    // Not owned; nullptr restores the desktop service.
    static void setCurrent(LocalNotifications *notifications);
};

// Prepares nothing, never grants, schedules and cancels nothing.
class DesktopNotifications final : public LocalNotifications {
public:
    QCoro::Task<void> prepare() override;
    QCoro::Task<bool> requestPermission() override;
    QCoro::Task<void> schedule(qint32 id, QDateTime utc, QString text, QString channelName,
                               QString channelDescription) override;
    QCoro::Task<void> cancel(qint32 id) override;
};

// Grants (unless told otherwise) and records what it is asked; each step can be made to fail with
// std::runtime_error.
class RecordingNotifications final : public LocalNotifications {
public:
    struct Scheduled {
        qint32 id = 0;
        QDateTime at;
        QString text;
        QString channelName;
        QString channelDescription;
    };

    QCoro::Task<void> prepare() override;
    QCoro::Task<bool> requestPermission() override;
    QCoro::Task<void> schedule(qint32 id, QDateTime utc, QString text, QString channelName,
                               QString channelDescription) override;
    QCoro::Task<void> cancel(qint32 id) override;

    void setGranted(bool granted) { m_granted = granted; }
    void setFailPrepare(bool fail) { m_failPrepare = fail; }
    void setFailSchedule(bool fail) { m_failSchedule = fail; }
    void setFailCancel(bool fail) { m_failCancel = fail; }

    int prepareCount() const { return m_prepareCount; }
    const QList<Scheduled> &scheduled() const { return m_scheduled; }
    const QList<qint32> &cancelled() const { return m_cancelled; }

private:
    bool m_granted = true;
    bool m_failPrepare = false;
    bool m_failSchedule = false;
    bool m_failCancel = false;
    int m_prepareCount = 0;
    QList<Scheduled> m_scheduled;
    QList<qint32> m_cancelled;
};

// Makes a service the current one for its lifetime, then restores the previous one.
class ScopedNotificationsOverride {
public:
    explicit ScopedNotificationsOverride(LocalNotifications &notifications);
    ~ScopedNotificationsOverride();
    ScopedNotificationsOverride(const ScopedNotificationsOverride &) = delete;
    ScopedNotificationsOverride &operator=(const ScopedNotificationsOverride &) = delete;

private:
    LocalNotifications *m_previous;
};
