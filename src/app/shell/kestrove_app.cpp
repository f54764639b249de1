#include "kestrove_app.h"

#include "session_view_model.h"

#include "accounts/keychain.h"
#include "accounts/seat_session.h"
#include "accounts/secret_service_keychain.h"
#include "accounts/team.h"
#include "google_sign_in.h"
#include "intelligence/local_runtime.h"
#include "style.h"
#include "window_sizer.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>

#include <utility>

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
    if (!options_.quit.stopWork) {
        // Nothing is left transcribing or writing up when the window has gone: the visit in hand
        // goes back to the queue as it stood and is processed at the next start.
        options_.quit.stopWork = [this]() -> QCoro::Task<> {
            QPointer<SessionViewModel> controller = session_;
            if (controller)
                co_await controller->stopWork();
        };
    }
    if (!options_.quit.commitSheets) {
        // As a dismissal would: the outcome, promise and lines the rep chose go on their visit.
        options_.quit.commitSheets = [this]() -> QCoro::Task<> {
            if (session_)
                session_->confirmEverySheet();
            co_return;
        };
    }
    if (!options_.quit.finishCustomers) {
        // The customers at the desk are finished as the desk finishes one (stints joined, visit
        // queued) and file at the next start. A kill, or the quit's deadline, leaves them in the
        // desk record, and the next start queues them.
        options_.quit.finishCustomers = [this]() -> QCoro::Task<> {
            QPointer<SessionViewModel> controller = session_;
            if (controller)
                co_await controller->finishAll();
        };
    }
    if (!options_.quit.closeUpdates)
        options_.quit.closeUpdates = [this] { return updates_->close(); };
    delegate_ = new AppDelegate(options_.quit, this);
    // What was typed for the customers at the desk goes on disk as the quit begins: a kill before
    // its customers' step still leaves it for the next start.
    connect(delegate_, &AppDelegate::quittingChanged, this, [this] {
        if (session_ && delegate_->quitting())
            session_->keepWhatIsTyped();
    });
    quiet_ = new QuietUpdates(this);
    // The box exists before the facility that tells it; the facility looks from the start, before
    // any window.
    quietDelegate_ = new QuietUpdatesBox(this);
    updates_ = UpdateFacility::make(*quietDelegate_, options_.updates, this);
    updates_->start();
    tasks_.setTable(options_.tasks ? *options_.tasks : defaultTasks());
    if (!options_.keychain)
        options_.keychain = std::make_shared<SecretServiceKeychainStore>();
    current = this;
}

KestroveApp::~KestroveApp()
{
    // The facility tells the box to the last.
    delete std::exchange(updates_, nullptr);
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

SessionViewModel* KestroveApp::session()
{
    if (!session_) {
        session_ = options_.makeController ? options_.makeController(this) : new SessionViewModel({}, this);
        // The controller's appearance and accent settings are what the theme draws.
        Style* style = Style::shared();
        connect(session_->settings(), &SettingsState::appearanceChanged, style, &Style::reload);
        connect(session_->settings(), &SettingsState::accentChanged, style, &Style::reload);
        style->reload();
    }
    return session_;
}

bool KestroveApp::abandonWork()
{
    return session_ && session_->abandonWork();
}

QList<StartupTasks::Entry> KestroveApp::defaultTasks()
{
    return {
        { QStringLiteral("load the workspace's people and rights"), [] { return Team::shared().load(); } },
        { QStringLiteral("start the local engine"), [] { return started([] { LocalRuntime::shared().start(); }); } },
        { QStringLiteral("keep the CRM token fresh"), [this] { return session()->keepCRMFresh(); } },
        { QStringLiteral("check readiness"), [this] { return session()->checkReadiness(); } },
        { QStringLiteral("load the CRM sales people"), [this] { return session()->loadTeam(); } },
        { QStringLiteral("keep watching value-added products"), [this] { return session()->keepWatchingVAS(); } },
        { QStringLiteral("warm the floor list"), [this] { return session()->warmTheFloor(); } },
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
        // Anyone can start Kestrove with a link: an oversized one is not even read.
        if (argument.size() > maximumCallback)
            continue;
        const QUrl address(argument, QUrl::StrictMode);
        if (!address.isValid() || !isSignInCallback(address))
            continue;
        // The sign-in card waiting for the browser takes it; else the seat session, which
        // ignores it unless a sign-in is pending.
        if (!GoogleSignIn::deliver(address))
            seatSession().finishGoogle(address);
    }
}

void KestroveApp::takeFromLaterStart(const QStringList& arguments)
{
    raise();
    Q_EMIT raiseRequested();
    take(arguments);
}

void KestroveApp::follow(QQuickWindow* window)
{
    if (window_ == window)
        return;
    if (window_)
        disconnect(window_, nullptr, this, nullptr);
    window_ = window;
    shownStates_ = window->windowStates() & ~Qt::WindowStates(Qt::WindowMinimized);
    connect(window, &QWindow::windowStateChanged, this, [this] {
        if (window_ && !window_->windowStates().testFlag(Qt::WindowMinimized))
            shownStates_ = window_->windowStates();
    });
}

void KestroveApp::raise()
{
    if (!window_)
        return;
    const Qt::WindowStates states = WindowSizer::raised(window_->windowStates(), window_->isVisible(), shownStates_);
    if (states != window_->windowStates())
        window_->setWindowStates(states);
    window_->setVisible(true);
    window_->raise();
    window_->requestActivate();
}

void KestroveApp::windowShown()
{
    quietDelegate_->setListener(quiet_);
    tasks_.start();
}

void KestroveApp::windowShown(QQuickWindow* window)
{
    if (window)
        follow(window);
    if (framed_ || !window) {
        windowShown();
        return;
    }
    // Drawn on the render thread; taken up on this one.
    connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            if (framed_)
                return;
            framed_ = true;
            windowShown();
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void KestroveApp::checkForUpdates()
{
    updates_->checkForUpdates();
}

} // namespace kestrove
