#include "application.h"

#include "app_modules.h"
#include "data_folder_lock.h"
#include "single_instance.h"
#include "start_notice.h"

#include "support/background.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace kestrove {

namespace {

// How long past the quit's deadline the process may take to end by itself (the window taken down,
// the work in hand given back); then it is ended as a kill would end it.
constexpr std::chrono::seconds lastMoments { 3 };
// How long the quit's bound waits to see its line said before it ends the process anyway.
constexpr std::chrono::milliseconds sayingMoment { 250 };
// How much longer than a quit may take a start waits for a holder of the data folder.
constexpr std::chrono::seconds leavingGrace { 5 };

void say(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

// Ends the process once the quit's bound has passed, whatever the main thread is doing: the quit's
// deadline is a timer of the main thread, which a busy or stuck main thread keeps late. Every
// stored file is written whole and atomically, so what this ends loses nothing a kill would not;
// the next start makes it good.
class QuitBound {
public:
    QuitBound() = default;
    QuitBound(const QuitBound&) = delete;
    QuitBound& operator=(const QuitBound&) = delete;
    ~QuitBound()
    {
        {
            const std::lock_guard lock(mutex_);
            over_ = true;
        }
        changed_.notify_all();
        if (watch_.joinable())
            watch_.join();
    }

    void arm(std::chrono::milliseconds within)
    {
        if (watch_.joinable())
            return;
        const auto bound = std::chrono::steady_clock::now() + within;
        watch_ = std::thread([this, bound] {
            std::unique_lock lock(mutex_);
            if (changed_.wait_until(lock, bound, [this] { return over_; }))
                return;
            sayBriefly(
                QStringLiteral("Kestrove's quit ran past its deadline; what it left is picked up at the next start."));
            std::_Exit(0);
        });
    }

private:
    // Says the line from a thread of its own, waited for only a moment: a stderr that is a full pipe
    // nobody reads holds a write (and the stdio lock of a thread caught in one) for good, and with
    // it the end.
    static void sayBriefly(const QString& text)
    {
        auto said = std::make_shared<std::promise<void>>();
        std::future<void> done = said->get_future();
        std::thread([line = text.toLocal8Bit() + '\n', said] {
            // Past the stdio streams, whose lock a thread stuck writing to stderr holds.
            [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.constData(), size_t(line.size()));
            std::fflush(nullptr);
            said->set_value();
        }).detach();
        done.wait_for(sayingMoment);
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool over_ = false;
    std::thread watch_;
};

QCoro::Task<> open(KestroveApp& kestrove, QQmlApplicationEngine& engine, QStringList arguments, ApplicationHooks hooks)
{
    co_await kestrove.prepare();
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Kestrove/Shell/Main.qml")));
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window) {
        QCoreApplication::exit(1);
        co_return;
    }
    if (hooks.windowMade)
        hooks.windowMade(*window);
    if (hooks.taking)
        hooks.taking(arguments);
    kestrove.take(arguments);
}

} // namespace

int runApplication(QGuiApplication& application, ApplicationHooks hooks)
{
    QGuiApplication::setApplicationName(QStringLiteral("Kestrove"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.kestrove.Kestrove"));
    // The application quits through its delegate, never by losing its last window.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QStringList arguments = application.arguments().mid(1);
    // Outlives everything below, so that it bounds the quit to the last.
    QuitBound quitBound;

    // What the start waits for, or why it gave up: stderr alone is not seen from the desktop's menu.
    StartNotice notice;
    notice.shown = hooks.noticeShown;
    SingleInstance instance;
    const auto giveUp = [&notice, &instance](const QString& problem) {
        say(problem);
        // A later start meanwhile must not hand its arguments to one that is leaving.
        instance.stopListening();
        notice.gaveUp(problem);
        return 1;
    };
    QObject::connect(&instance, &SingleInstance::waiting, [&notice](const QString& what) { notice.waiting(what); });
    switch (instance.claim(arguments)) {
    case SingleInstance::Outcome::handedOff:
        return 0;
    case SingleInstance::Outcome::failed:
        return giveUp(instance.problem());
    case SingleInstance::Outcome::first:
        break;
    }
    KestroveApp::Options options;
    if (hooks.options)
        hooks.options(options);
    // Checked before anything reads or writes the data folder. An instance that is quitting no
    // longer takes hand-overs, but holds the folder until it is gone, by its quit's bound: this
    // start waits for that, and meanwhile is the instance that later starts hand their arguments
    // to. A holder still there after the wait is another instance: the folder is never shared.
    QStringList handedOver;
    const QMetaObject::Connection waiting = QObject::connect(
        &instance, &SingleInstance::received, [&handedOver](const QStringList& more) { handedOver << more; });
    DataFolderLock folder;
    if (!folder.take() && folder.problem() == DataFolderLock::alreadyOpenText)
        notice.waiting(QStringLiteral("Kestrove is still open. Waiting for it to close…"));
    if (!folder.takeOnceLeft(options.quit.deadline + lastMoments + leavingGrace))
        return giveUp(folder.problem());
    notice.close();
    QObject::disconnect(waiting);
    arguments << handedOver;

    KestroveApp kestrove(options);
    QObject::connect(&instance, &SingleInstance::received, &kestrove, &KestroveApp::takeFromLaterStart);
    // From the quit on, a start becomes the instance itself and waits for this process to be gone.
    QObject::connect(kestrove.delegate(), &AppDelegate::quittingChanged, &instance, [&instance, &kestrove, &quitBound] {
        instance.stopListening();
        const qint64 deadline = std::max<qint64>(kestrove.delegate()->leaveBy().remainingTime(), 0);
        quitBound.arm(std::chrono::milliseconds(deadline) + lastMoments);
    });
    kestrove.delegate()->catchSignals();

    int code = 0;
    {
        QQmlApplicationEngine engine;
        importApplicationModules(engine);
        open(kestrove, engine, arguments, std::move(hooks));
        code = application.exec();
    }
    // Filing the quit did not see end (an upload or a token borrow still awaited, work on the pool)
    // gives its visit back now: nothing resumes it, and the process ends holding the folder. So
    // does a step of the quit its deadline cut short (the desk's customers half queued): what it
    // had in hand stays as a kill would leave it, for the next start.
    const bool abandoned = kestrove.abandonWork() || kestrove.delegate()->cutShort();
    // Work still on the background pool may yet write to the data folder: the folder, the visit
    // queue's lock and the socket stay held until it has ended. Work that outlives the quit's
    // deadline ends with the process, holding them; the next start takes over locks whose process
    // has gone.
    QDeadlineTimer leaveBy = kestrove.delegate()->leaveBy();
    if (leaveBy.isForever())
        leaveBy = QDeadlineTimer(options.quit.deadline);
    if (!backgroundPool().waitForDone(int(std::max<qint64>(leaveBy.remainingTime(), 0)))) {
        say(QStringLiteral("Kestrove left work unfinished at quit; it is picked up at the next start."));
        std::fflush(nullptr);
        std::_Exit(code);
    }
    if (abandoned) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

} // namespace kestrove
