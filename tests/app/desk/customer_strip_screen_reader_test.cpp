// The strip of customers as a screen reader on the accessibility bus hears it: where the keyboard
// goes when the field of "Another customer" closes under it.

#include "accessible_tree.h"
#include "bus_reader.h"
#include "controller_fixture.h"
#include "keyboard_focus.h"
#include "screen_window.h"
#include "wait_until.h"

#include "audio/customer_bench.h"
#include "controller/desk_state.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

// The field closes whatever came of it: the keyboard stays on a control a reader names, and the
// reader says where it went: the new customer's chip after an add, "Another customer" after a
// cancel.
TEST(CustomerStripHeard, TheKeyboardGoesOnToANamedControlAsTheFieldCloses)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    struct Case {
        const char* name;
        const char* closeWith; // the control pressed, or nothing for Return in the field
        int customers; // at the desk after
        const char* control; // the control the keyboard goes on to
        const char* heard; // its name
    };
    const Case cases[] = {
        { "Return in the field adds the customer", nullptr, 2, "switchTo", "AB12, recording" },
        { "Add adds the customer", "add", 2, "switchTo", "AB12, recording" },
        { "cancel adds nobody", "cancel", 1, "anotherCustomer", "Another customer" },
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        test::BusReader reader;
        ASSERT_TRUE(reader.connected()) << reader.error().toStdString();
        test::ControllerFixture fixture;
        SessionViewModel& session = fixture.make();
        session.desk()->bench()->start(QStringLiteral("first"), false);
        test::ScreenWindow shown(QStringLiteral("Desk/CustomerStrip"), { { "session", QVariant::fromValue(&session) } },
                                 { 560, 200 });
        ASSERT_TRUE(shown.item()) << shown.error();
        QQuickWindow& window = shown.window();
        ASSERT_TRUE(test::activate(&window));
        QQuickItem* another = test::itemNamed(shown.item(), QStringLiteral("anotherCustomer"));
        ASSERT_TRUE(another);
        ASSERT_TRUE(reader.heard([&] { another->forceActiveFocus(Qt::TabFocusReason); }));

        // "Another customer" from the keyboard opens the field, which takes the keyboard.
        another->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&window, Qt::Key_Space);
        QQuickItem* field = test::itemNamed(shown.item(), QStringLiteral("reference"));
        ASSERT_TRUE(field);
        ASSERT_TRUE(test::waitUntil([&] { return field->isVisible() && field->hasActiveFocus(); }));
        for (const char key : { 'a', 'b', '1', '2' })
            QTest::keyClick(&window, key);
        ASSERT_TRUE(reader.caughtUp());
        reader.forget();

        if (row.closeWith) {
            QQuickItem* control = test::itemNamed(shown.item(), QString::fromLatin1(row.closeWith));
            ASSERT_TRUE(control);
            control->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(&window, Qt::Key_Space);
        } else {
            QTest::keyClick(&window, Qt::Key_Return);
        }
        // The field closes once the window has handled the key.
        ASSERT_TRUE(test::waitUntil([&] { return !field->isVisible(); }));
        ASSERT_EQ(session.desk()->bench()->customers().size(), row.customers);

        // The control with the keyboard is named, and the reader comes to it and says it.
        const QString heard = QString::fromLatin1(row.heard);
        ASSERT_TRUE(test::waitUntil([&] {
            const std::optional<test::ReadObject> place = reader.place();
            return place && place->focused && place->name == heard;
        }, std::chrono::seconds(30))) << reader.said().join(u'|').toStdString();
        QQuickItem* focused = window.activeFocusItem();
        ASSERT_TRUE(focused);
        EXPECT_EQ(focused->objectName(), QString::fromLatin1(row.control));
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(focused);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->text(QAccessible::Name), heard);
        EXPECT_TRUE(test::waitUntil([&] { return !reader.said().filter(heard).isEmpty(); }))
            << reader.said().join(u'|').toStdString();
    }
}

} // namespace
} // namespace kestrove
