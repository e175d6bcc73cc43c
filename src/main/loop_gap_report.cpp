/*
 * Measures how long the event loop leaves a due timer waiting. Two timers owned by the caller's
 * object share one probe: the fast one raises the two maxima, the slow one appends them to the
 * file and starts a new window.
 */
#include "main/loop_gap_report.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <memory>

void reportLoopGapsIfAsked(QObject *owner)
{
    const QString path = qEnvironmentVariable("VELLORAN_LOOP_GAP_REPORT");
    if (path.isEmpty())
        return;
    struct Probe {
        QElapsedTimer sinceStart;
        QElapsedTimer sinceFire;
        qint64 windowLongest = 0;
        qint64 longest = 0;
    };
    // Both lambdas hold the probe, so it lives on after this function returns.
    auto probe = std::make_shared<Probe>();
    probe->sinceStart.start();
    probe->sinceFire.start();
    auto *tick = new QTimer(owner);
    tick->setTimerType(Qt::PreciseTimer);
    tick->setInterval(1);
    QObject::connect(tick, &QTimer::timeout, owner, [probe] {
        // restart() gives the milliseconds since the last tick and begins the next measurement in
        // one step; a loop blocked for 80 ms shows up as a gap of about 80.
        const qint64 gap = probe->sinceFire.restart();
        probe->windowLongest = std::max(probe->windowLongest, gap);
        probe->longest = std::max(probe->longest, gap);
    });
    auto *report = new QTimer(owner);
    report->setInterval(10'000);
    QObject::connect(report, &QTimer::timeout, owner, [probe, path] {
        QFile out(path);
        if (out.open(QIODevice::Append | QIODevice::Text))
            out.write(QStringLiteral("%1 %2 %3\n")
                          .arg(probe->sinceStart.elapsed() / 1000)
                          .arg(probe->windowLongest)
                          .arg(probe->longest)
                          .toUtf8());
        probe->windowLongest = 0;
    });
    tick->start();
    report->start();
}
