#pragma once

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

class QThreadPool;

namespace kestrove {

// The pool every long job of the application runs on (transcriptions, trimming, joining,
// loudness, digests, archive writes), never Qt's global pool: Qt 6.4 hands parts of large fills,
// image conversions and smooth scaling to the global pool and waits for them, so long work there
// stops the window drawing. The quit waits for it before the process lets go of its data folder.
QThreadPool& backgroundPool();

// The cores one job may spread its own threads over (the speech engine's, for a transcription):
// the machine's, up to eight; decoding gains little beyond that.
int coresForOneJob();

// Runs blocking work on the background pool and awaits it; an exception it throws is rethrown to
// the awaiter unchanged (a bare QFuture passes on only QException). `work` is moved to the pool,
// so it must own what it uses. Callers pass a named callable: GCC 12 destroys a temporary lambda
// in a coroutine's co_await expression twice.
template <class Work> auto inBackground(Work work) -> QCoro::Task<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    using Value = std::conditional_t<std::is_void_v<Result>, bool, Result>;
    using Outcome = std::pair<std::optional<Value>, std::exception_ptr>;
    auto guarded = [work = std::move(work)]() mutable {
        Outcome outcome;
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
                outcome.first.emplace(true);
            } else {
                outcome.first.emplace(work());
            }
        } catch (...) {
            outcome.second = std::current_exception();
        }
        return outcome;
    };
    QFuture<Outcome> future = QtConcurrent::run(&backgroundPool(), std::move(guarded));
    Outcome outcome = co_await future;
    if (outcome.second)
        std::rethrow_exception(outcome.second);
    if constexpr (!std::is_void_v<Result>)
        co_return std::move(*outcome.first);
}

} // namespace kestrove
