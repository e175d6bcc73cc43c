#pragma once

// Lets asynchronous operations run one at a time on the event loop: each awaits its turn, in the
// order they asked, and holds it until its Turn goes.
//
//     auto wait = mutex.lock(); // named: GCC 12 destroys a temporary of a co_await operand twice
//     const AsyncMutex::Turn turn = co_await wait;
//
// The turns outlive the mutex safely; a coroutine still waiting when the last turn goes out is
// resumed as usual.

#include <coroutine>
#include <deque>
#include <memory>
#include <utility>

class AsyncMutex {
    struct State {
        bool held = false;
        std::deque<std::coroutine_handle<>> waiters;
    };

public:
    // The right to run; passes to the next waiter when destroyed.
    class Turn {
    public:
        Turn() = default;
        Turn(const Turn &) = delete;
        Turn &operator=(const Turn &) = delete;
        Turn(Turn &&other) noexcept : m_state(std::move(other.m_state)) {}
        Turn &operator=(Turn &&other) noexcept
        {
            if (this != &other) {
                release();
                m_state = std::move(other.m_state);
            }
            return *this;
        }
        ~Turn() { release(); }

        void release()
        {
            if (!m_state)
                return;
            const std::shared_ptr<State> state = std::move(m_state);
            if (state->waiters.empty()) {
                state->held = false;
                return;
            }
            // The waiter takes over the held turn.
            const std::coroutine_handle<> next = state->waiters.front();
            state->waiters.pop_front();
            next.resume();
        }

    private:
        friend class AsyncMutex;
        explicit Turn(std::shared_ptr<State> state) : m_state(std::move(state)) {}
        std::shared_ptr<State> m_state;
    };

    struct Awaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept
        {
            if (state->held)
                return false;
            state->held = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> h) const { state->waiters.push_back(h); }
        Turn await_resume() const { return Turn(state); }
    };

    Awaiter lock() const { return Awaiter{m_state}; }
    bool isHeld() const { return m_state->held; }

private:
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
