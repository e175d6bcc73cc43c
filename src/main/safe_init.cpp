/*
 * Wraps a start-up step in a coroutine that turns its exceptions into a log line. The observer
 * hears of the start before the step runs and of the end after any failure is logged, so a failed
 * step also reports its end.
 */
#include "main/safe_init.h"

#include <QDebug>

#include <exception>

namespace {

StartupStepObserver &observer()
{
    static StartupStepObserver s_observer;
    return s_observer;
}

void notify(const QString &name, bool started)
{
    if (observer())
        observer()(name, started);
}

void logFailure(const QString &name, const QString &error)
{
    // C++ exceptions carry no stack trace; the line break ends the message as the trace would.
    qDebug().noquote() << QStringLiteral("Falha ao inicializar \"%1\": %2\n").arg(name, error);
}

} // namespace

void setStartupStepObserver(StartupStepObserver value)
{
    observer() = std::move(value);
}

QCoro::Task<void> safeInit(QString name, std::function<QCoro::Task<void>()> step)
{
    notify(name, true);
    QString error;
    bool failed = false;
    try {
        // The step is called inside the try, so an exception thrown while making the task is
        // caught like one thrown while awaiting it.
        co_await step();
    } catch (const std::exception &e) {
        failed = true;
        error = QString::fromUtf8(e.what());
    } catch (...) {
        failed = true;
        error = QStringLiteral("erro desconhecido");
    }
    if (failed)
        logFailure(name, error);
    notify(name, false);
}
