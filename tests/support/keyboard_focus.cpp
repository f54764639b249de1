/*
 * Polls the real focus before simulated keys are sent, and returns gtest results whose messages
 * help explain a failure. holdsKeyboard() is the condition that both waits and tabTo() share:
 * activate() also requests the focus, waitForKeyboard() only watches. tabTo() does not wait, so
 * the window must already hold the keyboard when it is called. readerOn() starts from activate(),
 * then brings the reader's place and the key focus to one control.
 */
#include "keyboard_focus.h"

#include "bus_reader.h"

#include "wait_until.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace kestrove::test {

namespace {

QString describe(const QObject* object)
{
    return object
        ? QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(object->metaObject()->className()), object->objectName())
        : QStringLiteral("nothing");
}

// Where the keyboard stands, for a failure seen only under load.
std::string focusOf(const QQuickWindow* window)
{
    // `window` must not be null here; the focus item, focus window and modal window may be, and
    // then read as "nothing".
    return "the focus on " + describe(window->activeFocusItem()).toStdString() + ", the window "
        + (window->isActive() ? "active" : "not active") + ", the focus window "
        + describe(QGuiApplication::focusWindow()).toStdString() + ", the modal window "
        + describe(QGuiApplication::modalWindow()).toStdString();
}

} // namespace

bool holdsKeyboard(const QQuickWindow* window)
{
    return window && QGuiApplication::focusWindow() == window && window->activeFocusItem();
}

::testing::AssertionResult activate(QQuickWindow* window, std::chrono::milliseconds bound)
{
    // A window manager may pass over a request made while another window still had the focus.
    QDeadlineTimer again;
    if (waitUntil(
            [&] {
                if (holdsKeyboard(window))
                    return true;
                // A default-constructed deadline has already expired, so the first poll asks at
                // once and later polls ask at most once a second.
                if (again.hasExpired()) {
                    window->requestActivate();
                    again.setRemainingTime(std::chrono::seconds(1));
                }
                return false;
            },
            bound))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << describe(window).toStdString() << " never held the keyboard; "
                                         << focusOf(window);
}

::testing::AssertionResult waitForKeyboard(QQuickWindow* window, std::chrono::milliseconds bound)
{
    if (waitUntil([&] { return holdsKeyboard(window); }, bound))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << describe(window).toStdString() << " never held the keyboard; "
                                         << focusOf(window);
}

::testing::AssertionResult tabTo(QQuickWindow* window, QQuickItem* target)
{
    for (int press = 0; press < 40; ++press) {
        // Checked before each press, so a window that loses the keyboard midway ends the walk with
        // its own message instead of using up the forty presses.
        if (!holdsKeyboard(window))
            return ::testing::AssertionFailure() << "Tab not pressed: " << describe(window).toStdString()
                                                 << " does not hold the keyboard; " << focusOf(window);
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem* focused = window->activeFocusItem();
        // A composite control may pass the focus to an item inside it, which counts as reaching
        // the target.
        if (focused && (focused == target || target->isAncestorOf(focused)))
            return ::testing::AssertionSuccess();
    }
    // What stood in the way.
    QString hidden;
    // An item under a hidden or disabled parent reports that state too, so each match overwrites
    // the last and the outermost one remains: for a button in a hidden page, the page is named.
    for (const QQuickItem* at = target; at; at = at->parentItem()) {
        if (!at->isVisible() || !at->isEnabled())
            hidden = describe(at) + (at->isEnabled() ? QStringLiteral(" hidden") : QStringLiteral(" disabled"));
    }
    return ::testing::AssertionFailure() << "Tab never reached " << describe(target).toStdString() << "; "
                                         << focusOf(window)
                                         << (hidden.isEmpty()
                                                    ? std::string()
                                                    : ", outermost hidden or disabled: " + hidden.toStdString());
}

::testing::AssertionResult readerOn(
    BusReader& reader, QQuickWindow& window, QQuickItem* control, QQuickItem* elsewhere, const QString& name)
{
    if (!reader.connected())
        return ::testing::AssertionFailure() << reader.error().toStdString();
    if (!activate(&window))
        return ::testing::AssertionFailure() << "the window never held the keyboard";
    // The focus goes elsewhere first because forcing it onto a control that already has it changes
    // nothing, and so would give the reader nothing to hear.
    if (!reader.heard([&] {
            elsewhere->forceActiveFocus(Qt::TabFocusReason);
            control->forceActiveFocus(Qt::TabFocusReason);
        }))
        return ::testing::AssertionFailure() << "the reader was told nothing";
    control->forceActiveFocus(Qt::TabFocusReason);
    // Places are matched by name alone, so `name` should be unique among the controls the reader
    // may stand on.
    const bool there = waitUntil([&] {
        const std::optional<ReadObject> place = reader.place();
        return place && place->name == name;
    }, std::chrono::seconds(30));
    if (!there)
        return ::testing::AssertionFailure() << "the reader never came to " << name.toStdString();
    // The reader's place does not prove where keys go, so the item's own focus is checked as well.
    if (!control->hasActiveFocus())
        return ::testing::AssertionFailure() << "the keys are not on " << name.toStdString();
    if (!reader.caughtUp())
        return ::testing::AssertionFailure() << "the reader never caught up";
    return ::testing::AssertionSuccess();
}

} // namespace kestrove::test
