// What a screen reader on the accessibility bus hears as a customer comes by the header's "Walk up"
// or goes by their chip's Finish, and as a sheet closes whose opener has gone: the new customer said
// once, and the keys left on a named control.

#include "accessible_tree.h"
#include "app_modules.h"
#include "bus_reader.h"
#include "controller_fixture.h"
#include "keyboard_focus.h"
#include "screen_window.h"
#include "wait_until.h"

#include "audio/customer_bench.h"
#include "controller/desk_state.h"
#include "pipeline/session_queue.h"
#include "pipeline/session_worker.h"
#include "support/data_root.h"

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

// "Walk up" in the header starts a walk-up, then adds another, while the keys stay on it: each time
// the reader says the new customer's chip once, the second told from the first.
TEST(HeaderHeard, WalkUpSaysTheNewWalkUpOnce)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    test::BusReader reader;
    ASSERT_TRUE(reader.connected()) << reader.error().toStdString();
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    test::ScreenWindow shown(
        QStringLiteral("Shell/Header"), { { "session", QVariant::fromValue(&session) } }, { 1000, 80 });
    ASSERT_TRUE(shown.item()) << shown.error();
    QQuickWindow& window = shown.window();
    ASSERT_TRUE(test::activate(&window));
    QQuickItem* walkUp = test::itemNamed(shown.item(), QStringLiteral("walkUp"));
    ASSERT_TRUE(walkUp);
    ASSERT_TRUE(reader.heard([&] { walkUp->forceActiveFocus(Qt::TabFocusReason); }));
    walkUp->forceActiveFocus(Qt::TabFocusReason);

    QStringList chips;
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        ASSERT_TRUE(reader.caughtUp());
        reader.forget();
        QTest::keyClick(&window, Qt::Key_Space);
        ASSERT_TRUE(test::waitUntil([&] { return session.desk()->bench()->customers().size() == press; }));
        ASSERT_TRUE(test::waitUntil([&] { return !reader.said().filter(QStringLiteral(", recording")).isEmpty(); },
            std::chrono::seconds(30)))
            << reader.said().join(u'|').toStdString();
        ASSERT_TRUE(reader.caughtUp());
        const QStringList said = reader.said().filter(QStringLiteral(", recording"));
        ASSERT_EQ(said.size(), 1) << reader.said().join(u'|').toStdString();
        EXPECT_TRUE(said[0].startsWith(QStringLiteral("Walk-up"))) << said[0].toStdString();
        chips << said[0];
        EXPECT_EQ(window.activeFocusItem(), walkUp);
    }
    EXPECT_EQ(chips[0], QStringLiteral("Walk-up, recording"));
    EXPECT_NE(chips[1], QStringLiteral("Walk-up, recording")) << "the second walk-up is said as the first";
}

// A customer finished from their chip with the keyboard: the chip goes with them, and the keys go to
// the record button, as after Stop, not to the page.
TEST(RecordPageHeard, FinishFromAChipLeavesTheKeysOnTheRecordButton)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    test::BusReader reader;
    ASSERT_TRUE(reader.connected()) << reader.error().toStdString();
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    test::ControllerFixture::settle();
    session.addCustomer(QString(), true);
    test::ScreenWindow shown(QStringLiteral("Shell/RecordPage"), { { "session", QVariant::fromValue(&session) } },
        { 620, 1600 });
    ASSERT_TRUE(shown.item()) << shown.error();
    QQuickWindow& window = shown.window();
    ASSERT_TRUE(test::activate(&window));
    QQuickItem* finish = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        finish = test::itemNamed(shown.item(), QStringLiteral("finish"));
        return finish && finish->isVisible();
    }));
    ASSERT_TRUE(reader.heard([&] { finish->forceActiveFocus(Qt::TabFocusReason); }));
    finish->forceActiveFocus(Qt::TabFocusReason);
    ASSERT_TRUE(reader.caughtUp());
    reader.forget();

    QTest::keyClick(&window, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return session.desk()->bench()->customers().isEmpty(); }));
    const QString heard = QStringLiteral("Start recording");
    ASSERT_TRUE(test::waitUntil([&] {
        const std::optional<test::ReadObject> place = reader.place();
        return place && place->focused && place->name == heard;
    }, std::chrono::seconds(30))) << reader.said().join(u'|').toStdString();
    QQuickItem* focused = window.activeFocusItem();
    ASSERT_TRUE(focused);
    EXPECT_EQ(focused->objectName(), QStringLiteral("recordButton"));
}

// The parts of the main window the header's count and its sheet stand in, put together as the main
// view puts them, in an application window as the program makes it, whose keys a sheet takes at
// once as it shows. (The main view itself brings the web tools' browser into the process.)
constexpr char mainWindow[] = R"(
import QtQuick
import QtQuick.Controls
import Kestrove.Design
import Kestrove.Desk
import Kestrove.Shell
ApplicationWindow {
    id: root
    property QtObject controller
    property QtObject seat
    width: 720
    height: 1000
    visible: true
    ContentModel {
        id: contentModel
        session: root.controller
    }
    Column {
        anchors.fill: parent
        Header {
            width: parent.width
            session: root.controller
        }
        RecordPage {
            id: page
            width: parent.width
            session: root.controller
            seatSession: root.seat
        }
    }
    Sheet {
        objectName: "unplacedSheet"
        keysBack: () => page.recordButton
        title: "Waiting on you"
        width: 520
        height: 520
        shown: contentModel.showsUnplaced
        onDismissed: contentModel.unplacedDismissed()
        Loader {
            anchors.fill: parent
            active: contentModel.showsUnplaced
            sourceComponent: UnplacedSheet { session: root.controller }
        }
    }
}
)";

// The header's count of visits waiting opens their sheet; the rep discards the last one, which
// takes the count away, and closes the sheet with Done. The window's keys come back on the record
// button, not on the count that went, and a reader hears only that.
TEST(MainWindowHeard, ASheetWhoseOpenerWentGivesTheKeysBackOnTheRecordButton)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    test::BusReader reader;
    ASSERT_TRUE(reader.connected()) << reader.error().toStdString();
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    SeatSession::Holder holder;
    holder.name = QStringLiteral("Sam");
    holder.workspace = QStringLiteral("Northside");
    holder.plan = SeatSession::Holder::Tier::recorder;
    fixture.signIn(holder);
    ASSERT_TRUE(fixture.untilWorked());
    QueuedSession visit;
    visit.id = QUuid::createUuid();
    visit.recordingURL = QUrl::fromLocalFile(DataRoot::file(QStringLiteral("Recordings/visit.m4a")));
    visit.recordedAt = fixture.now.addSecs(-300);
    visit.state = QueuedSession::State::needsConfirmation;
    ASSERT_TRUE(session.queueStore().add(visit));
    // The worker counts it, and the header shows the count.
    session.worker().wake();

    QQmlEngine engine;
    importApplicationModules(engine);
    QQmlComponent component(&engine);
    component.setData(mainWindow, QUrl());
    const std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
        { { "controller", QVariant::fromValue(&session) }, { "seat", QVariant::fromValue(fixture.seat.get()) } })));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    QQuickItem* view = window->contentItem();
    QQuickItem* count = test::itemNamed(view, QStringLiteral("queuePill"));
    QQuickItem* record = test::itemNamed(view, QStringLiteral("recordButton"));
    ASSERT_TRUE(count && record);
    ASSERT_TRUE(test::waitUntil([&] { return count->isVisible() && count->isEnabled(); }));
    const QString countName = QAccessible::queryAccessibleInterface(count)->text(QAccessible::Name);
    ASSERT_TRUE(test::readerOn(reader, *window, count, record, countName));

    QTest::keyClick(window.get(), Qt::Key_Space);
    auto* sheet = window->findChild<QQuickWindow*>(QStringLiteral("unplacedSheet"));
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(test::waitForKeyboard(sheet));
    QQuickItem* discard = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        discard = test::itemNamed(sheet->contentItem(), QStringLiteral("discard"));
        return discard && discard->isVisible();
    }));
    discard->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(sheet, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return !count->isVisible() || !count->isEnabled(); }));
    QQuickItem* done = test::itemNamed(sheet->contentItem(), QStringLiteral("done"));
    ASSERT_TRUE(done);
    ASSERT_TRUE(test::waitUntil([&] { return done->hasActiveFocus(); }));
    ASSERT_TRUE(reader.caughtUp());
    reader.forget();

    QTest::keyClick(sheet, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->isVisible(); }));
    // No window manager gives the window below the keyboard back: the test does.
    ASSERT_TRUE(test::activate(window.get()));
    ASSERT_TRUE(test::waitUntil([&] {
        const std::optional<test::ReadObject> place = reader.place();
        return place && place->focused && place->name == u"Start recording";
    }, std::chrono::seconds(30))) << reader.said().join(u'|').toStdString();
    ASSERT_TRUE(reader.caughtUp());
    EXPECT_EQ(reader.said(), QStringList { QStringLiteral("Start recording") })
        << reader.said().join(u'|').toStdString();
    EXPECT_EQ(window->activeFocusItem(), record);
}

} // namespace
} // namespace kestrove
