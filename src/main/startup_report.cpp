#include "main/startup_report.h"

#include "ui/screens/main_window.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace {

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

} // namespace

void reportStartupIfAsked(MainWindow *window)
{
    if (!qEnvironmentVariableIsSet("VELLORAN_STARTUP_REPORT"))
        return;
    QObject::connect(window, &MainWindow::firstFramePainted, window, [window] {
        // steady_clock is CLOCK_MONOTONIC, the clock the benchmark script starts from.
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
        QTimer::singleShot(2000, window, [ns] {
            std::printf("{\"frameMonotonicNs\":%lld,\"rssMB\":%.1f}\n", static_cast<long long>(ns),
                        residentMegabytes());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    });
}
