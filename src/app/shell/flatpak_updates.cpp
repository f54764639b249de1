/*
 * Installs updates through the Flatpak portal, driven by asynchronous replies and signals. start()
 * or the rep's check makes the update monitor, a find or that check runs install(), and finish()
 * sends the outcome to the dialog or to the quiet card. Flags carry the state between replies:
 * they allow one monitor request and one install at a time, and remember a check or a find that
 * has to wait. After close() neither start() nor a check begins anything new.
 */
#include "flatpak_updates.h"

#include "quiet_updates.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <memory>
#include <utility>

namespace kestrove {

namespace {

// The numbers are the portal's own, matched against the `status` field of a Progress signal, so
// they cannot be renumbered.
enum Status : uint { running = 0, empty = 1, done = 2, failed = 3 };

QString text(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

FlatpakUpdates::FlatpakUpdates(QuietUpdatesBox& box, QDBusConnection bus, QObject* parent)
    : UpdateFacility(box, parent), bus_(std::move(bus))
{
    // Closing the dialog leaves the install running, unseen: its outcome then goes to the card.
    connect(check_, &UpdateCheck::dismissed, this, [this] { followed_ = false; });
}

FlatpakUpdates::~FlatpakUpdates()
{
    listen({});
}

// Does nothing once a monitor exists, is being made or was closed, so calling it again is
// harmless. Without gentle reminders no monitor is made here, and the rep's check makes one when
// it needs it.
void FlatpakUpdates::start()
{
    if (box_.supportsGentleReminders() && monitor_.isEmpty() && !creating_ && !closed_)
        createMonitor();
}

void FlatpakUpdates::createMonitor()
{
    // Stays set until the reply is read, which keeps start() and a check from asking for a second
    // monitor meanwhile.
    creating_ = true;
    // The portal names the monitor after the caller and a token of the caller's choosing, so its
    // signals are heard from the start, before the reply arrives.
    const QString token = QStringLiteral("kestrove%1").arg(++tokens_);
    // The bus name loses its leading colon and its dots become underscores: ":1.42" gives "1_42",
    // so the first monitor is expected at ".../update_monitor/1_42/kestrove1".
    const QString sender = bus_.baseService().mid(1).replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString expected = QStringLiteral("/org/freedesktop/portal/Flatpak/update_monitor/%1/%2").arg(sender, token);
    listen(expected);

    QDBusMessage call = QDBusMessage::createMethodCall(
        text(service), text(path), text(interface), QStringLiteral("CreateUpdateMonitor"));
    call << QVariantMap { { QStringLiteral("handle_token"), token } };
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, expected](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *finished;
        creating_ = false;
        // A failure is told only to a check that waits for the monitor. With creating_ cleared and
        // monitor_ still empty, a later start() or check tries again.
        if (reply.isError()) {
            createProblem_ = reply.error().message();
            listen({});
            if (std::exchange(checkWaits_, false))
                finish(Outcome::failed, createProblem_);
            return;
        }
        const QString made = reply.value().path();
        // close() had no path to close while this reply was pending, so closing the monitor falls
        // to the reply.
        if (closed_) {
            // Quit came first: the monitor goes at once.
            listen({});
            bus_.asyncCall(
                QDBusMessage::createMethodCall(text(service), made, text(monitorInterface), QStringLiteral("Close")));
            return;
        }
        monitor_ = made;
        createProblem_.clear();
        // The portal's answer decides: if it made the monitor elsewhere, listening moves to that
        // path.
        if (made != expected)
            listen(made);
        if (std::exchange(checkWaits_, false))
            install();
    });
}

void FlatpakUpdates::listen(const QString& monitorPath)
{
    // Connecting the same path again would run each slot twice for one signal.
    if (monitorPath == listening_)
        return;
    const auto hear = [this](const QString& at, bool on) {
        for (const auto& [name, slot] : { std::pair { "UpdateAvailable", SLOT(updateAvailable(QVariantMap)) },
                 std::pair { "Progress", SLOT(progress(QVariantMap)) } }) {
            if (on)
                bus_.connect(text(service), at, text(monitorInterface), text(name), this, slot);
            else
                bus_.disconnect(text(service), at, text(monitorInterface), text(name), this, slot);
        }
    };
    // The old path is let go before the new one is taken, so one monitor at most is heard.
    if (!listening_.isEmpty())
        hear(listening_, false);
    listening_ = monitorPath;
    if (!listening_.isEmpty())
        hear(listening_, true);
}

void FlatpakUpdates::checkForUpdates()
{
    box_.receivedAttention();
    // Set before any install starts, so that its first progress already reaches the dialog;
    // finish() takes the flag back.
    followed_ = true;
    if (installing_) {
        // One install at a time: the dialog joins the one running.
        if (lastPercent_ < 0)
            check_->show(UpdateCheck::Step::checking);
        else
            check_->show(UpdateCheck::Step::installing, lastPercent_);
        return;
    }
    check_->show(UpdateCheck::Step::checking);
    if (closed_)
        return;
    if (monitor_.isEmpty()) {
        // The reply to CreateUpdateMonitor picks this up and installs, or reports the failure.
        checkWaits_ = true;
        if (!creating_)
            createMonitor();
        return;
    }
    install();
}

// Needs a monitor path in monitor_ and no install running; the callers see to both.
void FlatpakUpdates::install()
{
    // Set before the call goes out, because progress() drops signals while it is false and they
    // may come ahead of the reply.
    installing_ = true;
    // Below zero means no progress was heard yet, and a check that joins then shows the checking
    // step rather than 0 percent.
    lastPercent_ = -1;
    // No parent window: the install asks nothing of the rep.
    QDBusMessage call
        = QDBusMessage::createMethodCall(text(service), monitor_, text(monitorInterface), QStringLiteral("Update"));
    call << QString() << QVariantMap();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    // A Progress signal may have ended the install before an error reply is read, so installing_
    // is tested to keep finish() from running twice for one install.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusPendingReply<> reply = *finished;
        // Otherwise the install runs on and Progress tells how it goes.
        if (reply.isError() && installing_) {
            installing_ = false;
            finish(Outcome::failed, reply.error().message());
        }
    });
}

// Compares three commits: the one running, the one deployed here and the one on the remote.
// Running A with B both local and remote only needs a restart, so the card is told; running A with
// A local and C remote installs C.
void FlatpakUpdates::updateAvailable(const QVariantMap& info)
{
    const QString running = info.value(QStringLiteral("running-commit")).toString();
    const QString local = info.value(QStringLiteral("local-commit")).toString();
    const QString remote = info.value(QStringLiteral("remote-commit")).toString();
    if (!local.isEmpty() && !running.isEmpty() && local != running)
        deployed_ = true;
    if (!remote.isEmpty() && remote == local) {
        // Already deployed (by an earlier install or the system's tools): nothing to fetch.
        if (deployed_ && !installing_)
            box_.willShowUpdate(false, text(version));
        return;
    }
    if (installing_) {
        // The running install may have begun before this commit appeared, so finish() runs
        // another. Several finds in the meantime still make only one more install.
        findWaits_ = true;
        return;
    }
    // A scheduled find is never shown in the dialog: it installs quietly and the card tells.
    install();
}

void FlatpakUpdates::progress(const QVariantMap& info)
{
    if (!installing_)
        return;
    // A missing status field reads as 0, which counts as running.
    switch (info.value(QStringLiteral("status")).toUInt()) {
    case running:
        lastPercent_ = percent(info);
        if (followed_)
            check_->show(UpdateCheck::Step::installing, lastPercent_);
        return;
    case empty:
        // Cleared before finish(), which may start the next install and set it again; clearing
        // afterwards would lose that one's progress.
        installing_ = false;
        finish(Outcome::nothingToDo);
        return;
    case done:
        installing_ = false;
        // Never cleared again in this process, since the running commit stays the old one until a
        // restart.
        deployed_ = true;
        finish(Outcome::done);
        return;
    case failed:
        installing_ = false;
        finish(Outcome::failed, info.value(QStringLiteral("error_message")).toString());
        return;
    default:
        return;
    }
}

// Taking followed_ back here also keeps an install started below for a waiting find out of the
// dialog.
void FlatpakUpdates::finish(Outcome outcome, const QString& problem)
{
    // The dialog shows the outcome of the install it follows; any other goes to the card.
    const bool followed = std::exchange(followed_, false);
    switch (outcome) {
    case Outcome::done:
        if (followed)
            check_->show(UpdateCheck::Step::installed);
        box_.willShowUpdate(followed, text(version));
        break;
    // Nothing to fetch does not mean up to date: if an update was deployed earlier, it still waits
    // for the next start, and that is what is told.
    case Outcome::nothingToDo:
        if (followed)
            check_->show(deployed_ ? UpdateCheck::Step::installed : UpdateCheck::Step::upToDate);
        else if (deployed_)
            box_.willShowUpdate(false, text(version));
        break;
    case Outcome::failed:
        if (followed)
            check_->show(UpdateCheck::Step::failed, 0, problem);
        // An update deployed earlier still runs from the next start.
        if (!deployed_)
            box_.sessionWillFinish();
        break;
    }
    if (std::exchange(findWaits_, false) && !closed_ && !monitor_.isEmpty())
        install();
}

QCoro::Task<> FlatpakUpdates::close()
{
    closed_ = true;
    checkWaits_ = false;
    findWaits_ = false;
    // Emptied before the wait below, so nothing that runs meanwhile can install through a monitor
    // that is closing.
    const QString made = std::exchange(monitor_, QString());
    listen({});
    if (made.isEmpty())
        co_return;
    // Ends the monitor's polling and any install still running.
    auto watcher = std::make_unique<QDBusPendingCallWatcher>(bus_.asyncCall(
        QDBusMessage::createMethodCall(text(service), made, text(monitorInterface), QStringLiteral("Close"))));
    // The watcher is a local of the coroutine and so lives until the portal's reply, or an error,
    // ends the wait.
    co_await qCoro(watcher.get(), &QDBusPendingCallWatcher::finished);
}

// Each operation takes an equal share. With 3 operations, the second (`op` 1, counted from zero)
// at 50 gives (100 + 50) / 3 = 50, and the last at 100 gives 300 / 3 = 100.
int FlatpakUpdates::percent(const QVariantMap& info)
{
    const int progress = std::clamp(info.value(QStringLiteral("progress")).toInt(), 0, 100);
    const int operations = info.value(QStringLiteral("n_ops")).toInt();
    // Without a count the progress stands alone; going on would divide by zero.
    if (operations <= 0)
        return progress;
    const int operation = std::clamp(info.value(QStringLiteral("op")).toInt(), 0, operations - 1);
    return (operation * 100 + progress) / operations;
}

} // namespace kestrove
