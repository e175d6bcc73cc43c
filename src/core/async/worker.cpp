#include "core/async/worker.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

#include <algorithm>

namespace worker {

namespace {

void waitBeforeTheApplicationGoes()
{
    pool().waitForDone();
}

} // namespace

QThreadPool &pool()
{
    static QThreadPool instance;
    static const bool configured = [] {
        instance.setObjectName(QStringLiteral("velloran_workers"));
        instance.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
        // Like Qt's own pool: no job outlives the application object, whose services jobs use.
        qAddPostRoutine(waitBeforeTheApplicationGoes);
        return true;
    }();
    (void)configured;
    return instance;
}

bool waitForDone(int msecs)
{
    return pool().waitForDone(msecs);
}

void post(std::function<void()> job)
{
    pool().start(std::move(job));
}

} // namespace worker
