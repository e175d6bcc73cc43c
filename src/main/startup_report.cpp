/*
 * Collects start-up measurements through two signals, one from the root view and one from the
 * window. The first frame's signal takes the time and starts the idle wait; when that ends, the
 * other figures are read, printed as one line, and the application quits.
 */
#include "main/startup_report.h"

#include "core/app_arguments.h"
#include "main/plugin_registry.h"
#include "main/velloran_root.h"
#include "platform/incoming_links.h"
#include "ui/shell/main_window.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <memory>
#include <cstdio>

namespace {

// Reads the resident size from the kernel's status file, which gives it in kB: "VmRSS: 51200 kB"
// loses its label and unit and becomes 50.0. The result is -1 where the file or the line does not
// exist.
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

QJsonArray linkTexts()
{
    QJsonArray links;
    for (const QUrl &link : IncomingLinks::instance().received())
        links.append(QString::fromUtf8(link.toEncoded()));
    return links;
}

} // namespace

void reportStartupIfAsked(MainWindow *window)
{
    // Being set is enough; an empty value counts too.
    if (!qEnvironmentVariableIsSet("VELLORAN_STARTUP_REPORT"))
        return;
    // steady_clock is CLOCK_MONOTONIC, the clock the benchmark script starts from.
    const auto monotonicNs = [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    // Zero stands for "not laid out yet". It is shared because the handlers run after this
    // function has returned.
    auto contentNs = std::make_shared<qint64>(0);
    // The window may hold another kind of view; the cast is then null and the report goes without
    // the content time.
    if (auto *root = qobject_cast<VelloranRoot *>(window->content())) {
        QObject::connect(root, &VelloranRoot::contentLaidOut, window, [contentNs, monotonicNs] {
            // The root emits this again when it builds the application anew, so only the first
            // time is kept.
            if (*contentNs == 0)
                *contentNs = monotonicNs();
        });
    }
    QObject::connect(window, &MainWindow::firstFramePainted, window, [window, contentNs, monotonicNs] {
        // Taken before the wait, so that the 2 s of idling stay out of the figure.
        const auto ns = monotonicNs();
        QTimer::singleShot(2000, window, [ns, window, contentNs] {
            const QRect frame = window->window()->geometry();
            QJsonObject report{
                {QStringLiteral("frameMonotonicNs"), QString::number(ns)},
                {QStringLiteral("rssMB"), residentMegabytes()},
                {QStringLiteral("arguments"), QJsonArray::fromStringList(AppArguments::list())},
                {QStringLiteral("plugins"), QJsonArray::fromStringList(PluginRegistry::instance().names())},
                {QStringLiteral("links"), linkTexts()},
                {QStringLiteral("window"), QJsonArray{frame.x(), frame.y(), frame.width(), frame.height()}}};
            if (*contentNs != 0)
                report.insert(QStringLiteral("contentMonotonicNs"), QString::number(*contentNs));
            std::printf("%s\n", QJsonDocument(report).toJson(QJsonDocument::Compact).constData());
            // Output to a pipe is buffered; flushing hands the line over before the application
            // quits.
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    });
}
