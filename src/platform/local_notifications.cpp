/*
 * Selects the notifications object in use and implements two: the desktop one completes each
 * request without doing anything, and the recording one stores requests for later inspection or
 * fails on demand. An installed object takes precedence and is not owned. These methods are
 * coroutines, so an exception thrown in one reaches the caller when the task is awaited, not at
 * the call.
 */
#include "platform/local_notifications.h"

namespace {

LocalNotifications *g_notifications = nullptr;

} // namespace

LocalNotifications &LocalNotifications::current()
{
    static DesktopNotifications desktop;
    return g_notifications ? *g_notifications : desktop;
}

void LocalNotifications::setCurrent(LocalNotifications *notifications)
{
    g_notifications = notifications;
}

QCoro::Task<void> DesktopNotifications::prepare()
{
    co_return;
}

QCoro::Task<bool> DesktopNotifications::requestPermission()
{
    // Callers see a refusal, not an error.
    co_return false;
}

QCoro::Task<void> DesktopNotifications::schedule(qint32, QDateTime, QString, QString, QString)
{
    co_return;
}

QCoro::Task<void> DesktopNotifications::cancel(qint32)
{
    co_return;
}

QCoro::Task<void> RecordingNotifications::prepare()
{
    // Counted before the failure check, so failed attempts count as well.
    ++m_prepareCount;
    if (m_failPrepare)
        throw std::runtime_error("prepare failed");
    co_return;
}

QCoro::Task<bool> RecordingNotifications::requestPermission()
{
    co_return m_granted;
}

QCoro::Task<void> RecordingNotifications::schedule(qint32 id, QDateTime utc, QString text,
                                                   QString channelName, QString channelDescription)
{
    // Fails before recording, so the list holds only requests that succeeded; cancel() does the
    // same.
    if (m_failSchedule)
        throw std::runtime_error("schedule failed");
    m_scheduled.append(Scheduled{id, utc, text, channelName, channelDescription});
    co_return;
}

QCoro::Task<void> RecordingNotifications::cancel(qint32 id)
{
    if (m_failCancel)
        throw std::runtime_error("cancel failed");
    m_cancelled.append(id);
    co_return;
}

// Keeps the raw pointer, null included, so that nested overrides unwind correctly when destroyed
// in reverse order.
ScopedNotificationsOverride::ScopedNotificationsOverride(LocalNotifications &notifications)
    : m_previous(g_notifications)
{
    g_notifications = &notifications;
}

ScopedNotificationsOverride::~ScopedNotificationsOverride()
{
    g_notifications = m_previous;
}
