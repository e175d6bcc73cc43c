#include "services/usage/usage.h"
#include "services/usage/usage_probes.h"
#include "support/zone_probe.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The process-wide usage recorder and its probes take the scheduler current when first used:
    // made here, before a test sets a manual one, they run on the event loop's, as in the app, and
    // no test leaves them a scheduler that is gone.
    Usage::instance();
    UsageProbes::instance();
    ::testing::InitGoogleTest(&argc, argv);
    if (!zone_probe::install())
        return 1;
    const int result = RUN_ALL_TESTS();
    // What the last test left to the event loop (writes that complete on the next turn, deferred
    // deletes) runs before the leak check at exit, as it would in a longer run.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return result;
}
