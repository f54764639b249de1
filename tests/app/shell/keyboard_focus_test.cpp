// The tests' keyboard: keys go into a window only once it holds the keyboard, not while a sheet of
// it (a transient window) is still the focus window, as it stays for a while after it is hidden.

#include "accessible_tree.h"
#include "keyboard_focus.h"
#include "wait_until.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace kestrove {
namespace {

using namespace std::chrono_literals;

// Counts the Tab presses that reach a window.
class TabCount : public QObject {
public:
    int tabs = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab)
            ++tabs;
        return false;
    }
};

const QByteArray page = R"(
import QtQuick
Window {
    id: root
    width: 300
    height: 200
    visible: true
    Column {
        TextInput { objectName: "first"; width: 200; height: 20; activeFocusOnTab: true; focus: true }
        TextInput { objectName: "second"; width: 200; height: 20; activeFocusOnTab: true }
    }
    property Window sheet: Window {
        objectName: "sheet"
        transientParent: root
        flags: Qt.Dialog
        width: 200
        height: 100
        TextInput { anchors.fill: parent; focus: true }
    }
}
)";

TEST(KeyboardFocus, ActivateWaitsWhileAHiddenSheetStillHoldsTheKeyboardAndNoTabIsPressedMeanwhile)
{
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(page, QUrl());
    const std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    auto* sheet = window->property("sheet").value<QQuickWindow*>();
    ASSERT_TRUE(sheet);
    QQuickItem* second = test::itemNamed(window->contentItem(), QStringLiteral("second"));
    ASSERT_TRUE(second);
    ASSERT_EQ(sheet->transientParent(), window.get());
    ASSERT_TRUE(test::waitUntil([&] { return QGuiApplication::focusWindow() == window.get(); }));
    TabCount count;
    window->installEventFilter(&count);

    // The sheet opens and takes the keyboard; then it goes, while the window's own activation is
    // held back: the hidden sheet is still the focus window.
    sheet->show();
    sheet->requestActivate();
    ASSERT_TRUE(test::waitUntil([&] { return QGuiApplication::focusWindow() == sheet; }));
    window->setFlag(Qt::WindowDoesNotAcceptFocus);
    sheet->hide();
    ASSERT_EQ(QGuiApplication::focusWindow(), sheet);
    // What the wait stood on before: "active", through its sheet.
    EXPECT_TRUE(window->isActive());

    EXPECT_FALSE(test::activate(window.get(), 2s));
    EXPECT_FALSE(test::tabTo(window.get(), second));
    EXPECT_EQ(count.tabs, 0);
    EXPECT_EQ(QGuiApplication::focusWindow(), sheet);

    // Once the window can have the keyboard, it gets it, and Tab moves in it.
    window->setFlag(Qt::WindowDoesNotAcceptFocus, false);
    ASSERT_TRUE(test::activate(window.get()));
    EXPECT_TRUE(test::tabTo(window.get(), second));
    EXPECT_EQ(count.tabs, 1);
}

} // namespace
} // namespace kestrove
