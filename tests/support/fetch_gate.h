#pragma once

#include <coroutine>
#include <vector>

namespace testsupport {

// Holds the coroutines that wait on it and lets them go, oldest first.
struct FetchGate {
    std::vector<std::coroutine_handle<>> waiting;

    auto wait()
    {
        struct Awaiter {
            FetchGate *gate;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> h) { gate->waiting.push_back(h); }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }
    void open()
    {
        auto handles = std::move(waiting);
        waiting.clear();
        for (auto h : handles)
            h.resume();
    }
};

} // namespace testsupport
