#include "application.h"

#include "app_modules.h"
#include "data_folder_lock.h"
#include "kestrove_app.h"
#include "single_instance.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

namespace kestrove {

namespace {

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
    kestrove.take(arguments);
}

} // namespace

int runApplication(QGuiApplication& application, ApplicationHooks hooks)
{
    QGuiApplication::setApplicationName(QStringLiteral("Kestrove"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.kestrove.Kestrove"));
    // The application quits through its delegate, never by losing its last window.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = application.arguments().mid(1);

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
    // Checked before anything reads or writes the data folder.
    DataFolderLock folder;
    if (!folder.take()) {
        say(folder.problem());
        return 1;
    }

    KestroveApp kestrove({});
    QObject::connect(&instance, &SingleInstance::received, &kestrove, &KestroveApp::takeFromLaterStart);
    kestrove.delegate()->catchSignals();

    QQmlApplicationEngine engine;
    importApplicationModules(engine);
    open(kestrove, engine, arguments, std::move(hooks));
    return application.exec();
}

} // namespace kestrove
