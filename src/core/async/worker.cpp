/*
 * Builds two thread pools on first use, one for short jobs and one for long ones, and hooks a
 * single wait for both into the application's teardown.
 */
#include "core/async/worker.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace worker {

namespace {

void waitBeforeTheApplicationGoes()
{
    waitForDone();
}

QThreadPool &configured(QThreadPool &instance, const char *name, int threads)
{
    instance.setObjectName(QString::fromLatin1(name));
    instance.setMaxThreadCount(std::max(1, threads));
    // Like Qt's own pool: no job outlives the application object, whose services jobs use.
    static const bool routine = [] {
        // The static initializer runs once for both pools, so the routine is registered a single
        // time.
        qAddPostRoutine(waitBeforeTheApplicationGoes);
        return true;
    }();
    (void)routine;
    return instance;
}

} // namespace

QThreadPool &pool()
{
    static QThreadPool instance;
    static QThreadPool &ready = configured(instance, "velloran_workers", QThread::idealThreadCount() - 1);
    return ready;
}

QThreadPool &longPool()
{
    static QThreadPool instance;
    static QThreadPool &ready = configured(instance, "velloran_long_workers", QThread::idealThreadCount() / 2);
    return ready;
}

bool waitForDone(int msecs)
{
    const bool shortIdle = pool().waitForDone(msecs);
    // The long pool is waited for even when the short one timed out, so a call can take up to
    // twice msecs.
    return longPool().waitForDone(msecs) && shortIdle;
}

void post(std::function<void()> job)
{
    pool().start(std::move(job));
}

} // namespace worker
