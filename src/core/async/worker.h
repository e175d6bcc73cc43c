#pragma once

// Runs a pure function on a background worker with a copy of its input. The worker takes the
// caller's language code first, since texts built there read its own copy. Exceptions thrown by the
// function reach the awaiting coroutine.
//
// Every background job of the application runs on its own pool (pool() below), never on Qt's
// global pool: Qt's raster painting and image scaling split large fills over the global pool and
// wait for them on the event loop's thread, so a long job there would stall a repaint until it
// ended. Jobs that hold a thread for long (a live timeline that predicts every play, a PDF report, a
// ranked analysis) run on a second pool (runLong()), so that the short jobs a repaint waits for (a
// pushed war's prediction, an image, a cache read) always find a free thread.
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
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

class QThreadPool;

namespace worker {

// The application's pool of short jobs: one thread fewer than the machine has cores (at least one),
// so that the event loop's thread keeps a core while every worker is busy.
QThreadPool &pool();
// The pool of long jobs: half the cores (at least one).
QThreadPool &longPool();

// Waits until both pools have no job left, at most `msecs` each (-1: no limit); whether they are
// idle. For the end of a session and for tests; never on the event loop while screens are up.
bool waitForDone(int msecs = -1);

// Starts a job whose result nobody awaits (freeing large values, writes that report nothing).
void post(std::function<void()> job);

// Lets a value go on a worker: a large parse or list that the loop would otherwise free itself.
// Other copies keep it alive as usual.
template <typename T>
void release(T &&value)
{
    auto held = std::make_shared<std::decay_t<T>>(std::forward<T>(value));
    post([held]() mutable { held.reset(); });
}

namespace detail {
struct Unit {};

template <typename F>
auto runOn(QThreadPool &threads, const F &fn) -> QCoro::Task<std::invoke_result_t<F>>
{
    using R = std::invoke_result_t<F>;
    using Stored = std::conditional_t<std::is_void_v<R>, detail::Unit, R>;
    using Outcome = std::variant<std::exception_ptr, Stored>;
    const QString lang = L10n::lang();
    // Bound first, for the same reason as above.
    auto future = QtConcurrent::run(&threads, [lang, fn = F(fn)]() mutable -> Outcome {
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
} // namespace detail

// fn is copied into the job before the first suspension.
template <typename F>
auto run(const F &fn) -> QCoro::Task<std::invoke_result_t<F>>
{
    return detail::runOn(pool(), fn);
}

template <typename F>
auto run(const F &&fn) = delete;

// The same on the pool of long jobs.
template <typename F>
auto runLong(const F &fn) -> QCoro::Task<std::invoke_result_t<F>>
{
    return detail::runOn(longPool(), fn);
}

template <typename F>
auto runLong(const F &&fn) = delete;

} // namespace worker
