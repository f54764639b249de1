// The sheet of visits waiting on the rep as a screen reader on the accessibility bus hears it:
// each row's controls told from every other row's, and what a Discard took away.

#include "confirm_card.h"

#include "abbreviated_date.h"
#include "accessible_tree.h"
#include "app_modules.h"
#include "bus_reader.h"
#include "controller_fixture.h"
#include "pipeline/session_queue.h"
#include "pipeline/session_worker.h"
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
        // The keys went through no nameless place on their way.
        EXPECT_FALSE(reader.said().contains(QString())) << reader.said().join(u'|').toStdString();
        QQuickItem* focused = window.activeFocusItem();
        ASSERT_TRUE(focused);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(focused);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->text(QAccessible::Name), press.landsOn);
    }
}

// Try again on a failed visit from the keyboard: its row goes while the worker has it and comes
// back when it fails again. A reader hears once what was done, in the visit's words, and the keys
// move once, to the Discard of the row that took its place, and stay there as the visit comes back.
TEST(UnplacedSheetHeard, TryAgainSaysWhatItDidOnceAndTheKeysMoveOnce)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    test::BusReader reader;
    ASSERT_TRUE(reader.connected()) << reader.error().toStdString();
    test::ControllerFixture fixture;
    fixture.keychain->put("hubspot-token", "pat-1");
    fixture.processorSpeech.transcriber->fail(Error(QStringLiteral("The speech model would not load.")));
    fixture.processorSpeech.transcriber->hold();
    SessionViewModel& session = fixture.make();
    test::ControllerFixture::settle();

    QueuedSession waiting;
    waiting.id = QUuid::createUuid();
    waiting.recordingURL = QUrl::fromLocalFile(DataRoot::file(QStringLiteral("Recordings/waiting.m4a")));
    waiting.recordedAt = fixture.now.addSecs(-300);
    waiting.state = QueuedSession::State::needsConfirmation;
    ASSERT_TRUE(session.queueStore().add(waiting));
    QueuedSession failed;
    failed.id = QUuid::createUuid();
    const QString recording = DataRoot::file(QStringLiteral("Recordings/failed.wav"));
    ASSERT_TRUE(test::writeTone(recording));
    failed.recordingURL = QUrl::fromLocalFile(recording);
    failed.recordedAt = fixture.now.addSecs(-3600);
    failed.state = QueuedSession::State::failed;
    failed.detail = QStringLiteral("Couldn't write this one up.");
    failed.attempts = SessionWorker::maximumAttempts;
    ASSERT_TRUE(session.queueStore().add(failed));
    session.filing()->setShowingUnplaced(true);

    test::ScreenWindow shown(
        QStringLiteral("Desk/UnplacedSheet"), { { "session", QVariant::fromValue(&session) } }, { 520, 520 });
    ASSERT_TRUE(shown.item()) << shown.error();
    QQuickWindow& window = shown.window();
    QQuickItem* tryAgain = nullptr;
    QList<QQuickItem*> discards;
    ASSERT_TRUE(test::waitUntil([&] {
        discards = test::itemsNamed(shown.item(), QStringLiteral("discard"));
        const QList<QQuickItem*> buttons = test::itemsNamed(shown.item(), QStringLiteral("tryAgain"));
        tryAgain = buttons.size() == 2 && buttons[1]->isVisible() ? buttons[1] : nullptr;
        return discards.size() == 2 && tryAgain;
    }));
    const QString earlier = "the visit at " + ConfirmCard::time(failed.recordedAt);
    const QString later = "the visit at " + ConfirmCard::time(waiting.recordedAt);
    ASSERT_TRUE(test::readerOn(reader, window, tryAgain, discards[0], "Try again for " + earlier));
    reader.forget();

    QTest::keyClick(&window, Qt::Key_Space);
    const QString said = "Trying " + earlier + " again.";
    const QString landsOn = "Discard " + later;
    ASSERT_TRUE(test::waitUntil([&] {
        const std::optional<test::ReadObject> place = reader.place();
        return place && place->focused && place->name == landsOn;
    }, std::chrono::seconds(30))) << reader.said().join(u'|').toStdString();
    ASSERT_TRUE(reader.says(said)) << reader.said().join(u'|').toStdString();
    ASSERT_TRUE(reader.caughtUp());

    // The worker fails it again: its row comes back, beside the keys.
    fixture.processorSpeech.transcriber->release();
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<QQuickItem*> rows = test::itemsNamed(shown.item(), QStringLiteral("tryAgain"));
        return rows.size() == 2 && rows[1]->isVisible();
    }));
    ASSERT_TRUE(reader.caughtUp());
    // Said in either order: the place the keys came to, and the line, each once, and nothing else
    // (a nameless place the keys passed through is said as nothing).
    QStringList heard = reader.said();
    heard.sort();
    EXPECT_EQ(heard, QStringList({ landsOn, said })) << reader.said().join(u'|').toStdString();
    QQuickItem* focused = window.activeFocusItem();
    ASSERT_TRUE(focused);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(focused);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->text(QAccessible::Name), landsOn);
}

} // namespace
} // namespace kestrove
