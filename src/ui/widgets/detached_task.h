#pragma once

// Starts a state object's write from a tap without waiting for it. The state changed and notified
// before the write began; a failing write is only written to the debug console.

#include <QCoroTask>
#include <QDebug>

#include <exception>

namespace ui_async {

inline QCoro::Task<void> runDetached(QCoro::Task<void> task, const char *what)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        qDebug() << "Falha ao salvar" << what << ":" << e.what();
    }
}

} // namespace ui_async
