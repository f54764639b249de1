// kestrove-stage <folder> [--data <data folder>] [--sign-in <e-mail>]
//
// Starts the fakes of everything Kestrove talks to, with the demo dealership, and writes their
// addresses to <folder>/services.json. With --data the speech model goes into that data folder;
// with --sign-in the seat key of that workspace seat is put into the desktop's keychain, so that
// Kestrove starts signed in. Prints the variables Kestrove needs, then "ready", and serves until
// it is stopped (SIGTERM or SIGINT).

#include "stage.h"

#include "accounts/keychain.h"
#include "accounts/secret_service_keychain.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <QCoro/QCoroTask>

#include <csignal>
#include <cstdio>
#include <exception>

#include <sys/socket.h>
#include <unistd.h>

namespace {

int stopPipe[2] = { -1, -1 };

void onStop(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
}

QCoro::Task<> signIn(QString key)
{
    kestrove::SecretServiceKeychainStore store;
    if (!co_await store.write(kestrove::Keychain::seatKey, key)) {
        std::fprintf(stderr, "kestrove-stage: the keychain refused the seat key\n");
        QCoreApplication::exit(1);
        co_return;
    }
    std::printf("ready\n");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("where the services file goes"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("the application's data folder"),
        QStringLiteral("folder"));
    const QCommandLineOption seat(QStringLiteral("sign-in"), QStringLiteral("the seat to sign in as"),
        QStringLiteral("e-mail"));
    parser.addOptions({ data, seat });
    parser.addHelpOption();
    parser.process(application);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, stopPipe) != 0)
        return 1;
    QSocketNotifier stopper(stopPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopper, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
    std::signal(SIGTERM, onStop);
    std::signal(SIGINT, onStop);

    try {
        kestrove::stage::Stage stage({ parser.positionalArguments().first(), parser.value(data) });
        for (const QString& variable : stage.environment())
            std::printf("%s\n", qPrintable(variable));
        std::fflush(stdout);
        if (parser.isSet(seat)) {
            const QString key = stage.seatKey(parser.value(seat));
            if (key.isEmpty()) {
                std::fprintf(stderr, "kestrove-stage: no seat for %s\n", qPrintable(parser.value(seat)));
                return 2;
            }
            signIn(key);
        } else {
            std::printf("ready\n");
            std::fflush(stdout);
        }
        return application.exec();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestrove-stage: %s\n", error.what());
        return 1;
    }
}
