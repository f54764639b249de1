#pragma once

// A screen of the application's QML modules in a window of its own, shown, as a user and a screen
// reader meet it:
//
//     test::ScreenWindow screen(QStringLiteral("Desk/CommitmentsSheet"), { { "session", … } }, { 480, 560 });
//     ASSERT_TRUE(screen.item()) << screen.error();

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QVariantMap>

#include <memory>

class QQuickItem;

namespace kestrove::test {

class ScreenWindow {
public:
    // `type` is the module's folder and the screen's file name without ".qml".
    ScreenWindow(const QString& type, const QVariantMap& properties, QSize size);
    ~ScreenWindow();

    // The screen, or null when it did not load (error() says why).
    QQuickItem* item() const { return item_.get(); }
    QQuickWindow& window() { return window_; }
    std::string error() const { return error_.toStdString(); }

private:
    QQmlEngine engine_;
    std::unique_ptr<QQuickItem> item_;
    QQuickWindow window_;
    QString error_;
};

} // namespace kestrove::test
