#include "continuous_sleep.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <coroutine>
#include <ctime>
#include <memory>

#include <sys/timerfd.h>
#include <unistd.h>

namespace kestrove {
namespace {

// Resumes its waiter once: when the boot-time timer fires, or when `lifetime` is destroyed.
class Wait {
public:
    Wait(std::chrono::milliseconds duration, QObject* lifetime) : duration_(duration), lifetime_(lifetime) { }

    bool await_ready() const noexcept { return !lifetime_ || duration_.count() <= 0; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        // The notifier lives on `watch`, which goes when the wait ends.
        auto* watch = new QObject;
        const int timer = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        auto done = std::make_shared<bool>(false);
        const auto finish = [watch, waiter, done, timer] {
            if (*done)
                return;
            *done = true;
            // Heard no more, the timer can be closed at once.
            for (QSocketNotifier* notifier : watch->findChildren<QSocketNotifier*>())
                notifier->setEnabled(false);
            if (timer >= 0)
                ::close(timer);
            watch->deleteLater();
            waiter.resume();
        };
        QObject::connect(lifetime_, &QObject::destroyed, watch, finish);
        if (timer < 0) {
            // No such clock: a wait on the ordinary one.
            auto* fallback = new QTimer(watch);
            fallback->setSingleShot(true);
            QObject::connect(fallback, &QTimer::timeout, watch, finish);
            fallback->start(duration_);
            return;
        }
        itimerspec when {};
        when.it_value.tv_sec = time_t(duration_.count() / 1000);
        when.it_value.tv_nsec = long(duration_.count() % 1000) * 1000000;
        timerfd_settime(timer, 0, &when, nullptr);
        auto* notifier = new QSocketNotifier(qintptr(timer), QSocketNotifier::Read, watch);
        QObject::connect(notifier, &QSocketNotifier::activated, watch, finish);
    }
    void await_resume() const noexcept { }

private:
    std::chrono::milliseconds duration_;
    QObject* lifetime_;
};

} // namespace

QCoro::Task<> continuousSleep(std::chrono::milliseconds duration, QObject* lifetime)
{
    const QPointer<QObject> guard(lifetime);
    if (!guard)
        co_return;
    Wait wait(duration, guard.data());
    co_await wait;
}

} // namespace kestrove
