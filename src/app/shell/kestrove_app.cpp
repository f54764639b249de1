#include "kestrove_app.h"

#include "accounts/keychain.h"
#include "accounts/seat_session.h"
#include "accounts/secret_service_keychain.h"
#include "accounts/team.h"
#include "intelligence/local_runtime.h"
#include "style.h"

#include <QPointer>
#include <QQmlEngine>

namespace kestrove {

namespace {

KestroveApp* current = nullptr;

QCoro::Task<> started(std::function<void()> start)
{
    start();
    co_return;
}

} // namespace

KestroveApp::KestroveApp(Options options, QObject* parent) : QObject(parent), options_(std::move(options))
{
    delegate_ = new AppDelegate(options_.quit, this);
    quiet_ = new QuietUpdates(this);
    tasks_.setTable(options_.tasks ? *options_.tasks : defaultTasks());
    if (!options_.keychain)
        options_.keychain = std::make_shared<SecretServiceKeychainStore>();
    current = this;
}

KestroveApp::~KestroveApp()
{
    if (current == this)
        current = nullptr;
}

KestroveApp* KestroveApp::instance()
{
    return current;
}

KestroveApp* KestroveApp::create(QQmlEngine*, QJSEngine*)
{
    // The program owns it; the engine must never delete it.
    if (current)
        QJSEngine::setObjectOwnership(current, QJSEngine::CppOwnership);
    return current;
}

QList<StartupTasks::Entry> KestroveApp::defaultTasks()
{
    return {
        { QStringLiteral("load the workspace's people and rights"), [] { return Team::shared().load(); } },
        { QStringLiteral("start the local engine"), [] { return started([] { LocalRuntime::shared().start(); }); } },
    };
}

QCoro::Task<> KestroveApp::prepare()
{
    QPointer<KestroveApp> self(this);
    co_await Keychain::open(options_.keychain);
    if (!self)
        co_return;
    Style::shared()->reload();
    seatSession().start(); // settles at once from what is stored, then asks the backend
}

SeatSession& KestroveApp::seatSession() const
{
    return options_.seatSession ? *options_.seatSession : SeatSession::shared();
}

QObject* KestroveApp::seatSessionObject() const
{
    return &seatSession();
}

bool KestroveApp::isSignInCallback(const QUrl& address)
{
    return address.scheme() == QLatin1String("kestrove") && address.host() == QLatin1String("auth");
}

void KestroveApp::take(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        const QUrl address(argument, QUrl::StrictMode);
        if (address.isValid() && isSignInCallback(address))
            seatSession().finishGoogle(address);
    }
}

void KestroveApp::takeFromLaterStart(const QStringList& arguments)
{
    Q_EMIT raiseRequested();
    take(arguments);
}

void KestroveApp::windowShown()
{
    tasks_.start();
}

} // namespace kestrove
