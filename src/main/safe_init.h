#pragma once

// Runs one start-up step and never fails: an error of the step is written to the debug console as
// `Falha ao inicializar "<name>": <error>` and swallowed, so the start goes on.

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>

// Called with each step's name when it starts and when it ends; for tests of the start order.
using StartupStepObserver = std::function<void(const QString &name, bool started)>;
void setStartupStepObserver(StartupStepObserver observer);

QCoro::Task<void> safeInit(QString name, std::function<QCoro::Task<void>()> step);
