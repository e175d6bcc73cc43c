#include "core/async/async_mutex.h"
#include "core/async/shared_task.h"
#include "core/async/worker.h"
#include "core/l10n.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace async_test {

namespace {

QCoro::Task<QByteArray> delayed(QByteArray value, int ms, int *starts)
{
    ++*starts;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
    if (value.isEmpty())
        throw std::runtime_error("empty");
    co_return value;
}

QCoro::Task<QByteArray> awaitShared(SharedTask<QByteArray> shared)
{
    co_return co_await shared;
}

// Takes a turn, notes its start, holds the turn for `ms` (0: no wait at all), notes its end.
QCoro::Task<void> takeTurn(const AsyncMutex &mutex, QStringList *log, QString name, int ms)
{
    auto wait = mutex.lock();
    const AsyncMutex::Turn turn = co_await wait;
    log->append(name + QStringLiteral(" in"));
    if (ms > 0) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(ms);
        co_await timer;
    }
    log->append(name + QStringLiteral(" out"));
}

} // namespace

TEST(AsyncMutex, RunsHoldersOneAtATimeInTheOrderTheyAsked)
{
    AsyncMutex mutex;
    QStringList log;
    auto a = takeTurn(mutex, &log, QStringLiteral("a"), 20);
    auto b = takeTurn(mutex, &log, QStringLiteral("b"), 0);
    auto c = takeTurn(mutex, &log, QStringLiteral("c"), 5);
    EXPECT_TRUE(mutex.isHeld());
    EXPECT_EQ(log, QStringList{QStringLiteral("a in")});
    testsupport::await(std::move(c));
    testsupport::await(std::move(a));
    testsupport::await(std::move(b));
    EXPECT_EQ(log, (QStringList{"a in", "a out", "b in", "b out", "c in", "c out"}));
    EXPECT_FALSE(mutex.isHeld());
    // Free again: the next holder runs at once.
    auto d = takeTurn(mutex, &log, QStringLiteral("d"), 0);
    EXPECT_EQ(log.last(), QStringLiteral("d out"));
    testsupport::await(std::move(d));
}

TEST(Worker, RunsOffTheEventLoopWithTheCallersLanguage)
{
    L10n::setLang(QStringLiteral("es"));
    const QByteArray big(100000, 'x');
    const auto job = [big] {
        return std::make_pair(QThread::currentThread(),
                              L10n::tr("pt", "en", "es") + QString::number(big.size()));
    };
    const auto [thread, text] = testsupport::await(worker::run(job));
    L10n::setLang(QStringLiteral("pt"));
    EXPECT_NE(thread, QThread::currentThread());
    EXPECT_EQ(text, QStringLiteral("es100000"));
}

// Qt's painting waits on the event loop's thread for jobs it puts on Qt's global pool: the
// application's jobs never take a thread there, however many of them run.
TEST(Worker, RunsOnTheApplicationsPoolAndLeavesQtsGlobalPoolFree)
{
    // An earlier test's thread may still be leaving its job after the job's result was taken.
    ASSERT_TRUE(worker::waitForDone(5000));
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
    QThreadPool &pool = worker::pool();
    EXPECT_NE(&pool, QThreadPool::globalInstance());
    EXPECT_GE(pool.maxThreadCount(), 1);
    EXPECT_LT(pool.maxThreadCount(), std::max(2, QThread::idealThreadCount()));

    // Every thread of the pool held, and one job more queued behind them.
    const int threads = pool.maxThreadCount();
    QSemaphore held, gate;
    std::vector<QCoro::Task<QThread *>> jobs;
    const auto job = [&held, &gate] {
        held.release();
        gate.acquire();
        return QThread::currentThread();
    };
    for (int i = 0; i <= threads; ++i)
        jobs.push_back(worker::run(job));
    held.acquire(threads);
    EXPECT_EQ(pool.activeThreadCount(), threads);
    EXPECT_EQ(QThreadPool::globalInstance()->activeThreadCount(), 0);
    // A job of Qt's pool starts at once meanwhile.
    QSemaphore ran;
    QThreadPool::globalInstance()->start([&ran] { ran.release(); });
    EXPECT_TRUE(ran.tryAcquire(1, 5000));
    gate.release(threads + 1);
    for (QCoro::Task<QThread *> &running : jobs)
        EXPECT_NE(testsupport::await(std::move(running)), QThread::currentThread());
    EXPECT_TRUE(worker::waitForDone(5000));
}

// A live timeline or a report holds its thread for long: with every thread of the long jobs' pool
// held and more long jobs queued, a short job (a pushed war's prediction) still starts at once.
TEST(Worker, LongJobsKeepOffThePoolOfShortOnes)
{
    // An earlier test's thread may still be leaving its job after the job's result was taken.
    ASSERT_TRUE(worker::waitForDone(5000));
    QThreadPool &longs = worker::longPool();
    EXPECT_NE(&longs, &worker::pool());
    EXPECT_NE(&longs, QThreadPool::globalInstance());
    EXPECT_GE(longs.maxThreadCount(), 1);

    const int threads = longs.maxThreadCount();
    QSemaphore held, gate;
    std::vector<QCoro::Task<QThread *>> jobs;
    const auto longJob = [&held, &gate] {
        held.release();
        gate.acquire();
        return QThread::currentThread();
    };
    for (int i = 0; i <= threads; ++i)
        jobs.push_back(worker::runLong(longJob));
    held.acquire(threads);
    EXPECT_EQ(longs.activeThreadCount(), threads);
    EXPECT_EQ(worker::pool().activeThreadCount(), 0);

    QSemaphore ran;
    const auto shortJob = [&ran] {
        ran.release();
        return 7;
    };
    QCoro::Task<int> quick = worker::run(shortJob);
    EXPECT_TRUE(ran.tryAcquire(1, 5000));
    EXPECT_EQ(testsupport::await(std::move(quick)), 7);
    // The long job queued behind the others has not started.
    EXPECT_FALSE(held.tryAcquire(1, 50));
    gate.release(threads + 1);
    for (QCoro::Task<QThread *> &running : jobs)
        EXPECT_NE(testsupport::await(std::move(running)), QThread::currentThread());
    EXPECT_TRUE(worker::waitForDone(5000));
}

TEST(Worker, PassesExceptionsToTheAwaitingCoroutine)
{
    const auto failing = []() -> int { throw std::invalid_argument("bad input"); };
    try {
        testsupport::await(worker::run(failing));
        FAIL() << "no exception";
    } catch (const std::invalid_argument &e) {
        EXPECT_STREQ(e.what(), "bad input");
    }
    const auto nothing = [] {};
    EXPECT_NO_THROW(testsupport::await(worker::run(nothing)));
}

TEST(SharedTask, StartsOnceAndGivesEveryAwaiterTheSameResult)
{
    int starts = 0;
    SharedTask<QByteArray> shared(delayed(QByteArray(70000, 'a'), 20, &starts));
    auto first = awaitShared(shared);
    auto second = shared.get();
    EXPECT_FALSE(shared.isDone());
    EXPECT_EQ(testsupport::await(std::move(first)).size(), 70000);
    EXPECT_EQ(testsupport::await(std::move(second)).size(), 70000);
    EXPECT_TRUE(shared.isDone());
    // Awaiting after the end gives the kept value without starting again.
    EXPECT_EQ(testsupport::await(shared.get()).size(), 70000);
    EXPECT_EQ(starts, 1);
}

TEST(SharedTask, GivesEveryAwaiterTheSameFailure)
{
    int starts = 0;
    SharedTask<QByteArray> shared(delayed(QByteArray(), 5, &starts));
    auto a = shared.get();
    auto b = shared.get();
    EXPECT_THROW(testsupport::await(std::move(a)), std::runtime_error);
    EXPECT_THROW(testsupport::await(std::move(b)), std::runtime_error);
    EXPECT_EQ(starts, 1);
}

TEST(Worker, KeepsTheCapturesOfANamedJobAwaitedInACoroutine)
{
    const QByteArray big(100000, 'y');
    auto outer = [](QByteArray data) -> QCoro::Task<qsizetype> {
        const auto job = [data] { return data.size(); };
        co_return co_await worker::run(job);
    };
    EXPECT_EQ(testsupport::await(outer(big)), 100000);
    EXPECT_EQ(big.size(), 100000);
    EXPECT_EQ(big.count('y'), 100000);
}

} // namespace async_test
