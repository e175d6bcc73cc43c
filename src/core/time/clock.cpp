/*
 * Hands out the process-wide time source and timer service, and runs timers both on the Qt event
 * loop and on a clock moved by hand. Two globals hold the overrides; while one is null, current()
 * falls back to a function-local default. ManualScheduler keeps two tables in step: m_entries,
 * ordered by due time and handle, yields the next callback, and m_dueOf leads from a handle back
 * to its key. Its callbacks all fire in advance(), which wake() reaches through runDue().
 */
#include "core/time/clock.h"

#include <QTimer>

#include <algorithm>

namespace {

Clock *g_clock = nullptr;
Scheduler *g_scheduler = nullptr;

} // namespace

Clock &Clock::current()
{
    static SystemClock system;
    return g_clock ? *g_clock : system;
}

void Clock::setCurrent(Clock *clock)
{
    g_clock = clock;
}

ManualClock::ManualClock(const QDateTime &start) : m_msecs(start.toMSecsSinceEpoch()) {}

// Overrides nest: each keeps the pointer it found, null included, so they must end in reverse
// order of creation for the right clock to come back.
ScopedClockOverride::ScopedClockOverride(Clock &clock) : m_previous(g_clock)
{
    g_clock = &clock;
}

ScopedClockOverride::~ScopedClockOverride()
{
    g_clock = m_previous;
}

Scheduler &Scheduler::current()
{
    // Created on first use on the event loop's thread; lives until the process ends.
    static QtScheduler *qt = new QtScheduler;
    return g_scheduler ? *g_scheduler : *qt;
}

void Scheduler::setCurrent(Scheduler *scheduler)
{
    g_scheduler = scheduler;
}

ScopedSchedulerOverride::ScopedSchedulerOverride(Scheduler &scheduler) : m_previous(g_scheduler)
{
    g_scheduler = &scheduler;
}

ScopedSchedulerOverride::~ScopedSchedulerOverride()
{
    g_scheduler = m_previous;
}

QtScheduler::QtScheduler() = default;

// The timers are children of m_owner and go with it.
QtScheduler::~QtScheduler() = default;

Scheduler::Handle QtScheduler::schedule(qint64 delayMs, std::function<void()> fn)
{
    return start(std::max<qint64>(delayMs, 0), false, std::move(fn));
}

Scheduler::Handle QtScheduler::schedulePeriodic(qint64 intervalMs, std::function<void()> fn)
{
    return start(std::max<qint64>(intervalMs, 1), true, std::move(fn));
}

Scheduler::Handle QtScheduler::start(qint64 ms, bool periodic, std::function<void()> fn)
{
    const Handle handle = m_next++;
    auto *timer = new QTimer(&m_owner);
    timer->setSingleShot(!periodic);
    // Qt's default coarse timers may be off by 5 percent of the interval; precise ones aim at the
    // millisecond.
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(std::chrono::milliseconds(ms));
    QObject::connect(timer, &QTimer::timeout, &m_owner, [this, handle, periodic, fn = std::move(fn)] {
        if (!periodic) {
            // Taken out before the call, so that a callback cancelling its own handle finds
            // nothing to cancel.
            if (QTimer *t = m_timers.take(handle))
                t->deleteLater();
            // The timer is gone from the table; a copy keeps the callback alive while it runs.
            const auto call = fn;
            call();
            return;
        }
        fn();
    });
    m_timers.insert(handle, timer);
    timer->start();
    return handle;
}

void QtScheduler::cancel(Handle handle)
{
    if (QTimer *t = m_timers.take(handle)) {
        t->stop();
        // Deletion waits for the event loop because a periodic callback may be cancelling itself,
        // and its function lives in the timer's connection.
        t->deleteLater();
    }
}

Scheduler::Handle ManualScheduler::add(qint64 due, qint64 interval, std::function<void()> fn)
{
    const Handle handle = m_next++;
    m_entries.emplace(std::make_pair(due, handle), Entry{due, interval, std::move(fn)});
    m_dueOf.insert(handle, due);
    return handle;
}

Scheduler::Handle ManualScheduler::schedule(qint64 delayMs, std::function<void()> fn)
{
    return add(m_clock.msecsSinceEpoch() + std::max<qint64>(delayMs, 0), 0, std::move(fn));
}

Scheduler::Handle ManualScheduler::schedulePeriodic(qint64 intervalMs, std::function<void()> fn)
{
    // An interval of 0 would turn the entry into a one-shot.
    const qint64 interval = std::max<qint64>(intervalMs, 1);
    return add(m_clock.msecsSinceEpoch() + interval, interval, std::move(fn));
}

void ManualScheduler::cancel(Handle handle)
{
    const auto it = m_dueOf.find(handle);
    if (it == m_dueOf.end())
        return;
    m_entries.erase(std::make_pair(it.value(), handle));
    m_dueOf.erase(it);
}

void ManualScheduler::wake()
{
    const qint64 now = m_clock.msecsSinceEpoch();
    for (auto it = m_entries.begin(); it != m_entries.end() && it->first.first <= now;) {
        Entry &entry = it->second;
        if (entry.interval > 0 && entry.due + entry.interval <= now) {
            // The last period that began by now is the one that fires.
            const qint64 missed = (now - entry.due) / entry.interval;
            auto node = m_entries.extract(it++);
            node.mapped().due += missed * entry.interval;
            node.key().first = node.mapped().due;
            m_dueOf[node.key().second] = node.mapped().due;
            m_entries.insert(std::move(node));
        } else {
            ++it;
        }
    }
    runDue();
}

void ManualScheduler::advance(qint64 ms)
{
    const qint64 target = m_clock.msecsSinceEpoch() + std::max<qint64>(ms, 0);
    while (!m_entries.empty() && m_entries.begin()->first.first <= target) {
        auto node = m_entries.extract(m_entries.begin());
        const Handle handle = node.key().second;
        Entry &entry = node.mapped();
        // An overdue entry has a due time behind the clock, which must not run backwards.
        m_clock.setMSecs(std::max(m_clock.msecsSinceEpoch(), entry.due));
        // Copied, since a periodic callback that cancels itself erases its entry while it runs.
        std::function<void()> fn = entry.fn;
        if (entry.interval > 0) {
            // Rescheduled before the call, so that the callback can cancel itself. The handle stays
            // the same; its place among equal due times follows the handle.
            entry.due += entry.interval;
            node.key() = std::make_pair(entry.due, handle);
            m_dueOf[handle] = entry.due;
            m_entries.insert(std::move(node));
        } else {
            m_dueOf.remove(handle);
        }
        fn();
    }
    m_clock.setMSecs(std::max(m_clock.msecsSinceEpoch(), target));
}
