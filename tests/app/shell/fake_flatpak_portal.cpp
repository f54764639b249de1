/*
 * Plays the Flatpak portal on a given bus, so update code can be run against it. A client asks for
 * a monitor, then calls Update and Close on that object; both objects write their calls into the
 * portal's one list. Signals go out only when a test asks for them, through send or its wrappers
 * findUpdate and progress, and are addressed to the client that created the current monitor.
 */
#include "fake_flatpak_portal.h"

#include <QDBusMessage>
#include <QTimer>

namespace kestrove::test {

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Flatpak");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/Flatpak");
const QString monitorInterface = QStringLiteral("org.freedesktop.portal.Flatpak.UpdateMonitor");

} // namespace

FakeFlatpakPortal::FakeFlatpakPortal(QDBusConnection bus) : bus_(std::move(bus))
{
    // The object goes up before the name, so a client that sees the service can already call it.
    // Any failure stops the chain and leaves registered_ false.
    registered_ = bus_.isConnected() && bus_.registerObject(portalPath, this, QDBusConnection::ExportScriptableSlots)
        && bus_.registerService(service);
}

FakeFlatpakPortal::~FakeFlatpakPortal()
{
    if (monitor_)
        bus_.unregisterObject(monitor_->path());
    bus_.unregisterObject(portalPath);
    bus_.unregisterService(service);
}

QStringList FakeFlatpakPortal::methods() const
{
    QStringList names;
    for (const Call& call : calls)
        names << call.method;
    return names;
}

QString FakeFlatpakPortal::monitor() const
{
    return monitor_ ? monitor_->path() : QString();
}

QDBusObjectPath FakeFlatpakPortal::CreateUpdateMonitor(const QVariantMap& options)
{
    calls.append({ QStringLiteral("CreateUpdateMonitor"), portalPath, { options } });
    // The call is already in the list, so refused ones count too. The error is the reply, and the
    // empty path returned after it is not sent.
    if (refuseCreate) {
        sendErrorReply(refuseCreate->name, refuseCreate->message);
        return {};
    }
    // Named as the portal names it: the caller's unique name without its colon, dots as
    // underscores, and the caller's token.
    owner_ = message().service();
    // For caller :1.42 with token t1 the path ends in 1_42/t1.
    QString sender = owner_.mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path = QStringLiteral("/org/freedesktop/portal/Flatpak/update_monitor/%1/%2")
                             .arg(sender, options.value(QStringLiteral("handle_token")).toString());
    // One monitor at a time. The old path is freed first because the same token from the same
    // caller gives the same path again.
    if (monitor_)
        bus_.unregisterObject(monitor_->path());
    monitor_ = std::make_unique<FakeUpdateMonitor>(*this, path);
    bus_.registerObject(path, monitor_.get(), QDBusConnection::ExportScriptableSlots);
    return QDBusObjectPath(path);
}

void FakeFlatpakPortal::send(const QString& name, const QVariantMap& argument)
{
    // Before a monitor exists there is no one to address, so the signal is dropped.
    if (!monitor_)
        return;
    QDBusMessage signal = QDBusMessage::createTargetedSignal(owner_, monitor_->path(), monitorInterface, name);
    signal << argument;
    bus_.send(signal);
}

void FakeFlatpakPortal::findUpdate(const QString& running, const QString& local, const QString& remote)
{
    send(QStringLiteral("UpdateAvailable"),
        { { QStringLiteral("running-commit"), running }, { QStringLiteral("local-commit"), local },
            { QStringLiteral("remote-commit"), remote } });
}

void FakeFlatpakPortal::progress(const QVariantMap& info)
{
    send(QStringLiteral("Progress"), info);
}

QVariantMap FakeFlatpakPortal::running(uint op, uint operations, uint progress)
{
    return { { QStringLiteral("op"), op }, { QStringLiteral("n_ops"), operations },
        { QStringLiteral("progress"), progress }, { QStringLiteral("status"), 0u } };
}

QVariantMap FakeFlatpakPortal::ended(uint status, const QString& errorMessage)
{
    QVariantMap info { { QStringLiteral("status"), status } };
    // Without a message only the status is sent, with no error keys.
    if (!errorMessage.isEmpty()) {
        info.insert(QStringLiteral("error"), QStringLiteral("org.freedesktop.DBus.Error.Failed"));
        info.insert(QStringLiteral("error_message"), errorMessage);
    }
    return info;
}

void FakeUpdateMonitor::Update(const QString& parentWindow, const QVariantMap& options)
{
    portal_.calls.append({ QStringLiteral("Update"), path_, { parentWindow, options } });
    if (portal_.refuseUpdate)
        sendErrorReply(portal_.refuseUpdate->name, portal_.refuseUpdate->message);
}

void FakeUpdateMonitor::Close()
{
    portal_.calls.append({ QStringLiteral("Close"), path_, {} });
    // The portal drops the monitor once the call is answered.
    const QString path = path_;
    // Dropping the monitor here would destroy it inside its own slot. The path is copied and
    // compared because another monitor may have taken its place by then, and the portal as context
    // cancels the timer if it goes first.
    QTimer::singleShot(0, &portal_, [&portal = portal_, path] {
        if (portal.monitor_ && portal.monitor_->path() == path) {
            portal.bus_.unregisterObject(path);
            portal.monitor_.reset();
        }
    });
}

} // namespace kestrove::test
