#pragma once

// Runs a task to its end in a nested event loop and gives its result, rethrowing its exception.
// (QCoro::waitFor loses exceptions: its loop never quits when the task throws.)

#include <QCoreApplication>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace testsupport {

template <typename T>
T await(QCoro::Task<T> &&task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result.emplace(true);
            } else {
                result.emplace(co_await std::move(task));
            }
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

template <typename T>
T await(QCoro::Task<T> &task)
{
    return await(std::move(task));
}

// Runs a task to its end; true when it failed with an E.
template <typename E, typename T>
bool failsWith(QCoro::Task<T> task)
{
    try {
        await(std::move(task));
    } catch (const E &) {
        return true;
    } catch (...) {
        return false;
    }
    return false;
}

// Runs the event loop until the condition holds; false after timeoutMs of real time. The loop
// sleeps while no event comes (a 5 ms timer wakes it for conditions that other threads change), so
// a waiting test leaves the processor to the tests beside it.
inline bool spinUntil(const std::function<bool()> &condition, int timeoutMs = 20000)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer wake;
    wake.start(5);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Runs the event loop for ms of real time, for checks that something does not happen.
inline void spinFor(int ms)
{
    spinUntil([] { return false; }, ms);
}

} // namespace testsupport
