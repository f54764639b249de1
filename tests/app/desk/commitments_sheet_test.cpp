/*
 * Checks the sheet where commitments are settled at the end of a visit, first its plain functions
 * through tables of cases, then its model and its screen against a real controller. In the
 * controller tests a visit is put in the queue, openSheet hands the build commitments carrying
 * that visit's id, and the model edits those commitments in place. Confirm or nothingToAdd writes
 * them to the queue entry with the same id, where the tests read them back. The visit therefore
 * has to be queued before its sheet is committed. When a second sheet is opened over the first it
 * waits, and a short settling time after a commit holds off the next one.
 */
#include "commitments_sheet.h"
#include "visit_words.h"

#include "accessible_tree.h"
#include "controller_fixture.h"
#include "pipeline/session_queue.h"
#include "pipeline/session_worker.h"
#include "screen_window.h"
#include "support/data_root.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using Outcome = QueuedSession::Outcome;

TEST(CommitmentsSheet, TilesToggleTheChoice)
{
    // A click on the tile already chosen clears the choice, and a click on another replaces it:
    // sold then sold gives nothing, sold then noDeal gives noDeal.
    const struct {
        std::optional<Outcome> chosen;
        Outcome clicked;
        std::optional<Outcome> after;
    } cases[] = {
        { std::nullopt, Outcome::sold, Outcome::sold },
        { Outcome::sold, Outcome::sold, std::nullopt },
        { Outcome::sold, Outcome::noDeal, Outcome::noDeal },
        { Outcome::deciding, Outcome::deciding, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommitmentsSheet::toggled(c.chosen, c.clicked), c.after);
}

TEST(CommitmentsSheet, LineUnderTheTilesAndTheirColours)
{
    // The sentence holds a dash outside ASCII, so its bytes are decoded as UTF-8 explicitly. The
    // adjacent literals join into one string, and the space that ends the first piece is part of
    // the expected text.
    EXPECT_EQ(CommitmentsSheet::filingLine(std::nullopt),
        QString::fromUtf8("Nothing chosen. This will file as a follow-up — it will never be recorded as a sale "
                          "unless you say so."));
    const struct {
        Outcome outcome;
        const char* line;
        const char* colour;
    } cases[] = {
        { Outcome::sold, "Filing as sold.", "good" },
        { Outcome::deciding, "Filing as still deciding.", "warning" },
        { Outcome::noDeal, "Filing as no deal.", "recording" },
    };
    // The colour is compared as a name, not as a colour value.
    for (const auto& c : cases) {
        EXPECT_EQ(CommitmentsSheet::filingLine(c.outcome), c.line);
        EXPECT_EQ(CommitmentsSheet::colour(c.outcome), c.colour);
    }
}

TEST(CommitmentsSheet, ArrowKeysMoveTheChoiceAlongTheTiles)
{
    // The tiles run sold, deciding, noDeal, with "nothing chosen" as the place before the first.
    // Steps stop at both ends rather than wrapping: noDeal by 1 stays noDeal, while sold by -1
    // goes back to nothing and stays there on a further -1.
    const struct {
        std::optional<Outcome> chosen;
        int by;
        std::optional<Outcome> after;
    } cases[] = {
        { std::nullopt, 1, Outcome::sold },
        { Outcome::sold, 1, Outcome::deciding },
        { Outcome::deciding, 1, Outcome::noDeal },
        { Outcome::noDeal, 1, Outcome::noDeal },
        { Outcome::noDeal, -1, Outcome::deciding },
        { Outcome::sold, -1, std::nullopt },
        { std::nullopt, -1, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommitmentsSheet::stepped(c.chosen, c.by), c.after);
}

// Whose visit a reader is told is up: by its reference as the strip names it, and the local time it
// began; or, begun in the same minute as another, by its words that tell it from that one.
TEST(CommitmentsSheet, TheNextVisitIsToldByItsReferenceAndTime)
{
    const QLocale australia(QLocale::English, QLocale::Australia);
    // Made with the same locale and format as the sentence under test, so the expectation follows
    // the way Qt writes a short time instead of fixing its spacing and am/pm form here.
    const QString began = australia.toString(QTime(15, 7), QLocale::ShortFormat);
    const auto visit = [](std::optional<QString> reference) {
        QueuedSession queued;
        // Stored in UTC so that the conversion to local time is tested too: 5:07 plus Brisbane's
        // ten hours is the 15:07 expected above. This holds while the process runs in that zone.
        queued.recordedAt = QDateTime(QDate(2026, 11, 4), QTime(5, 7), QTimeZone::utc()); // 3:07 pm in Brisbane
        queued.typedReference = reference;
        return queued;
    };
    const QString alone = "the visit at " + began;
    const QString second = "the 2nd visit at " + began;
    // The reference is trimmed and put in capitals, and one made of spaces counts as none. Words
    // that are empty or say no more than the plain "the visit at" leave the "begun at" form in
    // place; words that add a place, such as "the 2nd visit at", replace it. With no visit there
    // is no time to tell, so the bare sentence remains.
    const struct {
        std::optional<QueuedSession> visit;
        QString words;
        QString said;
    } cases[] = {
        { visit(QStringLiteral(" lfcydj ")), QString(), "Next visit: LFCYDJ, begun at " + began + "." },
        { visit(std::nullopt), QString(), "Next visit, begun at " + began + "." },
        { visit(QStringLiteral("  ")), QString(), "Next visit, begun at " + began + "." },
        { std::nullopt, QString(), "Next visit." },
        { visit(std::nullopt), alone, "Next visit, begun at " + began + "." },
        { visit(std::nullopt), second, "Next visit, " + second + "." },
        { visit(QStringLiteral("lfcydj")), second, "Next visit: LFCYDJ, " + second + "." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommitmentsSheet::nextVisit(c.visit, australia, c.words), c.said) << c.words.toStdString();
}

TEST(CommitmentsSheet, NothingToAddClearsPromiseAndNumbersOnly)
{
    Commitments commitments;
    commitments.id = QUuid::createUuid();
    commitments.promise = QStringLiteral("Full tank");
    // "Full tank" is both the promise and the label of a line here. Clearing has to empty the
    // first and keep the second.
    commitments.lines = { { "Trade-in", 5000, true }, { "Full tank", 90, false } };
    commitments.fromTheBuild = { { "Tint", 450, false } };
    commitments.outcome = Outcome::sold;
    const Commitments cleared = CommitmentsSheet::cleared(commitments);
    EXPECT_EQ(cleared.id, commitments.id);
    EXPECT_EQ(cleared.promise, "");
    // The lines stay in place with their labels and flags, and just the amounts go to 0: 5000 and
    // 90 both become 0.
    const std::vector<QuoteLine> zeroed { { "Trade-in", 0, true }, { "Full tank", 0, false } };
    EXPECT_EQ(cleared.lines, zeroed);
    // The build's lines are no part of what the button clears, so Tint keeps its 450.
    EXPECT_EQ(cleared.fromTheBuild, commitments.fromTheBuild);
    EXPECT_EQ(cleared.outcome, Outcome::sold);
}

// A visit in the queue waiting for its deal, so the worker leaves it alone.
QueuedSession queuedVisit(SessionViewModel& session, const QDateTime& recordedAt = QDateTime::currentDateTime())
{
    QueuedSession visit;
    visit.id = QUuid::createUuid();
    // This sets a path under the test's data folder; no recording is written there by this helper.
    visit.recordingURL = QUrl::fromLocalFile(DataRoot::file(QStringLiteral("Recordings/visit.m4a")));
    visit.recordedAt = recordedAt;
    visit.state = QueuedSession::State::needsConfirmation;
    // A failed add is reported but does not stop the test, so a later lookup of this id would fail
    // as well.
    EXPECT_TRUE(session.queueStore().add(visit));
    return visit;
}

// The commitments a visit ends with: the worksheet as it stood and the build's lines.
Commitments endedWith(const QUuid& id, const QString& promise, double tradeIn, std::vector<QuoteLine> build)
{
    Commitments commitments;
    commitments.id = id;
    commitments.promise = promise;
    commitments.lines = BuildState::startingWorksheet();
    commitments.lines[0].amount = tradeIn;
    commitments.fromTheBuild = std::move(build);
    return commitments;
}

// Returns a copy of the entry as it stands now, so a test must call it again after a commit to see
// what changed.
QueuedSession inQueue(SessionViewModel& session, const QUuid& id)
{
    for (const QueuedSession& entry : session.queueStore().all())
        if (entry.id == id)
            return entry;
    // The ASSERT macros need a function that returns nothing, so a missing visit is recorded as a
    // failure and an empty entry is returned for the caller's checks to run on.
    ADD_FAILURE() << "not in the queue";
    return {};
}

using Lines = std::vector<QueuedSession::WorksheetLine>;

TEST(CommitmentsSheet, WhatEachButtonStores)
{
    using Line = QueuedSession::WorksheetLine;
    // Lines with an amount of 0 are left out, the worksheet's come before the build's, and a blank
    // promise or an empty set of lines is stored as no value rather than as an empty one. In the
    // last case the promise is cleared and the trade-in goes from 5000 to 0 and drops out, which
    // leaves Tint at 450 and the outcome sold.
    const struct {
        const char* name;
        QString promise;
        double tradeIn;
        std::vector<QuoteLine> build;
        std::optional<QString> outcome; // clicked before the press
        bool nothingToAdd;
        std::optional<QString> storedPromise;
        std::optional<Lines> storedLines;
        std::optional<Outcome> storedOutcome;
    } cases[] = {
        { "confirm", "  Full tank\n", 5000, { { "Tint", 450, false } }, "deciding", false, "Full tank",
            Lines { Line { "Trade-in", 5000, true }, Line { "Tint", 450, false } }, Outcome::deciding },
        { "blank promise, every amount 0", " \n\t", 0, {}, std::nullopt, false, std::nullopt, std::nullopt,
            std::nullopt },
        { "build lines only", "", 0, { { "Tint", 450, false }, { "Mats", 0, false } }, std::nullopt, false,
            std::nullopt, Lines { Line { "Tint", 450, false } }, std::nullopt },
        { "nothing to add after sold", "Rego sorted", 5000, { { "Tint", 450, false } }, "sold", true, std::nullopt,
            Lines { Line { "Tint", 450, false } }, Outcome::sold },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ControllerFixture fixture;
        SessionViewModel& session = fixture.make();
        const QueuedSession visit = queuedVisit(session);
        session.build()->openSheet(endedWith(visit.id, c.promise, c.tradeIn, c.build));
        // The model is made after the sheet was opened, so setSession has to pick up commitments
        // that are already waiting.
        CommitmentsSheetModel sheet;
        sheet.setSession(&session);
        if (c.outcome)
            sheet.choose(*c.outcome);
        if (c.nothingToAdd)
            sheet.nothingToAdd();
        else
            sheet.confirm();
        const QueuedSession stored = inQueue(session, visit.id);
        EXPECT_EQ(stored.salesPromise, c.storedPromise);
        EXPECT_EQ(stored.worksheet, c.storedLines);
        EXPECT_EQ(stored.outcome, c.storedOutcome);
        // The controller has let go of the commitments and the sheet has nothing left to show;
        // both must hold before the visit counts as done.
        EXPECT_FALSE(session.build()->confirming());
        EXPECT_FALSE(sheet.present());
        // A confirmation wakes the worker: its pass ends before the next case's controller takes
        // the queue in the same folder.
        EXPECT_TRUE(test::ControllerFixture::waitUntil([&] { return !session.worker().isDraining(); }));
    }
}

TEST(CommitmentsSheet, VisitsEndingWhileItIsOpenAreEachConfirmedInTurn)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    const QueuedSession first = queuedVisit(session);
    const QueuedSession second = queuedVisit(session);
    CommitmentsSheetModel sheet;
    sheet.setSession(&session);
    // A settling time of 0 shortens the wait but does not remove it: committing() is still true
    // straight after confirm, as checked below.
    sheet.setSettle(0);
    session.build()->openSheet(endedWith(first.id, "Tint before pickup", 3000, { { "Tint", 450, false } }));
    sheet.choose("sold");
    // The second customer leaves while the first sheet is still open: it waits its turn.
    session.build()->openSheet(endedWith(second.id, "Call Friday", 0, { { "Mats", 120, false } }));
    // Opening the second visit's sheet changes neither the text nor the choice of the first.
    EXPECT_EQ(sheet.promise(), "Tint before pickup");
    EXPECT_EQ(sheet.chosen(), "sold");

    sheet.confirm();
    EXPECT_EQ(sheet.promise(), "Call Friday");
    // The choice belongs to the visit, so "sold" does not carry over to the next customer.
    EXPECT_EQ(sheet.chosen(), "");
    sheet.choose("noDeal");
    // Both buttons wait a moment before the next visit can be committed.
    EXPECT_TRUE(sheet.committing());
    // A confirm pressed while committing() is true is ignored, so going on without this wait would
    // leave the second visit unstored.
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return !sheet.committing(); }));
    sheet.confirm();

    const QueuedSession one = inQueue(session, first.id);
    EXPECT_EQ(one.salesPromise, "Tint before pickup");
    EXPECT_EQ(one.worksheet,
        (Lines { QueuedSession::WorksheetLine { "Trade-in", 3000, true }, QueuedSession::WorksheetLine { "Tint", 450, false } }));
    EXPECT_EQ(one.outcome, Outcome::sold);
    const QueuedSession two = inQueue(session, second.id);
    EXPECT_EQ(two.salesPromise, "Call Friday");
    // This visit's trade-in is 0, so its one stored line is the build's.
    EXPECT_EQ(two.worksheet, (Lines { QueuedSession::WorksheetLine { "Mats", 120, false } }));
    EXPECT_EQ(two.outcome, Outcome::noDeal);
    EXPECT_FALSE(session.build()->confirming());
}

TEST(CommitmentsSheet, ADoublePressCommitsOnceAndLeavesTheNextVisitUntouched)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    const QueuedSession first = queuedVisit(session);
    const QueuedSession second = queuedVisit(session);
    // The settling time is left at its default here, and no events are waited for between the
    // presses below, so the second and third fall within it.
    CommitmentsSheetModel sheet;
    sheet.setSession(&session);
    session.build()->openSheet(endedWith(first.id, "First", 0, {}));
    session.build()->openSheet(endedWith(second.id, "Second", 0, {}));

    sheet.confirm();
    sheet.confirm();
    sheet.nothingToAdd();

    EXPECT_EQ(inQueue(session, first.id).salesPromise, "First");
    // Neither the repeated confirm nor nothingToAdd reached the second visit: its queue entry has
    // no promise, and its open commitments still hold "Second".
    EXPECT_EQ(inQueue(session, second.id).salesPromise, std::nullopt);
    ASSERT_TRUE(session.build()->confirming());
    EXPECT_EQ(session.build()->confirming()->id, second.id);
    EXPECT_EQ(session.build()->confirming()->promise, "Second");
    EXPECT_EQ(sheet.promise(), "Second");
}

// A reader is told of each choice that changes the filing line, and of the next visit when it takes
// the place of the one committed; the line that visit comes with is no choice.
TEST(CommitmentsSheet, ChoicesAndTheNextVisitAreToldApart)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    // Both begun in the same minute.
    const QDateTime began = fixture.now.addSecs(-60);
    const QueuedSession first = queuedVisit(session, began);
    const QueuedSession second = queuedVisit(session, began.addSecs(1));
    CommitmentsSheetModel sheet;
    // The spies are attached before the session is set, so a signal sent while the sheets open
    // would be counted.
    QSignalSpy chose(&sheet, &CommitmentsSheetModel::chose);
    QSignalSpy movedOn(&sheet, &CommitmentsSheetModel::movedOn);
    sheet.setSession(&session);
    sheet.setSettle(0);
    session.build()->openSheet(endedWith(first.id, "", 0, {}));
    session.build()->openSheet(endedWith(second.id, "", 0, {}));
    // Showing the first visit and lining up the second are not moves, since no visit has been
    // replaced yet.
    EXPECT_EQ(movedOn.count(), 0);

    sheet.choose("sold");
    EXPECT_EQ(chose.count(), 1);
    // From sold the two steps reach deciding and then noDeal, which with the click before them
    // makes three choices.
    sheet.step(1);
    sheet.step(1);
    EXPECT_EQ(chose.count(), 3);
    // At the last tile the arrow changes nothing; nor does the promise.
    sheet.step(1);
    sheet.setPromise("Full tank");
    EXPECT_EQ(chose.count(), 3);
    EXPECT_EQ(movedOn.count(), 0);

    sheet.confirm();
    EXPECT_EQ(movedOn.count(), 1);
    // The filing line went from "no deal" back to nothing chosen, yet the count of choices stays
    // at 3 because the change came with the new visit.
    EXPECT_EQ(chose.count(), 3);
    EXPECT_EQ(sheet.filingLine(), CommitmentsSheet::nothingChosen);
    // Begun in the same minute as the visit before it, it is told from it by its place.
    const QueuedSession next = inQueue(session, second.id);
    EXPECT_EQ(sheet.nextVisit(), CommitmentsSheet::nextVisit(next, QLocale(), VisitWords::of(session, next.id, next.recordedAt)));
    // The comparison above would also pass if both sides lacked the place, so the words themselves
    // are checked here.
    EXPECT_TRUE(sheet.nextVisit().contains(QStringLiteral("the 2nd visit "))) << sheet.nextVisit().toStdString();
    // The wait is for the confirm further down, which would otherwise be ignored; a choice can be
    // made during it.
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return !sheet.committing(); }));
    sheet.choose("deciding");
    EXPECT_EQ(chose.count(), 4);

    // The last visit committed, the sheet has none to move on to.
    sheet.confirm();
    EXPECT_FALSE(sheet.present());
    EXPECT_EQ(movedOn.count(), 1);
}

TEST(CommitmentsSheet, EditsGoStraightIntoTheControllersCommitments)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    const QueuedSession visit = queuedVisit(session);
    CommitmentsSheetModel sheet;
    sheet.setSession(&session);
    session.build()->openSheet(endedWith(visit.id, "", 0, { { "Tint", 450, false } }));
    // Row 2 is edited next, so a wrong number of rows ends the test here.
    ASSERT_EQ(sheet.numbers()->count(), 4);
    sheet.setPromise("Full tank");
    sheet.numbers()->setAmount(2, 90);
    sheet.choose("deciding");
    // Nothing has been confirmed at this point: the edits are read from the controller's open
    // commitments, which shows that the model keeps no draft of its own to hand over later.
    const std::optional<Commitments> edited = session.build()->confirming();
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->promise, "Full tank");
    EXPECT_EQ(edited->lines[2].label, "Full tank");
    EXPECT_EQ(edited->lines[2].amount, 90);
    EXPECT_EQ(edited->outcome, Outcome::deciding);
    EXPECT_EQ(sheet.filingLine(), "Filing as still deciding.");
    EXPECT_EQ(sheet.filingColour(), "warning");
    // "On the car" shows the amount as stored, whole dollars.
    ASSERT_EQ(sheet.onTheCar().size(), 1);
    EXPECT_EQ(sheet.onTheCar()[0].toMap().value("label").toString(), "Tint");
    EXPECT_TRUE(sheet.onTheCar()[0].toMap().value("amount").toString().contains("450"));
    EXPECT_FALSE(sheet.onTheCar()[0].toMap().value("amount").toString().contains(".00"));
}

// The sheet in a window, as a screen reader meets it: its outcome tiles are radio buttons with the
// outcome's label and detail, pressed through their accessible action; its lines are static text.
TEST(CommitmentsSheet, AScreenReaderHearsAndPressesTheOutcomeTiles)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    const QueuedSession visit = queuedVisit(session);
    session.build()->openSheet(endedWith(visit.id, "", 0, {}));
    test::ScreenWindow screen(QStringLiteral("Desk/CommitmentsSheet"), { { "session", QVariant::fromValue(&session) } }, { 480, 560 });
    ASSERT_TRUE(screen.item()) << screen.error();
    QQuickWindow& window = screen.window();

    // The tree is read afresh on each call, because a node holds the state from when it was read.
    // The node is returned as a copy since the pointer found leads into the local tree. A tile
    // that is not there gives a default node, which the check on its face catches.
    const auto tile = [&](const char* name) {
        const std::vector<test::AccessibleNode> tree = test::accessibleTree(&window);
        const test::AccessibleNode* found = test::findAccessible(tree, QAccessible::RadioButton, name);
        return found ? *found : test::AccessibleNode();
    };
    const auto texts = [&] { return test::accessibleNames(test::accessibleTree(&window), QAccessible::StaticText); };

    // The rows mix the press and toggle actions, so both ways a reader may work a radio button are
    // tried.
    const struct {
        const char* label;
        const char* detail;
        Outcome outcome;
        QString action;
        const char* line;
    } outcomes[] = {
        { "Sold", "Deposit taken or contract signed", Outcome::sold, QAccessibleActionInterface::pressAction(),
            "Filing as sold." },
        { "Still deciding", "Going away to think about it", Outcome::deciding,
            QAccessibleActionInterface::toggleAction(), "Filing as still deciding." },
        { "No deal", "Not going ahead", Outcome::noDeal, QAccessibleActionInterface::pressAction(),
            "Filing as no deal." },
    };
    // Joined into one string so that a failure lists the texts a reader would miss.
    EXPECT_EQ(test::unheardTexts(&window).join(u'\n'), QString());
    EXPECT_TRUE(texts().contains(CommitmentsSheet::nothingChosen));
    for (const auto& o : outcomes) {
        SCOPED_TRACE(o.label);
        const test::AccessibleNode before = tile(o.label);
        ASSERT_TRUE(before.face);
        EXPECT_EQ(before.description, o.detail);
        EXPECT_TRUE(before.state.checkable);
        EXPECT_FALSE(before.state.checked);
        // Out of the keyboard's way, and its label and detail are not said again as text.
        EXPECT_FALSE(before.state.focusable);
        EXPECT_FALSE(texts().contains(o.label));
        EXPECT_FALSE(texts().contains(o.detail));

        ASSERT_TRUE(before.face->actionInterface());
        EXPECT_TRUE(before.face->actionInterface()->actionNames().contains(o.action));
        before.face->actionInterface()->doAction(o.action);
        EXPECT_EQ(session.build()->confirming()->outcome, o.outcome);
        EXPECT_TRUE(tile(o.label).state.checked);
        // Choosing one tile must release the one chosen in the round before, so the others are
        // read again after every action.
        for (const auto& other : outcomes) {
            if (other.outcome != o.outcome) {
                EXPECT_FALSE(tile(other.label).state.checked) << other.label;
            }
        }
        EXPECT_TRUE(texts().contains(o.line));
    }
    // Pressed again, the chosen tile un-chooses.
    tile("No deal").face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The screen goes back to having no outcome, not to the one chosen before.
    EXPECT_EQ(session.build()->confirming()->outcome, std::nullopt);
    EXPECT_TRUE(texts().contains(CommitmentsSheet::nothingChosen));

    tile("Still deciding").face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The tree is kept in a variable because the pointer to the Confirm button leads into it.
    const std::vector<test::AccessibleNode> tree = test::accessibleTree(&window);
    const test::AccessibleNode* confirm = test::findAccessible(tree, QAccessible::Button, QStringLiteral("Confirm"));
    ASSERT_TRUE(confirm);
    // An accessible rectangle is given in screen coordinates, so its centre is mapped into the
    // window before the click. A mouse click also tests that the button can be reached where it
    // says it is.
    QTest::mouseClick(&window, Qt::LeftButton, { }, window.mapFromGlobal(confirm->face->rect().center()));
    EXPECT_EQ(inQueue(session, visit.id).outcome, Outcome::deciding);
    EXPECT_FALSE(session.build()->confirming());
    // The confirmation wakes the worker here too, and its pass is let finish before the window and
    // the fixture are torn down.
    EXPECT_TRUE(test::ControllerFixture::waitUntil([&] { return !session.worker().isDraining(); }));
}

} // namespace
} // namespace kestrove
