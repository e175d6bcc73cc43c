#pragma once

// The process-wide slot through which a reset reaches the root view: filled with the mounted root
// view's restart for as long as it is mounted, empty otherwise.

#include <QCoro/QCoroTask>

#include <functional>

using RootRestart = std::function<QCoro::Task<void>()>;

RootRestart &rootRestart();
