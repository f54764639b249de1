/*
 * Loads a QML screen by type name into a window and shows it, or keeps the load error for the
 * caller.
 */
#include "screen_window.h"

#include "app_modules.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QUrl>

namespace kestrove::test {

ScreenWindow::ScreenWindow(const QString& type, const QVariantMap& properties, QSize size)
{
    importApplicationModules(engine_);
    QQmlComponent component(&engine_, QUrl(QStringLiteral("qrc:/qt/qml/Kestrove/%1.qml").arg(type)));
    item_.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties)));
    // The error text is copied because `component` ends with the constructor; the window then
    // stays hidden.
    if (!item_) {
        error_ = component.errorString();
        return;
    }
    window_.resize(size);
    item_->setSize(size);
    item_->setParentItem(window_.contentItem());
    window_.show();
}

// The screen goes before its window.
ScreenWindow::~ScreenWindow()
{
    item_.reset();
}

} // namespace kestrove::test
