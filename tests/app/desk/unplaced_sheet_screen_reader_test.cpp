// The sheet of visits waiting on the rep as a screen reader on the accessibility bus hears it:
// each row's controls told from every other row's, and what a Discard took away.

#include "confirm_card.h"

#include "abbreviated_date.h"
#include "accessible_tree.h"
#include "app_modules.h"
#include "bus_reader.h"
#include "controller_fixture.h"
#include "pipeline/session_queue.h"
#include "support/data_root.h"
#include "screen_window.h"
#include "keyboard_focus.h"
#include "told_apart.h"
#include "wait_until.h"

#include <QAccessible>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kestrove {
namespace {

constexpr char sheetInWindow[] = R"(
import QtQuick
import Kestrove.Desk
UnplacedSheet {
    width: 520
    height: 520
}
)";

// Three visits wait, two begun in the same minute and one two days before: a reader hears each
// row's reference field and its discard button with words of their own, the visit each acts on.
TEST(UnplacedSheetHeard, EachRowsFieldAndDiscardAreToldApart)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    test::BusReader reader;
    ASSERT_TRUE(reader.connected()) << reader.error().toStdString();
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    const QDateTime began[] = { fixture.now.addSecs(-300), fixture.now.addSecs(-280), fixture.now.addDays(-2) };
    for (const QDateTime& recordedAt : began) {
        QueuedSession visit;
        visit.id = QUuid::createUuid();
        visit.recordingURL = QUrl::fromLocalFile(DataRoot::file(QStringLiteral("Recordings/visit.m4a")));
        visit.recordedAt = recordedAt;
        visit.state = QueuedSession::State::needsConfirmation;
        ASSERT_TRUE(session.queueStore().add(visit));
    }
    QQmlEngine engine;
    importApplicationModules(engine);
    QQmlComponent component(&engine);
    component.setData(sheetInWindow, QUrl());
    const std::unique_ptr<QQuickItem> sheet(qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({ { "session", QVariant::fromValue(&session) } })));
    ASSERT_TRUE(sheet) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(520, 520);
    sheet->setParentItem(window.contentItem());
    window.show();
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 30000));

    QList<QQuickItem*> fields;
    QList<QQuickItem*> discards;
    ASSERT_TRUE(test::waitUntil([&] {
        fields = test::itemsNamed(sheet.get(), QStringLiteral("input"));
        discards = test::itemsNamed(sheet.get(), QStringLiteral("discard"));
        return fields.size() == 3 && discards.size() == 3;
    })) << fields.size() << " fields, " << discards.size() << " discard buttons";
    ASSERT_TRUE(reader.heard([&] {
        discards[0]->forceActiveFocus(Qt::TabFocusReason);
        discards[1]->forceActiveFocus(Qt::TabFocusReason);
    }));

    const QString at = ConfirmCard::time(began[0]);
    const QString earlier = "the visit on " + abbreviatedDate(began[2].date()) + " at " + ConfirmCard::time(began[2]);
    // The rows in order, newest first; the two of the same minute numbered in the order they began.
    test::expectToldApart(reader, fields, QStringLiteral("text"),
        { "Deal reference for the 2nd visit at " + at, "Deal reference for the 1st visit at " + at,
            "Deal reference for " + earlier });
    test::expectToldApart(reader, discards, QStringLiteral("push button"),
        { "Discard the 2nd visit at " + at, "Discard the 1st visit at " + at, "Discard " + earlier });
}

// Discard from the keyboard: a reader hears once which visit went, and the keys land on the Discard
// of the row that took its place (on Done once none is left), never on the sheet's nameless body.
TEST(UnplacedSheetHeard, DiscardSaysWhatWentOnceAndTheKeysLandOnANamedControl)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    test::BusReader reader;
    ASSERT_TRUE(reader.connected()) << reader.error().toStdString();
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    const QDateTime began[] = { fixture.now.addSecs(-300), fixture.now.addSecs(-280) };
    for (const QDateTime& recordedAt : began) {
        QueuedSession visit;
        visit.id = QUuid::createUuid();
        visit.recordingURL = QUrl::fromLocalFile(DataRoot::file(QStringLiteral("Recordings/visit.m4a")));
        visit.recordedAt = recordedAt;
        visit.state = QueuedSession::State::needsConfirmation;
        ASSERT_TRUE(session.queueStore().add(visit));
    }
    test::ScreenWindow shown(
        QStringLiteral("Desk/UnplacedSheet"), { { "session", QVariant::fromValue(&session) } }, { 520, 520 });
    ASSERT_TRUE(shown.item()) << shown.error();
    QQuickWindow& window = shown.window();
    ASSERT_TRUE(test::activate(&window));
    QList<QQuickItem*> discards;
    ASSERT_TRUE(test::waitUntil([&] {
        discards = test::itemsNamed(shown.item(), QStringLiteral("discard"));
        return discards.size() == 2;
    }));
    ASSERT_TRUE(reader.heard([&] { discards[0]->forceActiveFocus(Qt::TabFocusReason); }));

    const QString at = ConfirmCard::time(began[0]);
    const struct {
        const char* name;
        QString went; // what is said
        QString landsOn; // the name of the control the keys land on
    } presses[] = {
        { "the newest of two", "Discarded the 2nd visit at " + at + ".", "Discard the visit at " + at },
        { "the last", "Discarded the visit at " + at + ".", "Done" },
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.name);
        QQuickItem* discard = test::itemsNamed(shown.item(), QStringLiteral("discard")).value(0);
        ASSERT_TRUE(discard);
        discard->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_TRUE(reader.caughtUp());
        reader.forget();
        QTest::keyClick(&window, Qt::Key_Space);

        ASSERT_TRUE(test::waitUntil([&] {
            const std::optional<test::ReadObject> place = reader.place();
            return place && place->focused && place->name == press.landsOn;
        }, std::chrono::seconds(30))) << reader.said().join(u'|').toStdString();
        ASSERT_TRUE(reader.says(press.went)) << reader.said().join(u'|').toStdString();
        ASSERT_TRUE(reader.caughtUp());
        EXPECT_EQ(reader.said().filter(press.went).size(), 1) << reader.said().join(u'|').toStdString();
        QQuickItem* focused = window.activeFocusItem();
        ASSERT_TRUE(focused);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(focused);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->text(QAccessible::Name), press.landsOn);
    }
}

} // namespace
} // namespace kestrove
