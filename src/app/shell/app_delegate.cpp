#include "app_delegate.h"

#include "accounts/keychain.h"
#include "intelligence/local_runtime.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>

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
    steps.hideWindows = [] {
        // The sheets and the settings are windows of their own; none may stay behind.
        for (QWindow* window : QGuiApplication::topLevelWindows())
            window->hide();
    };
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
    leaveBy_ = QDeadlineTimer(steps_.deadline);
    QTimer::singleShot(steps_.deadline, this, &AppDelegate::deadlinePassed);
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
    if (!self || left_)
        co_return;
    // Nothing more is asked of the rep: a window kept until the end only looks stuck.
    if (steps_.hideWindows)
        steps_.hideWindows();
    // Cut short by the deadline (or skipped by a kill, a crash), the customers at the desk stay in
    // the desk record with what the rep typed for them, and the next start queues their visits.
    co_await run(steps_.finishCustomers);
    if (!self || left_)
        co_return;
    co_await run(steps_.stopEngine);
    if (!self || left_)
        co_return;
    co_await run(steps_.closeUpdates);
    if (!self || left_)
        co_return;
    co_await run(steps_.flushKeychain);
    if (!self || left_)
        co_return;
    co_await workStopped;
    if (self)
        leave();
}

void AppDelegate::deadlinePassed()
{
    if (left_)
        return;
    cutShort_ = true;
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
