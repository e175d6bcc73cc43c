#pragma once

// One result awaited by several callers: the task starts once, every awaiter gets the same value
// (or the same exception). Used for requests that are shared while under way.

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

template <typename T>
class SharedTask {
    struct State {
        bool done = false;
        std::optional<T> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };

public:
    SharedTask() = default;
    // Takes over a started task; the result is kept until the last copy is gone.
    explicit SharedTask(QCoro::Task<T> &&task) : m_state(std::make_shared<State>())
    {
        drive(std::move(task), m_state);
    }

    bool isValid() const { return m_state != nullptr; }
    bool isDone() const { return m_state && m_state->done; }
    // Copies of one task.
    bool isSameAs(const SharedTask &other) const { return m_state == other.m_state; }
    // Once done: the value (null after a failure) and the failure (null after a value).
    const T *result() const { return isDone() && m_state->value ? &*m_state->value : nullptr; }
    std::exception_ptr error() const { return isDone() ? m_state->error : nullptr; }

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
        T await_resume() const
        {
            if (state->error)
                std::rethrow_exception(state->error);
            return *state->value;
        }
    };
    Awaiter operator co_await() const { return Awaiter{m_state}; }

    // A task of its own for one caller.
    QCoro::Task<T> get() const { co_return co_await *this; }

private:
    static QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<State> state)
    {
        try {
            state->value.emplace(co_await std::move(task));
        } catch (...) {
            state->error = std::current_exception();
        }
        state->done = true;
        auto waiters = std::move(state->waiters);
        for (auto h : waiters)
            h.resume();
    }

    std::shared_ptr<State> m_state;
};
