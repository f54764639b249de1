#include "application.h"

#include "app_modules.h"
#include "data_folder_lock.h"
#include "single_instance.h"

#include "support/background.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace kestrove {

namespace {

// How much longer than the quit's deadline a start waits for a holder of the data folder: a
// quitting one is gone by its deadline, and this covers its last moments.
constexpr std::chrono::seconds leavingGrace { 5 };

void say(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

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

    SingleInstance instance;
    switch (instance.claim(arguments)) {
    case SingleInstance::Outcome::handedOff:
        return 0;
    case SingleInstance::Outcome::failed:
        say(instance.problem());
        return 1;
    case SingleInstance::Outcome::first:
        break;
    }
    KestroveApp::Options options;
    if (hooks.options)
        hooks.options(options);
    // Checked before anything reads or writes the data folder. An instance that is quitting no
    // longer takes hand-overs, but holds the folder until it is gone, by its quit's deadline: this
    // start waits for that, and meanwhile is the instance that later starts hand their arguments
    // to. A holder still there after the wait is another instance: the folder is never shared.
    QStringList handedOver;
    const QMetaObject::Connection waiting = QObject::connect(
        &instance, &SingleInstance::received, [&handedOver](const QStringList& more) { handedOver << more; });
    DataFolderLock folder;
    if (!folder.takeOnceLeft(options.quit.deadline + leavingGrace)) {
        say(folder.problem());
        return 1;
    }
    QObject::disconnect(waiting);
    arguments << handedOver;

    KestroveApp kestrove(options);
    QObject::connect(&instance, &SingleInstance::received, &kestrove, &KestroveApp::takeFromLaterStart);
    // From the quit on, a start becomes the instance itself and waits for this process to be gone.
    QObject::connect(kestrove.delegate(), &AppDelegate::quittingChanged, &instance, [&instance] {
        instance.stopListening();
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
