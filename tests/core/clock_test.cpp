#include "core/time/clock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <vector>

namespace clock_test {

TEST(Clock, CurrentIsTheSystemClockUnlessOverridden)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const qint64 read = Clock::current().msecsSinceEpoch();
    EXPECT_GE(read, before);

    ManualClock manual(QDateTime(QDate(2026, 3, 5), QTime(14, 0), Qt::UTC));
    {
        ScopedClockOverride scope(manual);
        EXPECT_EQ(&Clock::current(), &manual);
        {
            ManualClock inner(5);
            ScopedClockOverride nested(inner);
            EXPECT_EQ(Clock::current().msecsSinceEpoch(), 5);
        }
        EXPECT_EQ(&Clock::current(), &manual);
    }
    EXPECT_NE(&Clock::current(), &manual);
}

TEST(Clock, ManualClockMovesOnlyWhenTold)
{
    ManualClock clock(QDateTime(QDate(2026, 3, 5), QTime(14, 0), Qt::UTC));
    const QDateTime start = clock.now();
    EXPECT_EQ(start.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(clock.nowUtc(), QDateTime(QDate(2026, 3, 5), QTime(14, 0), Qt::UTC));
    clock.advance(1500);
    EXPECT_EQ(clock.now(), start.addMSecs(1500));
    clock.set(start.addDays(-1));
    EXPECT_EQ(clock.now(), start.addDays(-1));
}

class ManualSchedulerTest : public ::testing::Test {
protected:
    ManualClock clock{1000};
    ManualScheduler scheduler{clock};
    std::vector<std::pair<QString, qint64>> fired; // name, clock at the call

    std::function<void()> note(const QString &name)
    {
        return [this, name] { fired.emplace_back(name, clock.msecsSinceEpoch()); };
    }
};

TEST_F(ManualSchedulerTest, FiresDueCallbacksInDueOrderAtTheirDueTime)
{
    scheduler.schedule(300, note("c"));
    scheduler.schedule(100, note("a"));
    scheduler.schedule(100, note("b")); // same due time: order of scheduling
    scheduler.schedule(501, note("late"));

    scheduler.advance(500);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0], std::make_pair(QString("a"), qint64(1100)));
    EXPECT_EQ(fired[1], std::make_pair(QString("b"), qint64(1100)));
    EXPECT_EQ(fired[2], std::make_pair(QString("c"), qint64(1300)));
    EXPECT_EQ(clock.msecsSinceEpoch(), 1500);
    EXPECT_EQ(scheduler.pendingCount(), 1);

    scheduler.advance(1);
    ASSERT_EQ(fired.size(), 4u);
    EXPECT_EQ(fired[3].first, QString("late"));
}

TEST_F(ManualSchedulerTest, FiresCallbacksScheduledByCallbacksWithinTheSpan)
{
    scheduler.schedule(100, [this] {
        note("first")();
        scheduler.schedule(50, note("second"));
        scheduler.schedule(0, note("now"));
        scheduler.schedule(500, note("outside"));
    });
    scheduler.advance(200);
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0], std::make_pair(QString("first"), qint64(1100)));
    EXPECT_EQ(fired[1], std::make_pair(QString("now"), qint64(1100)));
    EXPECT_EQ(fired[2], std::make_pair(QString("second"), qint64(1150)));
    EXPECT_EQ(scheduler.pendingCount(), 1);
}

TEST_F(ManualSchedulerTest, PeriodicCallbacksRepeatUntilCancelledEvenFromInside)
{
    int count = 0;
    Scheduler::Handle handle = 0;
    handle = scheduler.schedulePeriodic(100, [&] {
        ++count;
        fired.emplace_back("tick", clock.msecsSinceEpoch());
        if (count == 3)
            scheduler.cancel(handle);
    });
    scheduler.advance(250);
    EXPECT_EQ(count, 2);
    scheduler.advance(10'000);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(fired.back().second, 1300);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(ManualSchedulerTest, WakingAfterTheClockJumpedFiresEachPeriodicCallbackOnceAndKeepsItsStep)
{
    int ticks = 0;
    scheduler.schedulePeriodic(100, [&] { ++ticks; });
    scheduler.schedule(5'000, note("once"));
    scheduler.schedule(20'000, note("later"));
    clock.setMSecs(1000 + 10'050);
    scheduler.wake();
    EXPECT_EQ(ticks, 1);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0], std::make_pair(QString("once"), qint64(11'050)));
    // The next tick keeps the period's step: 11'100, not 11'150.
    scheduler.advance(49);
    EXPECT_EQ(ticks, 1);
    scheduler.advance(1);
    EXPECT_EQ(ticks, 2);
    scheduler.wake(); // nothing went by
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(scheduler.pendingCount(), 2);
}

TEST_F(ManualSchedulerTest, CancelledAndZeroDelayCallbacks)
{
    const auto h = scheduler.schedule(10, note("cancelled"));
    scheduler.schedule(0, note("zero"));
    scheduler.cancel(h);
    scheduler.cancel(h);     // twice is fine
    scheduler.cancel(12345); // unknown is fine
    scheduler.runDue();
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].first, QString("zero"));
    scheduler.advance(100);
    EXPECT_EQ(fired.size(), 1u);
}

TEST(QtScheduler, RunsOneShotAndPeriodicCallbacksOnTheEventLoop)
{
    QtScheduler scheduler;
    QEventLoop loop;
    int ticks = 0;
    bool cancelledFired = false;
    std::vector<QString> order;

    const auto cancelled = scheduler.schedule(0, [&] { cancelledFired = true; });
    scheduler.cancel(cancelled);
    scheduler.schedule(0, [&] { order.push_back("once"); });
    Scheduler::Handle periodic = 0;
    periodic = scheduler.schedulePeriodic(1, [&] {
        order.push_back("tick");
        if (++ticks == 3) {
            scheduler.cancel(periodic);
            scheduler.schedule(0, [&] { loop.quit(); });
        }
    });
    // A guard against a hang if the scheduler never fires; not a timing assertion.
    QTimer::singleShot(10'000, &loop, [&] { loop.quit(); });
    loop.exec();

    EXPECT_FALSE(cancelledFired);
    EXPECT_EQ(ticks, 3);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), QString("once"));
    EXPECT_EQ(std::count(order.begin(), order.end(), QString("tick")), 3);
}

TEST(Scheduler, CurrentCanBeOverriddenForTests)
{
    ManualClock clock;
    ManualScheduler manual(clock);
    {
        ScopedSchedulerOverride scope(manual);
        EXPECT_EQ(&Scheduler::current(), &manual);
    }
    EXPECT_NE(&Scheduler::current(), &manual);
}

} // namespace clock_test
