#include "tool_web.h"

#include "links.h"
#include "tool_fill.h"

#include "support/data_root.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <cstdlib>
#include <unistd.h>

namespace kestrove {

void prepareWebTools()
{
    if (geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    // What the browser needs before the application object, so that its library can wait until a
    // web tool is opened: one OpenGL context shared by every thread, and Qt Quick drawing through
    // OpenGL unless another accelerated interface was chosen.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    const QSGRendererInterface::GraphicsApi api = QQuickWindow::graphicsApi();
    if (api != QSGRendererInterface::OpenGL && api != QSGRendererInterface::Vulkan
        && api != QSGRendererInterface::Metal && api != QSGRendererInterface::Direct3D11)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

ToolStore* ToolStore::create(QQmlEngine* engine, QJSEngine*)
{
    return new ToolStore(engine);
}

QObject* ToolStore::profile()
{
    if (!profile_) {
        QQmlComponent component(engine_, QUrl(QStringLiteral("qrc:/qt/qml/Kestrove/Shell/ToolProfile.qml")));
        profile_ = component.create();
        if (!profile_)
            qFatal("The web tools' profile could not be made: %s", qPrintable(component.errorString()));
        profile_->setParent(this);
    }
    return profile_;
}

QString ToolStore::folder()
{
    return DataRoot::file(QStringLiteral("WebTools"));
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
