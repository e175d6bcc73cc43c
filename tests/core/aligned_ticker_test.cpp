/*
 * Checks a ticker that calls its listeners at whole multiples of a period since the epoch. The
 * ticker takes its time and its timers from the clock and scheduler overrides, so a test moves a
 * manual clock forward and due ticks run within that call. The checks rest on two records: the due
 * times the ticker asked the scheduler for, and the name and time of each listener call. The
 * lifecycle object is shared by the whole process, so the fixture restores it after each test.
 */
#include "core/app_lifecycle.h"
#include "core/time/aligned_ticker.h"
#include "core/time/clock.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace aligned_ticker_test {

namespace {

// Times are in UTC, so the expected boundaries don't depend on the machine's time zone. A UTC day
// is 86400000 ms, a multiple of 20000, so the 20 s boundaries fall at :00, :20 and :40 of each
// minute.
qint64 at(int h, int m, int s, int ms = 0)
{
    return QDateTime(QDate(2026, 3, 5), QTime(h, m, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

// Timers of a ManualScheduler, with a record of the due time each one was asked for, and a way to
// make the next one fire off its due time, as a real timer does when it wakes early or the machine
// was suspended.
class ShiftingScheduler final : public Scheduler {
public:
    explicit ShiftingScheduler(ManualClock &clock) : m_clock(clock), m_inner(clock) {}

    Handle schedule(qint64 delayMs, std::function<void()> fn) override
    {
        // The due time is recorded before the shift is applied, so it shows what the ticker aimed
        // at and not when the timer fires. At 12:00:07.500 a delay of 12500 records 12:00:20, even
        // when a shift of -5 makes it fire at 12:00:19.995.
        requestedDues.push_back(m_clock.msecsSinceEpoch() + delayMs);
        const qint64 shift = std::exchange(m_nextShift, 0);
        return m_inner.schedule(delayMs + shift, std::move(fn));
    }
    Handle schedulePeriodic(qint64 intervalMs, std::function<void()> fn) override
    {
        return m_inner.schedulePeriodic(intervalMs, std::move(fn));
    }
    void cancel(Handle handle) override { m_inner.cancel(handle); }

    // Negative: the next timer fires that much early; positive: that much late.
    void shiftNextTimer(qint64 ms) { m_nextShift = ms; }
    void runUntil(qint64 msecsSinceEpoch) { m_inner.advance(msecsSinceEpoch - m_clock.msecsSinceEpoch()); }
    void runDue() { m_inner.runDue(); }
    int pendingCount() const { return m_inner.pendingCount(); }

    std::vector<qint64> requestedDues;

private:
    ManualClock &m_clock;
    ManualScheduler m_inner;
    qint64 m_nextShift = 0;
};

class AlignedTickerTest : public ::testing::Test {
protected:
    // The ticker goes first, so putting the lifecycle back cannot restart it. A test may end
    // paused or with the floating window on, while the next one expects to start resumed without
    // it.
    ~AlignedTickerTest() override
    {
        ticker.reset();
        AppLifecycle::instance().setState(AppLifecycle::State::resumed);
        AppLifecycle::instance().setFloatingWindowActive(false);
    }

    // Adds a listener that records its name and the time of each call.
    void listen(const void *owner, const QString &name, int op = 0)
    {
        ticker->add(
            owner, [this, name] { calls.emplace_back(name, clock.msecsSinceEpoch()); }, op);
    }
    std::vector<qint64> callTimes() const
    {
        std::vector<qint64> times;
        for (const auto &call : calls)
            times.push_back(call.second);
        return times;
    }
    qint64 lastDue() const { return scheduler.requestedDues.empty() ? -1 : scheduler.requestedDues.back(); }

    ManualClock clock{at(12, 0, 7, 500)};
    ShiftingScheduler scheduler{clock};
    ScopedClockOverride clockScope{clock};
    ScopedSchedulerOverride schedulerScope{scheduler};
    std::unique_ptr<AlignedTicker> ticker = std::make_unique<AlignedTicker>(20000);
    std::vector<std::pair<QString, qint64>> calls;
    int a = 0, b = 0, c = 0, d = 0; // owners
};

} // namespace

TEST_F(AlignedTickerTest, AddingTheSameListenerTwiceKeepsOneAndOneRemoveStopsTheTicker)
{
    listen(&a, "a");
    listen(&a, "a again");
    EXPECT_EQ(ticker->listenerCount(), 1);
    EXPECT_EQ(scheduler.pendingCount(), 1);

    ticker->remove(&a);
    EXPECT_FALSE(ticker->hasListener(&a));
    EXPECT_FALSE(ticker->hasPendingTick());
    EXPECT_EQ(scheduler.pendingCount(), 0);
    scheduler.runUntil(at(12, 2, 0));
    EXPECT_TRUE(calls.empty());
}

TEST_F(AlignedTickerTest, IdentityIsTheOwnerWithTheOperation)
{
    listen(&a, "a0");
    listen(&a, "a1", 1);
    listen(&b, "b0");
    EXPECT_EQ(ticker->listenerCount(), 3);

    ticker->remove(&a, 1);
    EXPECT_TRUE(ticker->hasListener(&a));
    EXPECT_FALSE(ticker->hasListener(&a, 1));
    ticker->remove(&c); // never added: nothing changes
    EXPECT_EQ(ticker->listenerCount(), 2);
    EXPECT_TRUE(ticker->hasPendingTick());

    scheduler.runUntil(at(12, 0, 20));
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].first, "a0");
    EXPECT_EQ(calls[1].first, "b0");
}

// The delay is the period less the time since the last boundary: 12:00:07.500 is 7500 ms past one,
// which leaves 12500 ms. On a boundary that time is 0, so the delay is a full period. Before the
// epoch the remainder has to be positive: -7500 lies 12500 ms past -20000, so the tick falls 7500
// ms later, at 0. C++'s own -7500 % 20000 is -7500 and would lead to 20000.
TEST_F(AlignedTickerTest, FirstTickFallsOnTheNextMultipleOfThePeriodSinceTheEpoch)
{
    struct Case {
        const char *name;
        qint64 periodMs;
        qint64 start;
        qint64 firstTick;
    };
    const Case cases[] = {
        {"between boundaries", 20000, at(12, 0, 7, 500), at(12, 0, 20)},
        {"exactly on a boundary: a full period", 20000, at(12, 0, 20), at(12, 0, 40)},
        {"one ms after a boundary", 20000, at(12, 0, 40, 1), at(12, 1, 0)},
        {"one ms before a boundary", 20000, at(12, 0, 59, 999), at(12, 1, 0)},
        {"seconds ticker between seconds", 1000, at(12, 0, 7, 500), at(12, 0, 8)},
        {"seconds ticker on a second", 1000, at(12, 0, 7), at(12, 0, 8)},
        {"before the epoch", 20000, -7500, 0},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        clock.setMSecs(t.start);
        calls.clear();
        ticker = std::make_unique<AlignedTicker>(t.periodMs);
        listen(&a, "a");
        EXPECT_EQ(lastDue(), t.firstTick);
        scheduler.runUntil(t.firstTick - 1);
        EXPECT_TRUE(calls.empty());
        scheduler.runUntil(t.firstTick);
        EXPECT_EQ(callTimes(), std::vector<qint64>{t.firstTick});
    }
}

TEST_F(AlignedTickerTest, TicksAtTwentyThenFortyFromSevenAndAHalf)
{
    listen(&a, "a");
    scheduler.runUntil(at(12, 0, 59, 999));
    EXPECT_EQ(callTimes(), (std::vector<qint64>{at(12, 0, 20), at(12, 0, 40)}));
    EXPECT_EQ(lastDue(), at(12, 1, 0));
    EXPECT_EQ(scheduler.pendingCount(), 1);
}

// The timer wakes at 12:00:19.995, when the nearest boundary, :20, is still 5 ms away. Aiming
// there would tick twice for one boundary, so this tick counts as that of :20 and the next one is
// :40.
TEST_F(AlignedTickerTest, AnEarlyTimerTicksOnceAndSkipsToTheFollowingBoundary)
{
    scheduler.shiftNextTimer(-5); // the first timer, started by add
    listen(&a, "a");
    scheduler.runUntil(at(12, 0, 19, 995));
    EXPECT_EQ(callTimes(), std::vector<qint64>{at(12, 0, 19, 995)});
    EXPECT_EQ(lastDue(), at(12, 0, 40));
    // A listener joining now keeps the pending tick instead of re-aiming at :20.
    listen(&b, "b");

    scheduler.runUntil(at(12, 0, 39, 999));
    EXPECT_EQ(calls.size(), 1u);
    scheduler.runUntil(at(12, 0, 40));
    EXPECT_EQ(callTimes(), (std::vector<qint64>{at(12, 0, 19, 995), at(12, 0, 40), at(12, 0, 40)}));
}

// The wake at 12:01:07 has also passed the boundaries :40 and 1:00. They are dropped: one call is
// made, and the next due time is worked out from the current clock, 13 s ahead.
TEST_F(AlignedTickerTest, ALateTimerTicksOnceThenRealignsWithoutReplayingMissedTicks)
{
    scheduler.shiftNextTimer(47000); // due at :20, woken at 1:07
    listen(&a, "a");
    scheduler.runUntil(at(12, 1, 7));
    EXPECT_EQ(callTimes(), std::vector<qint64>{at(12, 1, 7)});
    EXPECT_EQ(lastDue(), at(12, 1, 20));
    scheduler.runUntil(at(12, 1, 20));
    EXPECT_EQ(callTimes(), (std::vector<qint64>{at(12, 1, 7), at(12, 1, 20)}));
}

TEST_F(AlignedTickerTest, PausedTicksCallNoListenerUntilUnpausedAtTheNextBoundary)
{
    listen(&a, "a");
    ticker->setPaused(true);
    scheduler.runUntil(at(12, 0, 30));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(ticker->hasPendingTick()); // the ticks go on
    EXPECT_EQ(lastDue(), at(12, 0, 40));

    ticker->setPaused(false);
    // Runs what is due at 12:00:30, so a tick that unpausing had queued without delay would show
    // here.
    scheduler.runDue();
    EXPECT_TRUE(calls.empty());
    scheduler.runUntil(at(12, 0, 40));
    EXPECT_EQ(callTimes(), std::vector<qint64>{at(12, 0, 40)});
}

TEST_F(AlignedTickerTest, LeavingResumedCancelsThePendingTickAndResumingWaitsForTheNextBoundary)
{
    listen(&a, "a");
    AppLifecycle &lifecycle = AppLifecycle::instance();
    // The first state stops the ticker; the next two check that a move between states other than
    // resumed doesn't start it again.
    for (const auto state :
         {AppLifecycle::State::inactive, AppLifecycle::State::hidden, AppLifecycle::State::paused}) {
        SCOPED_TRACE(int(state));
        lifecycle.setState(state);
        EXPECT_FALSE(ticker->hasPendingTick());
        EXPECT_EQ(scheduler.pendingCount(), 0);
    }
    scheduler.runUntil(at(12, 0, 45));
    EXPECT_TRUE(calls.empty());

    lifecycle.setState(AppLifecycle::State::resumed);
    scheduler.runDue();
    EXPECT_TRUE(calls.empty()); // no tick on the way back
    EXPECT_EQ(lastDue(), at(12, 1, 0));
    scheduler.runUntil(at(12, 1, 0));
    EXPECT_EQ(callTimes(), std::vector<qint64>{at(12, 1, 0)});
}

// Without listeners the timer stops, but the ticker must go on following the lifecycle: b is added
// while the app is paused and gets its timer only from the later change to resumed.
TEST_F(AlignedTickerTest, TheLifecycleSubscriptionOutlivesTheLastListener)
{
    listen(&a, "a");
    ticker->remove(&a);
    AppLifecycle::instance().setState(AppLifecycle::State::paused);
    listen(&b, "b");
    EXPECT_FALSE(ticker->hasPendingTick());

    AppLifecycle::instance().setState(AppLifecycle::State::resumed);
    EXPECT_TRUE(ticker->hasPendingTick());
    scheduler.runUntil(at(12, 0, 20));
    EXPECT_EQ(callTimes(), std::vector<qint64>{at(12, 0, 20)});
}

// The ticker runs while the app is resumed or the floating window is active. With the state left
// at paused, the flag alone decides: clearing it cancels the timer for :40, and setting it at
// 12:00:50 aims at 12:01:00.
TEST_F(AlignedTickerTest, TheFloatingWindowKeepsItRunningWhileNotResumed)
{
    AppLifecycle &lifecycle = AppLifecycle::instance();
    listen(&a, "a");
    lifecycle.setFloatingWindowActive(true);
    lifecycle.setState(AppLifecycle::State::paused);
    EXPECT_TRUE(ticker->hasPendingTick());
    scheduler.runUntil(at(12, 0, 20));
    EXPECT_EQ(callTimes(), std::vector<qint64>{at(12, 0, 20)});

    lifecycle.setFloatingWindowActive(false);
    EXPECT_FALSE(ticker->hasPendingTick());
    scheduler.runUntil(at(12, 0, 50));
    EXPECT_EQ(calls.size(), 1u);

    // The window showing again restarts a stopped ticker at the next boundary.
    lifecycle.setFloatingWindowActive(true);
    EXPECT_EQ(lastDue(), at(12, 1, 0));
    scheduler.runUntil(at(12, 1, 0));
    EXPECT_EQ(callTimes(), (std::vector<qint64>{at(12, 0, 20), at(12, 1, 0)}));
}

// The tick at :20 starts with a, b and c. By the time b's turn comes a has removed it, so it is
// skipped, and d, added during the tick, waits for :40.
TEST_F(AlignedTickerTest, ATickSkipsListenersRemovedMeanwhileAndDefersThoseAdded)
{
    std::vector<QString> order;
    ticker->add(&a, [&] {
        order.push_back("a");
        ticker->remove(&b);
        ticker->add(&d, [&] { order.push_back("d"); });
    });
    ticker->add(&b, [&] { order.push_back("b"); });
    // Removes itself while it runs, then reads its own capture (heap-held, so a freed one shows).
    const std::string self = "c, the listener that leaves";
    // The ticker has to keep this callback alive until it returns, although its first statement
    // removes its entry; the line after still reads the captured string.
    ticker->add(&c, [&, self] {
        ticker->remove(&c);
        order.push_back(QString::fromStdString(self).left(1));
    });

    scheduler.runUntil(at(12, 0, 20));
    EXPECT_EQ(order, (std::vector<QString>{"a", "c"}));
    EXPECT_EQ(scheduler.pendingCount(), 1);
    EXPECT_EQ(lastDue(), at(12, 0, 40));

    order.clear();
    scheduler.runUntil(at(12, 0, 40));
    // In this tick a adds d again, but d is still listening, so it runs once.
    EXPECT_EQ(order, (std::vector<QString>{"a", "d"}));
}

TEST_F(AlignedTickerTest, KeepsAtMostOnePendingTimer)
{
    AppLifecycle &lifecycle = AppLifecycle::instance();
    ticker->add(&a, [&] {
        // Adding during a tick, while no timer is pending, must not leave a second one behind.
        ticker->remove(&d);
        listen(&d, "d");
    });
    // The steps share one ticker and one clock, so each starts from the state the one before left.
    // Their times are absolute and must not go backwards.
    const std::vector<std::pair<const char *, std::function<void()>>> steps = {
        {"add b", [&] { listen(&b, "b"); }},
        {"add c", [&] { listen(&c, "c"); }},
        {"tick", [&] { scheduler.runUntil(at(12, 0, 20)); }},
        {"pause", [&] { ticker->setPaused(true); }},
        {"tick while paused", [&] { scheduler.runUntil(at(12, 0, 40)); }},
        {"unpause", [&] { ticker->setPaused(false); }},
        {"floating on", [&] { lifecycle.setFloatingWindowActive(true); }},
        {"inactive", [&] { lifecycle.setState(AppLifecycle::State::inactive); }},
        {"hidden", [&] { lifecycle.setState(AppLifecycle::State::hidden); }},
        {"floating off", [&] { lifecycle.setFloatingWindowActive(false); }},
        {"resumed", [&] { lifecycle.setState(AppLifecycle::State::resumed); }},
        {"remove b", [&] { ticker->remove(&b); }},
        {"early tick",
         [&] {
             scheduler.shiftNextTimer(-5); // the timer for 1:20, started by the tick at 1:00
             scheduler.runUntil(at(12, 1, 20));
         }},
        {"several ticks", [&] { scheduler.runUntil(at(12, 4, 20)); }},
    };
    for (const auto &[name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        EXPECT_LE(scheduler.pendingCount(), 1);
        // The ticker's own view of whether a tick is pending must match the scheduler's, so a
        // timer it has lost track of would show.
        EXPECT_EQ(scheduler.pendingCount() == 1, ticker->hasPendingTick());
    }
    EXPECT_TRUE(ticker->hasPendingTick());
}

TEST(AlignedTickerInstances, AreCreatedOnceWithTheirPeriods)
{
    // The instances are shared by the whole process, so what earlier code left in them is cleared
    // before the counts are read.
    AlignedTicker::resetInstancesForTests();
    AlignedTicker &seconds = AlignedTicker::seconds();
    AlignedTicker &attention = AlignedTicker::attention();
    EXPECT_EQ(&AlignedTicker::seconds(), &seconds);
    EXPECT_EQ(&AlignedTicker::attention(), &attention);
    EXPECT_NE(&seconds, &attention);
    EXPECT_EQ(seconds.period(), std::chrono::seconds(1));
    EXPECT_EQ(attention.period(), std::chrono::seconds(20));
    EXPECT_FALSE(attention.paused());
    EXPECT_EQ(attention.listenerCount(), 0);
    EXPECT_FALSE(attention.hasPendingTick());
}

TEST(AlignedTickerInstances, ResetCancelsAPendingTickOfTheProcessInstance)
{
    ManualClock clock(at(12, 0, 7, 500));
    ManualScheduler scheduler(clock);
    ScopedClockOverride clockScope(clock);
    ScopedSchedulerOverride schedulerScope(scheduler);
    int calls = 0;
    int owner = 0;
    // From 12:00:07.500 the next whole second is 500 ms away. After that tick the timer for
    // 12:00:09 is pending, and this is the one the reset has to cancel.
    AlignedTicker::seconds().add(&owner, [&] { ++calls; });
    scheduler.advance(500);
    EXPECT_EQ(calls, 1);

    AlignedTicker::resetInstancesForTests();
    EXPECT_EQ(scheduler.pendingCount(), 0);
    EXPECT_EQ(AlignedTicker::seconds().listenerCount(), 0);
    scheduler.advance(5000);
    EXPECT_EQ(calls, 1);
}

TEST(AppLifecycle, SignalsOnlyRealChanges)
{
    AppLifecycle &lifecycle = AppLifecycle::instance();
    // The checks below need this starting point: from any other, the first two calls would be real
    // changes and would signal.
    ASSERT_TRUE(lifecycle.isResumed());
    ASSERT_FALSE(lifecycle.floatingWindowActive());
    std::vector<AppLifecycle::State> states;
    std::vector<bool> floating;
    // Declared after the two vectors and so destroyed before them, which ends the connections
    // while the vectors still exist.
    QObject context;
    QObject::connect(&lifecycle, &AppLifecycle::stateChanged, &context,
                     [&](AppLifecycle::State state) { states.push_back(state); });
    QObject::connect(&lifecycle, &AppLifecycle::floatingWindowChanged, &context,
                     [&](bool active) { floating.push_back(active); });

    lifecycle.setState(AppLifecycle::State::resumed);
    lifecycle.setFloatingWindowActive(false);
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(floating.empty());

    lifecycle.setState(AppLifecycle::State::hidden);
    lifecycle.setState(AppLifecycle::State::hidden);
    EXPECT_EQ(lifecycle.state(), AppLifecycle::State::hidden);
    EXPECT_FALSE(lifecycle.isResumed());
    lifecycle.setFloatingWindowActive(true);
    lifecycle.setFloatingWindowActive(true);
    lifecycle.setState(AppLifecycle::State::resumed);
    lifecycle.setFloatingWindowActive(false);

    EXPECT_EQ(states, (std::vector{AppLifecycle::State::hidden, AppLifecycle::State::resumed}));
    EXPECT_EQ(floating, (std::vector{true, false}));
}

} // namespace aligned_ticker_test
