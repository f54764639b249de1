#include "app_delegate.h"

#include "accounts/keychain.h"
#include "intelligence/local_runtime.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <exception>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kestrove {

namespace {

int signalPipe[2] = { -1, -1 };

void onSignal(int)
{
    const char byte = 1;
    // Nothing else is safe in a handler; a full pipe already holds a request.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

// A failing step must not keep the application open.
QCoro::Task<> run(AppDelegate::Step step)
{
    if (!step)
        co_return;
    try {
        co_await step();
    } catch (const std::exception&) {
    }
}

} // namespace

AppDelegate::Steps AppDelegate::Steps::defaults()
{
    Steps steps;
    steps.stopEngine = [] { return LocalRuntime::shared().stop(); };
    steps.flushKeychain = [] { return Keychain::flushed(); };
    steps.leave = [] { QCoreApplication::exit(0); };
    return steps;
}

AppDelegate::AppDelegate(Steps steps, QObject* parent) : QObject(parent), steps_(std::move(steps)) { }

AppDelegate::~AppDelegate() = default;

void AppDelegate::quit()
{
    if (quitting_)
        return;
    quitting_ = true;
    Q_EMIT quittingChanged();
    sequence();
}

QCoro::Task<> AppDelegate::sequence()
{
    QPointer<AppDelegate> self(this);
    // Started now and left running: a sheet committed or a customer queued below must not start
    // a transcription that would outlive the window.
    QCoro::Task<> workStopped = run(steps_.stopWork);
    // What the rep chose on an open sheet goes on its visit before anything else can end.
    co_await run(steps_.commitSheets);
    if (!self)
        co_return;
    // Without this step (a kill, a crash) the customers at the desk stay in the desk record, and
    // the next start queues their visits, without what the rep typed for them.
    co_await run(steps_.finishCustomers);
    if (!self)
        co_return;
    leaveBy_ = QDeadlineTimer(steps_.deadline);
    QTimer::singleShot(steps_.deadline, this, &AppDelegate::leave);
    bounded(std::move(workStopped));
}

QCoro::Task<> AppDelegate::bounded(QCoro::Task<> workStopped)
{
    QPointer<AppDelegate> self(this);
    co_await run(steps_.stopEngine);
    if (!self)
        co_return;
    co_await run(steps_.closeUpdates);
    if (!self)
        co_return;
    co_await run(steps_.flushKeychain);
    if (!self)
        co_return;
    co_await workStopped;
    if (self)
        leave();
}

void AppDelegate::leave()
{
    if (left_)
        return;
    left_ = true;
    if (steps_.leave)
        steps_.leave();
}

bool AppDelegate::catchSignals()
{
    if (signals_)
        return true;
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return false;
    signals_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(signals_, &QSocketNotifier::activated, this, [this] {
        char bytes[64];
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        quit();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : { SIGTERM, SIGINT, SIGHUP }) {
        if (::sigaction(number, &action, nullptr) != 0)
            return false;
    }
    return true;
}

} // namespace kestrove
