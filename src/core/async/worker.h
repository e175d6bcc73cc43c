#pragma once

// Runs a pure function on a background worker with a copy of its input. The worker takes the
// caller's language code first, since texts built there read its own copy. Exceptions thrown by the
// function reach the awaiting coroutine.
//
// The job must be a named function object: GCC 12 copies a lambda written inside a co_await
// operand bit for bit and destroys it twice, so run() refuses temporaries at compile time:
//     auto job = [bytes] { return decode(bytes); };
//     auto value = co_await worker::run(job);

#include "core/l10n.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <type_traits>
#include <utility>
#include <variant>

namespace worker {

namespace detail {
struct Unit {};
} // namespace detail

// fn is copied into the job before the first suspension.
template <typename F>
auto run(const F &fn) -> QCoro::Task<std::invoke_result_t<F>>
{
    using R = std::invoke_result_t<F>;
    using Stored = std::conditional_t<std::is_void_v<R>, detail::Unit, R>;
    using Outcome = std::variant<std::exception_ptr, Stored>;
    const QString lang = L10n::lang();
    // Bound first, for the same reason as above.
    auto future = QtConcurrent::run([lang, fn = F(fn)]() mutable -> Outcome {
        L10n::setLang(lang);
        try {
            if constexpr (std::is_void_v<R>) {
                fn();
                return Outcome(std::in_place_index<1>, detail::Unit{});
            } else {
                return Outcome(std::in_place_index<1>, fn());
            }
        } catch (...) {
            return Outcome(std::in_place_index<0>, std::current_exception());
        }
    });
    Outcome outcome = co_await future;
    if (outcome.index() == 0)
        std::rethrow_exception(std::get<0>(outcome));
    if constexpr (!std::is_void_v<R>)
        co_return std::move(std::get<1>(outcome));
}

template <typename F>
auto run(const F &&fn) = delete;

} // namespace worker
