// Kestrove: one window per user, over the session controller.

#include "app_modules.h"
#include "data_folder_lock.h"
#include "kestrove_app.h"
#include "single_instance.h"

#include "support/service_addresses.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

#include <cstdio>

namespace {

void say(const QString& text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

#ifdef KESTROVE_SERVICE_OVERRIDES
// A build made for tests reads its outside addresses from the services file that
// KESTROVE_SERVICES names; without the variable it keeps the build's own.
bool useServiceOverrides()
{
    const QString file = qEnvironmentVariable("KESTROVE_SERVICES");
    if (file.isEmpty())
        return true;
    QString problem;
    const std::optional<kestrove::ServiceAddresses> addresses = kestrove::ServiceAddresses::read(file, &problem);
    if (!addresses) {
        say(problem);
        return false;
    }
    kestrove::ServiceAddresses::setCurrent(*addresses);
    return true;
}
#endif

QCoro::Task<> open(kestrove::KestroveApp& kestrove, QQmlApplicationEngine& engine, QStringList arguments)
{
    co_await kestrove.prepare();
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Kestrove/Shell/Main.qml")));
    if (engine.rootObjects().isEmpty()) {
        QCoreApplication::exit(1);
        co_return;
    }
    kestrove.take(arguments);
}

} // namespace

int main(int argc, char** argv)
{
    kestrove::linkApplicationModules();
    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Kestrove"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.kestrove.Kestrove"));
    // The application quits through its delegate, never by losing its last window.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = application.arguments().mid(1);

#ifdef KESTROVE_SERVICE_OVERRIDES
    if (!useServiceOverrides())
        return 1;
#endif

    kestrove::SingleInstance instance;
    switch (instance.claim(arguments)) {
    case kestrove::SingleInstance::Outcome::handedOff:
        return 0;
    case kestrove::SingleInstance::Outcome::failed:
        say(instance.problem());
        return 1;
    case kestrove::SingleInstance::Outcome::first:
        break;
    }
    // Checked before anything reads or writes the data folder.
    kestrove::DataFolderLock folder;
    if (!folder.take()) {
        say(folder.problem());
        return 1;
    }

    kestrove::KestroveApp kestrove({});
    QObject::connect(&instance, &kestrove::SingleInstance::received, &kestrove,
        &kestrove::KestroveApp::takeFromLaterStart);
    kestrove.delegate()->catchSignals();

    QQmlApplicationEngine engine;
    kestrove::importApplicationModules(engine);
    open(kestrove, engine, arguments);
    return application.exec();
}
