#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <utility>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace kestrove::test {

// The temporary data root of the running test; a fresh, empty folder for every test.
QString dataRoot();

// A path inside the test's data root.
QString inRoot(const QString& name);

// A moment on a dealership's clock (Brisbane) and in UTC.
QDateTime brisbane(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0);
QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int ms = 0);

// A JSON object from a literal, e.g. props(R"({"vas_price": "$1,299"})"); aborts the test on bad JSON.
QJsonObject props(const char* json);

// Reads a whole file as bytes (empty when missing).
QByteArray readFile(const QString& path);

namespace detail {
template <class T> QCoro::Task<std::optional<T>> caught(QCoro::Task<T> task, std::exception_ptr* failure)
{
    try {
        co_return co_await task;
    } catch (...) {
        *failure = std::current_exception();
    }
    co_return std::nullopt;
}
QCoro::Task<bool> caught(QCoro::Task<> task, std::exception_ptr* failure);
} // namespace detail

// Runs a coroutine to its end in a nested event loop and gives its result or rethrows its error.
// Use it instead of QCoro::waitFor, which (in QCoro 0.8) never returns when the task throws.
template <class T> T await(QCoro::Task<T>&& task)
{
    std::exception_ptr failure;
    auto result = QCoro::waitFor(detail::caught(std::move(task), &failure));
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// Runs `work` on a thread of its own while this thread's event loop keeps turning, and returns
// once it is done. A coroutine awaited there with test::await() runs on that thread.
void runOnThread(const std::function<void()>& work);

// Holds a fake's answers (on the fake's own thread) until open() is called. A test that fails
// before opening it lets the answers go after a minute, so the fake can still stop.
class AnswerGate {
public:
    void wait()
    {
        std::unique_lock<std::mutex> held(lock_);
        opened_.wait_for(held, std::chrono::minutes(1), [this] { return open_; });
    }
    void open()
    {
        {
            std::lock_guard<std::mutex> held(lock_);
            open_ = true;
        }
        opened_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable opened_;
    bool open_ = false;
};

} // namespace kestrove::test
