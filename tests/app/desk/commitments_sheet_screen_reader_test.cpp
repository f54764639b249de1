// The commitments sheet as a screen reader hears it: what Qt tells one as the sheet opens and as
// the keys choose the outcome, and what a reader on the accessibility bus says of it.

#include "commitments_sheet.h"
#include "visit_words.h"

#include "accessible_tree.h"
#include "app_modules.h"
#include "bus_reader.h"
#include "controller_fixture.h"
#include "keyboard_focus.h"
#include "pipeline/session_queue.h"
#include "support/data_root.h"
#include "wait_until.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace kestrove {
namespace {

using Event = test::HeardEvents::Event;

// The application's window with the sheet over it, as the window declares it.
constexpr char page[] = R"(
import QtQuick
import Kestrove.Design
import Kestrove.Desk
Item {
    id: page
    required property var session
    property alias sheet: sheet
    Sheet {
        id: sheet
        title: "Before this files"
        width: 480
        height: 560
        shown: true
        Loader {
            anchors.fill: parent
            sourceComponent: CommitmentsSheet { session: page.session }
        }
    }
}
)";

class SheetOverWindow {
public:
    explicit SheetOverWindow(SessionViewModel& session)
    {
        importApplicationModules(engine_);
        QQmlComponent component(&engine_);
        component.setData(page, QUrl());
        item_.reset(qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({ { "session", QVariant::fromValue(&session) } })));
        if (!item_) {
            error_ = component.errorString().toStdString();
            return;
        }
        window_.resize(900, 700);
        item_->setParentItem(window_.contentItem());
        window_.show();
    }
    ~SheetOverWindow() { item_.reset(); }

    QQuickWindow* sheet() const { return item_ ? item_->property("sheet").value<QQuickWindow*>() : nullptr; }
    const std::string& error() const { return error_; }

private:
    QQmlEngine engine_;
    std::unique_ptr<QQuickItem> item_;
    QQuickWindow window_;
    std::string error_;
};

// A visit has just ended: it waits in the queue for its commitments, which the sheet shows (or
// shows next, when it shows another's).
void endAVisit(SessionViewModel& session, std::optional<QString> reference = std::nullopt,
    QDateTime recordedAt = QDateTime::currentDateTime(), QueuedSession* queued = nullptr)
{
    QueuedSession visit;
    visit.id = QUuid::createUuid();
    visit.recordingURL = QUrl::fromLocalFile(DataRoot::file(QStringLiteral("Recordings/visit.m4a")));
    visit.recordedAt = recordedAt;
    visit.typedReference = reference;
    visit.state = QueuedSession::State::needsConfirmation;
    ASSERT_TRUE(session.queueStore().add(visit));
    if (queued)
        *queued = visit;
    Commitments commitments;
    commitments.id = visit.id;
    commitments.lines = BuildState::startingWorksheet();
    session.build()->openSheet(commitments);
}

// The index of the last event of `type` about `object`, or -1.
qsizetype lastAbout(const std::vector<Event>& events, QAccessible::Event type, const QObject* object)
{
    for (qsizetype at = qsizetype(events.size()) - 1; at >= 0; --at) {
        if (events[at].type == type && events[at].object == object)
            return at;
    }
    return -1;
}

// Opened, the sheet is said to be active, and after that its focused control: the row of outcomes,
// named, with the filing line, in the dialog of the sheet's title. Qt tells the focus before the
// activation on its own, which a screen reader may drop.
TEST(CommitmentsSheetHeard, OpeningSaysTheSheetAndWhereTheKeysChoose)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    endAVisit(session);
    test::HeardEvents heard;
    SheetOverWindow shown(session);
    QQuickWindow* sheet = shown.sheet();
    ASSERT_TRUE(sheet) << shown.error();
    ASSERT_TRUE(test::waitForKeyboard(sheet));

    const auto focusAfterActivation = [&]() -> const Event* {
        const std::vector<Event>& events = heard.events();
        qsizetype activated = -1;
        for (qsizetype at = 0; at < qsizetype(events.size()); ++at) {
            if (events[at].type == QAccessible::StateChanged && events[at].activated && events[at].object == sheet)
                activated = at;
        }
        if (activated < 0)
            return nullptr;
        for (qsizetype at = qsizetype(events.size()) - 1; at > activated; --at) {
            if (events[at].type == QAccessible::Focus)
                return &events[at];
        }
        return nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusAfterActivation() != nullptr; }, 10000));
    const Event& focus = *focusAfterActivation();
    EXPECT_EQ(focus.object, sheet->activeFocusItem());
    EXPECT_EQ(focus.role, QAccessible::Grouping);
    EXPECT_EQ(focus.name, "How did it end");
    EXPECT_EQ(focus.description, CommitmentsSheet::nothingChosen);
    EXPECT_EQ(focus.dialog, "Before this files");
    // The line is said there, once: no notification of it shows with the sheet.
    const std::vector<Event>& events = heard.events();
    EXPECT_TRUE(std::none_of(events.begin(), events.end(), [](const Event& event) {
        return event.type == QAccessible::ObjectShow && event.role == QAccessible::Notification;
    }));
}

// Each key that changes the outcome changes what the focused control says, from the row of
// outcomes and from the footer's buttons alike.
TEST(CommitmentsSheetHeard, EachChoiceIsSaidByTheFocusedControl)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    endAVisit(session);
    SheetOverWindow shown(session);
    QQuickWindow* sheet = shown.sheet();
    ASSERT_TRUE(sheet) << shown.error();
    ASSERT_TRUE(test::activate(sheet));

    const struct {
        const char* focused; // the object name of the control the key is pressed on
        Qt::Key key;
        QString said;
    } steps[] = {
        { "outcomes", Qt::Key_2, QStringLiteral("Filing as still deciding.") },
        { "outcomes", Qt::Key_Right, QStringLiteral("Filing as no deal.") },
        { "outcomes", Qt::Key_3, CommitmentsSheet::nothingChosen },
        { "confirm", Qt::Key_1, QStringLiteral("Filing as sold.") },
        { "nothingToAdd", Qt::Key_Left, CommitmentsSheet::nothingChosen },
        { "nothingToAdd", Qt::Key_Right, QStringLiteral("Filing as sold.") },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.focused) + " " + step.said.toStdString());
        QQuickItem* control = test::itemNamed(sheet->contentItem(), QString::fromLatin1(step.focused));
        ASSERT_TRUE(control);
        control->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_EQ(sheet->activeFocusItem(), control);
        test::HeardEvents heard;
        QTest::keyClick(sheet, step.key);
        const qsizetype said = lastAbout(heard.events(), QAccessible::DescriptionChanged, control);
        ASSERT_GE(said, 0);
        EXPECT_EQ(heard.events()[said].description, step.said);
    }
}

// A reader on the accessibility bus says each choice the keys make, from the row of outcomes and
// from the footer's buttons alike, where the focus stays: Qt's message that a description changed
// carries no words, so the line must reach the reader some other way.
TEST(CommitmentsSheetHeard, AReaderOnTheBusSaysEachChoice)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    test::BusReader reader;
    ASSERT_TRUE(reader.connected()) << reader.error().toStdString();
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    endAVisit(session);
    SheetOverWindow shown(session);
    QQuickWindow* sheet = shown.sheet();
    ASSERT_TRUE(sheet) << shown.error();
    ASSERT_TRUE(test::activate(sheet));
    QQuickItem* outcomes = test::itemNamed(sheet->contentItem(), QStringLiteral("outcomes"));
    QQuickItem* confirm = test::itemNamed(sheet->contentItem(), QStringLiteral("confirm"));
    ASSERT_TRUE(outcomes && confirm);
    // Qt's bridge sends a new reader its messages from a moment after it asks for them.
    ASSERT_TRUE(reader.heard([&] {
        confirm->forceActiveFocus(Qt::TabFocusReason);
        outcomes->forceActiveFocus(Qt::TabFocusReason);
    }));

    const struct {
        const char* focused; // the object name of the control the key is pressed on
        Qt::Key key;
        QString said;
    } steps[] = {
        { "outcomes", Qt::Key_1, QStringLiteral("Filing as sold.") },
        { "outcomes", Qt::Key_2, QStringLiteral("Filing as still deciding.") },
        { "outcomes", Qt::Key_3, QStringLiteral("Filing as no deal.") },
        { "outcomes", Qt::Key_3, CommitmentsSheet::nothingChosen },
        { "outcomes", Qt::Key_Right, QStringLiteral("Filing as sold.") },
        { "outcomes", Qt::Key_Right, QStringLiteral("Filing as still deciding.") },
        { "outcomes", Qt::Key_Left, QStringLiteral("Filing as sold.") },
        { "confirm", Qt::Key_1, CommitmentsSheet::nothingChosen },
        { "confirm", Qt::Key_Right, QStringLiteral("Filing as sold.") },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.focused) + " " + step.said.toStdString());
        QQuickItem* control = test::itemNamed(sheet->contentItem(), QString::fromLatin1(step.focused));
        ASSERT_TRUE(control);
        control->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_EQ(sheet->activeFocusItem(), control);
        reader.forget();
        QTest::keyClick(sheet, step.key);
        EXPECT_TRUE(reader.says(step.said)) << reader.said().join(u'|').toStdString();
        // The focus stayed where the key was pressed, and the reader with it.
        EXPECT_EQ(sheet->activeFocusItem(), control);
    }
}


// Two visits waiting: 1 and Confirm commit the first, and the sheet moves on to the next without
// closing. The first thing a reader on the bus says is whose visit is up (a reader says each
// message in full, in the order sent), and the keys stand on the row of outcomes as when the sheet
// opens; never the line the next visit starts with, which no choice of the rep's made, even as the
// keys come back to the row from the button. The rep's next choice is said once. Confirm pressed on
// its button by Space and by Return, and by Return from the row of outcomes, alike.
TEST(CommitmentsSheetHeard, AReaderOnTheBusHearsTheNextVisitsSheet)
{
    ASSERT_TRUE(test::HeardEvents::active()) << "no screen reader's bus to tell";
    test::BusReader reader;
    ASSERT_TRUE(reader.connected()) << reader.error().toStdString();

    const struct {
        const char* focused; // the object name of the control Confirm is pressed from
        Qt::Key key;
    } presses[] = {
        { "confirm", Qt::Key_Space },
        { "confirm", Qt::Key_Return },
        { "outcomes", Qt::Key_Return },
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(std::string(press.focused) + (press.key == Qt::Key_Space ? " Space" : " Return"));
        test::ControllerFixture fixture;
        SessionViewModel& session = fixture.make();
        endAVisit(session, QStringLiteral("mzrq7"), QDateTime(QDate::currentDate(), QTime(9, 5)));
        QueuedSession next;
        endAVisit(session, QStringLiteral("lfcydj"), QDateTime(QDate::currentDate(), QTime(9, 40)), &next);
        SheetOverWindow shown(session);
        QQuickWindow* sheet = shown.sheet();
        ASSERT_TRUE(sheet) << shown.error();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet, 30000));
        QQuickItem* outcomes = test::itemNamed(sheet->contentItem(), QStringLiteral("outcomes"));
        QQuickItem* confirm = test::itemNamed(sheet->contentItem(), QStringLiteral("confirm"));
        QQuickItem* control = test::itemNamed(sheet->contentItem(), QString::fromLatin1(press.focused));
        ASSERT_TRUE(outcomes && confirm && control);
        ASSERT_TRUE(reader.heard([&] {
            confirm->forceActiveFocus(Qt::TabFocusReason);
            outcomes->forceActiveFocus(Qt::TabFocusReason);
        }));
        outcomes->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(sheet, Qt::Key_1);
        ASSERT_TRUE(reader.says(QStringLiteral("Filing as sold."))) << reader.said().join(u'|').toStdString();
        control->forceActiveFocus(Qt::TabFocusReason);
        ASSERT_EQ(sheet->activeFocusItem(), control);
        ASSERT_TRUE(reader.caughtUp());

        reader.forget();
        QTest::keyClick(sheet, press.key);
        ASSERT_TRUE(test::waitUntil([&] {
            const std::optional<Commitments> showing = session.build()->confirming();
            return showing && showing->id == next.id;
        }));
        // Told from any other visit begun in the same minute by its words.
        const QString whose
            = CommitmentsSheet::nextVisit(next, QLocale(), VisitWords::of(session, next.id, next.recordedAt));
        EXPECT_TRUE(whose.contains(QStringLiteral("LFCYDJ"))) << whose.toStdString();
        EXPECT_TRUE(reader.says(whose)) << reader.said().join(u'|').toStdString();
        // Once its buttons are on again, the keys still stand on the row of outcomes.
        ASSERT_TRUE(test::waitUntil([&] { return confirm->isEnabled(); }));
        EXPECT_EQ(sheet->activeFocusItem(), outcomes);
        ASSERT_TRUE(reader.caughtUp());
        const std::optional<test::ReadObject> place = reader.place();
        ASSERT_TRUE(place);
        EXPECT_EQ(place->name, QStringLiteral("How did it end"));
        EXPECT_TRUE(place->focused);
        const QStringList said = reader.said();
        ASSERT_FALSE(said.isEmpty());
        EXPECT_EQ(said.constFirst(), whose) << said.join(u'|').toStdString();
        EXPECT_FALSE(said.join(u'|').contains(QStringLiteral("Nothing chosen"))) << said.join(u'|').toStdString();

        // Gone from the row and back, the rep hears its line again.
        reader.forget();
        confirm->forceActiveFocus(Qt::TabFocusReason);
        outcomes->forceActiveFocus(Qt::TabFocusReason);
        EXPECT_TRUE(reader.says(QStringLiteral("How did it end ") + CommitmentsSheet::nothingChosen))
            << reader.said().join(u'|').toStdString();
        ASSERT_TRUE(reader.caughtUp());

        // The rep's choice on the next sheet is said, once.
        reader.forget();
        QTest::keyClick(sheet, Qt::Key_2);
        EXPECT_TRUE(reader.says(QStringLiteral("Filing as still deciding."))) << reader.said().join(u'|').toStdString();
        ASSERT_TRUE(reader.caughtUp());
        EXPECT_EQ(reader.said(), QStringList { QStringLiteral("Filing as still deciding.") });
    }
}

} // namespace
} // namespace kestrove
