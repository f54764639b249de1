#include "tool_web.h"

#include "links.h"
#include "tool_fill.h"

#include "support/data_root.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QtWebEngineQuick/QQuickWebEngineProfile>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

#include <cstdlib>
#include <unistd.h>

namespace kestrove {

void prepareWebTools()
{
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    QtWebEngineQuick::initialize();
}

ToolStore* ToolStore::shared()
{
    static ToolStore* store = new ToolStore(QCoreApplication::instance());
    return store;
}

ToolStore* ToolStore::create(QQmlEngine*, QJSEngine*)
{
    ToolStore* store = shared();
    QQmlEngine::setObjectOwnership(store, QQmlEngine::CppOwnership);
    return store;
}

QQuickWebEngineProfile* ToolStore::profile()
{
    if (!profile_) {
        profile_ = new QQuickWebEngineProfile(this);
        const QString folder = DataRoot::file(QStringLiteral("WebTools"));
        profile_->setStorageName(QStringLiteral("WebTools"));
        profile_->setOffTheRecord(false);
        profile_->setPersistentStoragePath(folder);
        profile_->setCachePath(folder + QStringLiteral("/Cache"));
        profile_->setPersistentCookiesPolicy(QQuickWebEngineProfile::ForcePersistentCookies);
        profile_->setHttpUserAgent(userAgent);
    }
    return profile_;
}

QObject* ToolStore::profileObject()
{
    return profile();
}

ToolWebCoordinator::ToolWebCoordinator(QObject* parent) : QObject(parent)
{
    fill_.setSingleShot(true);
    fill_.setInterval(fillDelay);
    connect(&fill_, &QTimer::timeout, this, [this] {
        Q_EMIT fillPendingChanged();
        fillNow();
    });
    timeout_.setSingleShot(true);
    timeout_.setInterval(loadTimeout);
    connect(&timeout_, &QTimer::timeout, this, &ToolWebCoordinator::timedOut);
}

void ToolWebCoordinator::setAddress(const QUrl& address)
{
    if (address == address_)
        return;
    address_ = address;
    Q_EMIT addressChanged();
}

void ToolWebCoordinator::setAppointmentID(const QVariant& id)
{
    if (id == appointmentID_)
        return;
    // Only what the next finished load fills in changes.
    appointmentID_ = id;
    Q_EMIT appointmentIDChanged();
}

void ToolWebCoordinator::setCurrentUrl(const QUrl& url)
{
    if (url == currentUrl_)
        return;
    currentUrl_ = url;
    Q_EMIT currentUrlChanged();
}

bool ToolWebCoordinator::sameOrigin(const QUrl& a, const QUrl& b)
{
    if (!Links::isWeb(a) || !Links::isWeb(b))
        return false;
    const auto port = [](const QUrl& url) { return url.port(url.scheme() == QLatin1String("https") ? 443 : 80); };
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

bool ToolWebCoordinator::opensInPlace(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void ToolWebCoordinator::loadStarted()
{
    // A new page is on its way: the last one's fill-in is no longer wanted.
    cancelFill();
    timeout_.start();
}

void ToolWebCoordinator::loadEnded(const QUrl& url, bool succeeded)
{
    timeout_.stop();
    if (!succeeded || !sameOrigin(url, address_))
        return;
    if (id().isEmpty())
        return;
    fill_.start();
    Q_EMIT fillPendingChanged();
}

QString ToolWebCoordinator::id() const
{
    return appointmentID_.isValid() && !appointmentID_.isNull() ? appointmentID_.toString() : QString();
}

void ToolWebCoordinator::reportFill(const QString& result)
{
    Q_EMIT filled(result);
}

void ToolWebCoordinator::cancelFill()
{
    if (!fill_.isActive())
        return;
    fill_.stop();
    Q_EMIT fillPendingChanged();
}

void ToolWebCoordinator::fillNow()
{
    // The page may have moved on to another site since it loaded.
    if (!sameOrigin(currentUrl_, address_))
        return;
    if (const std::optional<QString> script = ToolFill::script(id()))
        Q_EMIT runScript(*script);
}

} // namespace kestrove
