/*
 * Calls its listeners at clock times that are multiples of a period, using a one-shot timer that
 * is set again after each tick. schedule() decides whether a timer runs: there must be a listener,
 * and the app must be resumed or have its floating window active. Adding the first listener,
 * removing the last one and lifecycle changes all lead there. The shared tickers are created on
 * first use without a lock, so they belong to one thread.
 */
#include "core/time/aligned_ticker.h"

#include "core/app_lifecycle.h"

#include <algorithm>

namespace {

constexpr qint64 kSecondsPeriodMs = 1000;
constexpr qint64 kAttentionPeriodMs = 20000;

AlignedTicker *g_seconds = nullptr;
AlignedTicker *g_attention = nullptr;

} // namespace

// A period of at least 1 keeps the modulo in schedule() from dividing by zero.
AlignedTicker::AlignedTicker(qint64 periodMs) : m_periodMs(std::max<qint64>(periodMs, 1)) {}

AlignedTicker::~AlignedTicker()
{
    if (m_timer != 0)
        m_timerScheduler->cancel(m_timer);
}

AlignedTicker &AlignedTicker::seconds()
{
    if (!g_seconds)
        g_seconds = new AlignedTicker(kSecondsPeriodMs);
    return *g_seconds;
}

AlignedTicker &AlignedTicker::attention()
{
    if (!g_attention)
        g_attention = new AlignedTicker(kAttentionPeriodMs);
    return *g_attention;
}

void AlignedTicker::resetInstancesForTests()
{
    // References obtained earlier from seconds() or attention() dangle after this; callers have to
    // fetch them again.
    delete g_seconds;
    g_seconds = nullptr;
    delete g_attention;
    g_attention = nullptr;
}

std::vector<AlignedTicker::Listener>::iterator AlignedTicker::find(const void *owner, int op)
{
    return std::find_if(m_listeners.begin(), m_listeners.end(),
                        [&](const Listener &l) { return l.owner == owner && l.op == op; });
}

std::vector<AlignedTicker::Listener>::const_iterator AlignedTicker::find(const void *owner, int op) const
{
    return std::find_if(m_listeners.cbegin(), m_listeners.cend(),
                        [&](const Listener &l) { return l.owner == owner && l.op == op; });
}

bool AlignedTicker::hasListener(const void *owner, int op) const
{
    return find(owner, op) != m_listeners.cend();
}

void AlignedTicker::add(const void *owner, std::function<void()> fn, int op)
{
    // A second add with the same owner and op keeps the first callback and drops the new one.
    if (find(owner, op) != m_listeners.end())
        return;
    m_listeners.push_back(Listener{owner, op, std::move(fn)});
    if (!m_lifecycleListener)
        subscribeToLifecycle();
    // A running timer already serves the newcomer, so its boundary is not recomputed.
    if (m_timer == 0)
        schedule();
}

void AlignedTicker::remove(const void *owner, int op)
{
    const auto it = find(owner, op);
    if (it == m_listeners.end())
        return;
    m_listeners.erase(it);
    // With no listeners left, schedule() only cancels the timer; otherwise the pending tick stays
    // as it is.
    if (m_listeners.empty())
        schedule();
}

void AlignedTicker::subscribeToLifecycle()
{
    // This object is the context of both connections, so destroying it with the ticker disconnects
    // the lambdas that hold this.
    m_lifecycleListener = std::make_unique<QObject>();
    AppLifecycle &lifecycle = AppLifecycle::instance();
    QObject::connect(&lifecycle, &AppLifecycle::stateChanged, m_lifecycleListener.get(),
                     [this](AppLifecycle::State state) {
                         m_resumed = state == AppLifecycle::State::resumed;
                         schedule();
                     });
    QObject::connect(&lifecycle, &AppLifecycle::floatingWindowChanged, m_lifecycleListener.get(),
                     [this](bool) { schedule(); });
}

void AlignedTicker::schedule(bool afterFire)
{
    // Cancelling first keeps at most one timer pending, even when a callback's add() has just set
    // one before fire() schedules again.
    if (m_timer != 0) {
        m_timerScheduler->cancel(m_timer);
        m_timer = 0;
        m_timerScheduler = nullptr;
    }
    if (m_listeners.empty())
        return;
    if (!m_resumed && !AppLifecycle::instance().floatingWindowActive())
        return;

    const qint64 now = Clock::current().msecsSinceEpoch();
    qint64 remainder = now % m_periodMs;
    // The remainder is negative for a clock before the epoch; adding the period brings it back
    // into 0..P-1.
    if (remainder < 0)
        remainder += m_periodMs;
    // With a period of 20000, a clock at 61300 leaves 1300 and waits 18700. After a tick that came
    // early at 19995, the delay of 5 grows to 20005 and lands on 40000.
    qint64 delay = m_periodMs - remainder; // 1..P: exactly on a boundary waits a full period
    // A timer that fired slightly early must not tick again at the boundary it has just served.
    if (afterFire && delay < m_periodMs / 2)
        delay += m_periodMs;

    // The scheduler is remembered so that a later cancel goes to the one that issued the timer,
    // even if current() has changed by then.
    m_timerScheduler = &Scheduler::current();
    m_timer = m_timerScheduler->schedule(delay, [this] { fire(); });
}

void AlignedTicker::fire()
{
    // The timer has been used up, so its handle is cleared before anything can try to cancel it.
    m_timer = 0;
    m_timerScheduler = nullptr;
    if (!m_paused) {
        // A snapshot: listeners added during the tick wait for the next one; listeners removed
        // by an earlier callback of this tick are skipped.
        std::vector<std::pair<const void *, int>> turns;
        turns.reserve(m_listeners.size());
        for (const Listener &l : m_listeners)
            turns.emplace_back(l.owner, l.op);
        for (const auto &[owner, op] : turns) {
            // Looked up anew each turn, because a callback that adds or removes listeners can
            // invalidate iterators into the vector.
            const auto it = find(owner, op);
            if (it == m_listeners.end())
                continue;
            // A copy: the callback may remove itself while it runs.
            const std::function<void()> call = it->fn;
            if (call)
                call();
        }
    }
    // Runs while paused too, so ticks resume by themselves. The delay is computed after the
    // callbacks, which takes their running time into account.
    schedule(true);
}
