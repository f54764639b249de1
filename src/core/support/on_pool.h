#pragma once

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace kestrove {

namespace detail {

template <class Result>
QCoro::Task<Result> poolResult(QFuture<std::optional<Result>> future, std::shared_ptr<std::exception_ptr> failure)
{
    std::optional<Result> result = co_await future;
    if (*failure)
        std::rethrow_exception(*failure);
    co_return std::move(*result);
}

QCoro::Task<> poolDone(QFuture<void> future, std::shared_ptr<std::exception_ptr> failure);

} // namespace detail

// Runs blocking work on the thread pool and awaits it. An exception of the work reaches the caller
// unchanged (QtConcurrent alone would wrap it in QUnhandledException). The work is copied.
//
// GCC 12 destroys some temporaries of a co_await expression twice: pass a named lambda, not one
// written in the co_await expression itself.
template <class Work> auto onPool(const Work& work) -> QCoro::Task<std::invoke_result_t<const Work&>>
{
    using Result = std::invoke_result_t<const Work&>;
    auto failure = std::make_shared<std::exception_ptr>();
    if constexpr (std::is_void_v<Result>) {
        QFuture<void> future = QtConcurrent::run([work, failure]() mutable {
            try {
                work();
            } catch (...) {
                *failure = std::current_exception();
            }
        });
        return detail::poolDone(std::move(future), std::move(failure));
    } else {
        QFuture<std::optional<Result>> future
            = QtConcurrent::run([work, failure]() mutable -> std::optional<Result> {
                  try {
                      return work();
                  } catch (...) {
                      *failure = std::current_exception();
                      return std::nullopt;
                  }
              });
        return detail::poolResult<Result>(std::move(future), std::move(failure));
    }
}

} // namespace kestrove
