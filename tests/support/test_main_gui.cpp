#include "core/async/worker.h"
#include "services/usage/usage.h"
#include "services/usage/usage_probes.h"
#include "support/zone_probe.h"
#include "ui/analytics/analytics_hooks.h"
#include "ui/design/fonts.h"
#include "ui/ranked/ranked_league_screen.h"
#include "ui/tactical/tactical_hooks.h"
#include "ui/widgets/network_image.h"
#include "ui/widgets/system_clipboard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>
#include <QThreadPool>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The views measure and paint with the application's own fonts, as the app does.
    fonts::registerAll();
    // Copies land on the desktop's clipboard, as in the app.
    SystemClipboard::install();
    // The hooks that the app's shell and window install (module tiles, the tagging sheet, the ranked
    // cards) are in place from the start, so that no test sees them or not by the tests before it.
    tactical_hooks::install();
    analytics_hooks::install();
    ranked_league_screen::RankedLeagueScreen::installSlots();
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
    // deletes, jobs on the workers handing their results back) runs before the leak check at exit, as
    // it would in a longer run; pictures still on their way from a slow service have their requests
    // ended, so that the loads waiting for them finish instead of being left behind.
    int quiet = 0;
    for (int i = 0; i < 300 && quiet < 10; ++i) {
        const QList<QNetworkReply *> replies = NetworkImage::network().findChildren<QNetworkReply *>();
        for (QNetworkReply *reply : replies)
            if (!reply->isFinished())
                reply->abort();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const bool idle = worker::pool().activeThreadCount() == 0 && worker::longPool().activeThreadCount() == 0;
        quiet = idle && replies.isEmpty() ? quiet + 1 : 0;
        if (!idle)
            QThread::msleep(5);
    }
    return result;
}
