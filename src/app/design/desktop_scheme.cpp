/*
 * Tracks the desktop's light or dark preference and emits one signal when it or the application's
 * palette changes. The constructor subscribes to the portal's change signal and then asks for the
 * present value; the reply and later signals both end in take(), which stores the value and stays
 * silent when it is the same. Palette changes come by an event filter on the application instead.
 */
#include "desktop_scheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace kestrove {

namespace {
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString schemeKey = QStringLiteral("color-scheme");

// The portal wraps the value in one or two variants, depending on its version.
QVariant unwrapped(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}
} // namespace

DesktopScheme::DesktopScheme(QObject* parent) : QObject(parent)
{
    // Installed before the bus is tried, so palette changes are still told when there is no
    // session bus.
    if (qApp)
        qApp->installEventFilter(this);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the read is sent, so a change made between the two is not missed.
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
        SLOT(settingChanged(QString, QString, QDBusVariant)));

    // Asked without waiting, so a slow or absent portal never holds up the first frame.
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << appearanceGroup << schemeKey;
    // The call gives up after 2000 ms. As a child of this object, the watcher goes with it if the
    // reply is still pending.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // An error, a timeout included, keeps what is stored: nothing yet, or a value that a
        // change signal brought first.
        if (!reply.isError())
            take(reply.argumentAt(0));
        call->deleteLater();
    });
}

QColor DesktopScheme::paletteWindow() const
{
    // The palette belongs to a GUI application; under a plain core application, or none, white
    // stands in.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QColor(Qt::white);
    return QGuiApplication::palette().color(QPalette::Window);
}

bool DesktopScheme::eventFilter(QObject* watched, QEvent* event)
{
    // A filter on the application also sees events bound for other objects, hence the test of the
    // target.
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        Q_EMIT changed();
    return QObject::eventFilter(watched, event);
}

void DesktopScheme::settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    // The portal sends this signal for its other settings too.
    if (group == appearanceGroup && key == schemeKey)
        take(value.variant());
}

void DesktopScheme::take(const QVariant& value)
{
    bool ok = false;
    const uint scheme = unwrapped(value).toUInt(&ok);
    // A value that does not read as an unsigned number clears the scheme, as if the portal had not
    // answered.
    const std::optional<uint> next = ok ? std::optional<uint>(scheme) : std::nullopt;
    if (next == portalScheme_)
        return;
    portalScheme_ = next;
    Q_EMIT changed();
}

} // namespace kestrove
