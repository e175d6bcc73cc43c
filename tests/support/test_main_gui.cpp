#include "services/usage/usage.h"
#include "services/usage/usage_probes.h"
#include "ui/design/fonts.h"
#include "ui/widgets/system_clipboard.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The views measure and paint with the application's own fonts, as the app does.
    fonts::registerAll();
    // Copies land on the desktop's clipboard, as in the app.
    SystemClipboard::install();
    // The process-wide usage recorder and its probes take the scheduler current when first used:
    // made here, before a test sets a manual one, they run on the event loop's, as in the app, and
    // no test leaves them a scheduler that is gone.
    Usage::instance();
    UsageProbes::instance();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // What the last test left to the event loop (writes that complete on the next turn, deferred
    // deletes) runs before the leak check at exit, as it would in a longer run.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return result;
}
