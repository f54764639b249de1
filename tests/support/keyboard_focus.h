#pragma once

// Keys typed into a window as a person types them: only once the window holds the keyboard.
// `QWindow::isActive()` does not say that: a window is "active" while a transient of it (a sheet,
// even one just hidden) is the focus window, and keys sent to it then reach no item.

#include <gtest/gtest.h>

#include <chrono>

class QQuickItem;
class QQuickWindow;
class QString;

namespace kestrove::test {

class BusReader;

// Whether `window` is the focus window itself and an item of it has the active focus.
bool holdsKeyboard(const QQuickWindow* window);

// Waits until `window` holds the keyboard, asking for its activation (again while it waits).
::testing::AssertionResult activate(QQuickWindow* window, std::chrono::milliseconds bound = std::chrono::seconds(60));

// Waits until `window` holds the keyboard, without asking: for a window that activates itself as
// it shows, as a sheet does.
::testing::AssertionResult waitForKeyboard(
    QQuickWindow* window, std::chrono::milliseconds bound = std::chrono::seconds(60));

// Presses Tab in `window` until the item with its keyboard focus is `target` or lies in it, at
// most forty times, each only while the window holds the keyboard; whether it got there.
::testing::AssertionResult tabTo(QQuickWindow* window, QQuickItem* target);

// A reader that stands on `control`, named `name`, caught up, with the window's keys on it;
// `elsewhere` is a control the keys go to and back from until the reader hears of it (the bridge
// learns of a new reader a moment after it asks).
::testing::AssertionResult readerOn(
    BusReader& reader, QQuickWindow& window, QQuickItem* control, QQuickItem* elsewhere, const QString& name);

} // namespace kestrove::test
