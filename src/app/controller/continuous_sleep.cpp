#include "continuous_sleep.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <ctime>
#include <memory>

namespace kestrove {
namespace {

// Resumes its waiter once: when the time is up, or when `lifetime` is destroyed.
class Nap {
public:
    Nap(std::chrono::milliseconds duration, QObject* lifetime) : duration_(duration), lifetime_(lifetime) { }

    bool await_ready() const noexcept { return !lifetime_ || duration_.count() <= 0; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        auto done = std::make_shared<bool>(false);
        const auto finish = [timer, waiter, done] {
            if (*done)
                return;
            *done = true;
            timer->stop();
            timer->deleteLater();
            waiter.resume();
        };
        QObject::connect(timer, &QTimer::timeout, timer, finish);
        QObject::connect(lifetime_, &QObject::destroyed, timer, finish);
        timer->start(duration_);
    }
    void await_resume() const noexcept { }

private:
    std::chrono::milliseconds duration_;
    QObject* lifetime_;
};

} // namespace

qint64 bootMilliseconds()
{
    timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

QCoro::Task<> continuousSleep(
    std::chrono::milliseconds duration, QObject* lifetime, std::function<qint64()> clock, std::chrono::milliseconds nap)
{
    const QPointer<QObject> guard(lifetime);
    const qint64 deadline = clock() + duration.count();
    while (guard) {
        const qint64 left = deadline - clock();
        if (left <= 0)
            co_return;
        Nap pause(std::min(std::chrono::milliseconds(left), nap), guard.data());
        co_await pause;
    }
}

} // namespace kestrove
