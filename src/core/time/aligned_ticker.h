#pragma once

// A ticker whose ticks fall on whole multiples of its period on the wall clock, counted from the
// Unix epoch, so that every countdown changes its second, and every attention animation starts, at
// the same instant. It keeps at most one pending one-shot timer (from Scheduler::current(), at the
// time of Clock::current()) and runs only while it has listeners and the application is resumed or
// the floating window shows. Event-loop thread only.

#include "core/time/clock.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class AlignedTicker {
public:
    // A ticker of its own, for tests; the application uses the two process instances.
    explicit AlignedTicker(qint64 periodMs);
    ~AlignedTicker();
    AlignedTicker(const AlignedTicker &) = delete;
    AlignedTicker &operator=(const AlignedTicker &) = delete;

    // Ticks every whole second: countdowns. Created on first use, lives for the process.
    static AlignedTicker &seconds();
    // Ticks at seconds 0, 20 and 40 of every minute: attention animations. Created on first use.
    static AlignedTicker &attention();
    // Test support: drops both process instances (cancelling their pending ticks, which must still
    // belong to a live scheduler); the next use creates fresh ones.
    static void resetInstancesForTests();

    std::chrono::milliseconds period() const { return std::chrono::milliseconds(m_periodMs); }

    // While paused the ticks still occur but call no listener. False at creation.
    bool paused() const { return m_paused; }
    void setPaused(bool paused) { m_paused = paused; }

    // Subscribes fn under the identity (owner, op); an identity already present is left as it is.
    // The first listener also installs the lifecycle and floating-window subscriptions, kept for
    // the ticker's life.
    void add(const void *owner, std::function<void()> fn, int op = 0);
    // Unsubscribes the identity; the last one leaving stops the ticker. Safe inside a tick.
    void remove(const void *owner, int op = 0);
    bool hasListener(const void *owner, int op = 0) const;
    int listenerCount() const { return int(m_listeners.size()); }
    bool hasPendingTick() const { return m_timer != 0; }

private:
    struct Listener {
        const void *owner;
        int op;
        std::function<void()> fn;
    };

    std::vector<Listener>::iterator find(const void *owner, int op);
    std::vector<Listener>::const_iterator find(const void *owner, int op) const;
    void subscribeToLifecycle();
    // Cancels the pending tick and starts the next one, or leaves the ticker stopped.
    void schedule(bool afterFire = false);
    void fire();

    qint64 m_periodMs;
    bool m_paused = false;
    bool m_resumed = true;
    std::vector<Listener> m_listeners; // insertion order
    Scheduler::Handle m_timer = 0;
    Scheduler *m_timerScheduler = nullptr; // the one that holds m_timer
    // Context of the lifecycle connections; created with the first listener.
    std::unique_ptr<QObject> m_lifecycleListener;
};
