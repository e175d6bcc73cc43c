#pragma once

// Injectable time: every rule that depends on "now" reads Clock::current(), and every timer of a
// service goes through a Scheduler, so that tests can set and advance time by hand.

#include <QDateTime>
#include <QHash>
#include <QObject>

#include <functional>
#include <map>

class QTimer;

class Clock {
public:
    virtual ~Clock() = default;

    // The present moment as a local date-time.
    virtual QDateTime now() const = 0;
    QDateTime nowUtc() const { return now().toUTC(); }
    // The same instant as now(), without the local-time conversion that now() makes.
    virtual qint64 msecsSinceEpoch() const { return now().toMSecsSinceEpoch(); }

    // The process-wide clock; the system clock unless one was set.
    static Clock &current();
    // Not owned; nullptr restores the system clock.
    static void setCurrent(Clock *clock);
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 msecsSinceEpoch() const override { return QDateTime::currentMSecsSinceEpoch(); }
};

// A clock that moves only when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(const QDateTime &start);
    explicit ManualClock(qint64 msecsSinceEpoch = 0) : m_msecs(msecsSinceEpoch) {}

    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(m_msecs); }
    qint64 msecsSinceEpoch() const override { return m_msecs; }
    void set(const QDateTime &t) { m_msecs = t.toMSecsSinceEpoch(); }
    void setMSecs(qint64 msecs) { m_msecs = msecs; }
    void advance(qint64 ms) { m_msecs += ms; }

private:
    qint64 m_msecs;
};

// Makes a clock the current one for its lifetime, then restores the previous one.
class ScopedClockOverride {
public:
    explicit ScopedClockOverride(Clock &clock);
    ~ScopedClockOverride();
    ScopedClockOverride(const ScopedClockOverride &) = delete;
    ScopedClockOverride &operator=(const ScopedClockOverride &) = delete;

private:
    Clock *m_previous;
};

// One-shot and periodic callbacks on the event loop.
class Scheduler {
public:
    // 0 is never a valid handle.
    using Handle = quint64;

    virtual ~Scheduler() = default;
    // Calls fn once, delayMs from now (a negative delay counts as 0).
    virtual Handle schedule(qint64 delayMs, std::function<void()> fn) = 0;
    // Calls fn every intervalMs (at least 1) until cancelled.
    virtual Handle schedulePeriodic(qint64 intervalMs, std::function<void()> fn) = 0;
    // Unknown, fired or already cancelled handles are ignored; safe inside a callback.
    virtual void cancel(Handle handle) = 0;

    // The process-wide scheduler; the Qt event loop's unless one was set.
    static Scheduler &current();
    // Not owned; nullptr restores the default.
    static void setCurrent(Scheduler *scheduler);
};

// Timers of the Qt event loop of the thread that creates it.
class QtScheduler final : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;

    Handle schedule(qint64 delayMs, std::function<void()> fn) override;
    Handle schedulePeriodic(qint64 intervalMs, std::function<void()> fn) override;
    void cancel(Handle handle) override;

private:
    Handle start(qint64 ms, bool periodic, std::function<void()> fn);

    QObject m_owner;
    QHash<Handle, QTimer *> m_timers;
    Handle m_next = 1;
};

// Fires callbacks only when a test advances its ManualClock through advance().
class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(ManualClock &clock) : m_clock(clock) {}

    Handle schedule(qint64 delayMs, std::function<void()> fn) override;
    Handle schedulePeriodic(qint64 intervalMs, std::function<void()> fn) override;
    void cancel(Handle handle) override;

    // Moves the clock forward by ms, firing every callback that falls due on the way in due order
    // (ties in the order they were scheduled), with the clock set to each one's due time. Callbacks
    // scheduled by callbacks fire too when they fall due within the span.
    void advance(qint64 ms);
    // Fires what is due at the present time, e.g. callbacks scheduled with delay 0.
    void runDue() { advance(0); }
    // After the clock was set forward by hand (a machine waking from sleep): fires what fell due
    // meanwhile in due order, each periodic callback once however many of its periods went by, which
    // then goes on from the present time in its own step, as a timer of the event loop does.
    void wake();
    int pendingCount() const { return int(m_entries.size()); }

private:
    struct Entry {
        qint64 due;
        qint64 interval; // 0 for one-shot
        std::function<void()> fn;
    };
    Handle add(qint64 due, qint64 interval, std::function<void()> fn);

    ManualClock &m_clock;
    // Ordered by (due, sequence): the sequence is the handle, which grows with every scheduling.
    std::map<std::pair<qint64, Handle>, Entry> m_entries;
    QHash<Handle, qint64> m_dueOf;
    Handle m_next = 1;
};

// Makes a scheduler the current one for its lifetime, then restores the previous one.
class ScopedSchedulerOverride {
public:
    explicit ScopedSchedulerOverride(Scheduler &scheduler);
    ~ScopedSchedulerOverride();
    ScopedSchedulerOverride(const ScopedSchedulerOverride &) = delete;
    ScopedSchedulerOverride &operator=(const ScopedSchedulerOverride &) = delete;

private:
    Scheduler *m_previous;
};
