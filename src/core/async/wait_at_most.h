#pragma once

// The first of two outcomes: a task's result, or a fallback once a wait on the current Scheduler
// is over. A task that fails gives the fallback too. The task runs on to its end either way.

#include "core/time/clock.h"

#include <QCoroTask>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace wait_at_most_detail {

template <typename T>
struct Race {
    bool settled = false;
    std::optional<T> value;
    std::coroutine_handle<> waiter;
    Scheduler *scheduler = nullptr;
    Scheduler::Handle timer = 0;

    void settle(T result)
    {
        if (settled)
            return;
        settled = true;
        value = std::move(result);
        if (timer != 0)
            scheduler->cancel(std::exchange(timer, 0));
        if (auto h = std::exchange(waiter, nullptr))
            h.resume();
    }
};

template <typename T>
struct Awaiter {
    std::shared_ptr<Race<T>> race;
    bool await_ready() const noexcept { return race->settled; }
    void await_suspend(std::coroutine_handle<> h) { race->waiter = h; }
    T await_resume() const { return *race->value; }
};

template <typename T>
QCoro::Task<void> watch(QCoro::Task<T> task, std::shared_ptr<Race<T>> race, T fallback)
{
    std::optional<T> result;
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
    }
    race->settle(result ? std::move(*result) : std::move(fallback));
}

template <typename T>
QCoro::Task<T> outcome(std::shared_ptr<Race<T>> race)
{
    // Named: GCC 12 destroys a temporary of a co_await operand twice.
    Awaiter<T> settled{std::move(race)};
    T result = co_await settled;
    co_return result;
}

} // namespace wait_at_most_detail

// Not a coroutine: GCC 12 destroys the captures of a lambda built inside a coroutine twice.
template <typename T>
QCoro::Task<T> waitAtMost(QCoro::Task<T> task, qint64 waitMs, T fallback)
{
    using namespace wait_at_most_detail;
    auto race = std::make_shared<Race<T>>();
    // Dropping the watcher's task leaves it running to its end.
    watch(std::move(task), race, fallback);
    if (!race->settled) {
        race->scheduler = &Scheduler::current();
        race->timer = race->scheduler->schedule(waitMs, [race, fallback] {
            race->timer = 0;
            race->settle(fallback);
        });
    }
    return outcome(std::move(race));
}
