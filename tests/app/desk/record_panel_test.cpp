/*
 * Checks the rules that turn the state of a desk into what the record panel says and shows. Each
 * test builds Desk values or plain arguments, passes them straight to the functions in RecordPanel
 * and compares what comes back, so no window, controller or recorder takes part. Headline,
 * instruction, sections and problem text are read from the same Desk, and the tables check that
 * they agree for one state. Badge, pause control, prompt and check-in take a single value each and
 * are tested at the edges where their answer changes.
 */
#include "record_panel.h"

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using RecordPanel::Desk;
using RecordPanel::Sections;

// Several desks are copies of an earlier one with a few fields changed, so a change to noDeal or
// paused also reaches the cases built from it.
TEST(RecordPanel, HeadlineInstructionAndSectionsFollowTheDesk)
{
    Desk idle;

    Desk noDeal;
    noDeal.isRecording = true;
    noDeal.current = QStringLiteral("New customer");
    noDeal.customers = 1;

    // Recording and the count of one customer carry over from noDeal; hasDeal is what takes the
    // whichDeal section away.
    Desk withDeal = noDeal;
    withDeal.current = QStringLiteral("Jane Smith");
    withDeal.hasDeal = true;
    withDeal.checkIn = QStringLiteral("Checked in — Jane Smith");
    withDeal.setupProblem = QStringLiteral("Pick who you are in Settings");

    // The check-in text and the set-up problem are filled in on purpose: with nothing recording,
    // neither the badge nor the problem section may show.
    Desk paused;
    paused.isPaused = true;
    paused.paused = QStringLiteral("Jane Smith");
    paused.customers = 1;
    paused.checkIn = QStringLiteral("Checked in — Jane Smith");
    paused.setupProblem = QStringLiteral("Pick who you are in Settings");

    // The bench says a visit is paused but returns no paused customer.
    Desk pausedUnnamed = paused;
    // With no name to give, the instruction falls back to "The visit is still open."
    pausedUnnamed.paused.reset();

    // One visit paused while the recorder runs for another customer.
    Desk pausedWhileRecording = paused;
    // isPaused stays true from the copy, and the pause wins the wording: the headline is "Paused"
    // and the instruction names Jane Smith, not Tom Lee. The sections follow the recorder instead,
    // so badge, promise and problem show and entry goes. As hasDeal is unset, whichDeal shows
    // although the current customer has a name.
    pausedWhileRecording.isRecording = true;
    pausedWhileRecording.current = QStringLiteral("Tom Lee");
    pausedWhileRecording.customers = 2;

    // Recording with no customer on the bench at all (the bench lags the recorder).
    Desk recordingNobody;
    // The current customer stays unset, which must read the same as "New customer" does in noDeal.
    recordingNobody.isRecording = true;

    const QString recordingText = QStringLiteral("Tap stop when they leave — or add anyone else who walks up.");
    const struct {
        const char* name;
        Desk desk;
        QString headline;
        QString instruction;
        // A section left out of a row's initializer is false, so each row also checks that the
        // sections it doesn't name stay hidden.
        Sections sections;
    } cases[] = {
        { "idle", idle, QStringLiteral("Ready when you are"),
            QStringLiteral("Tap to start, then say the deal reference."), { .entry = true } },
        { "recording, no deal yet", noDeal, QStringLiteral("Recording — no deal yet"), recordingText,
            { .pause = true, .whichDeal = true, .promise = true } },
        { "recording with a deal, checked in, a setup problem", withDeal, QStringLiteral("With Jane Smith"),
            recordingText, { .pause = true, .badge = true, .promise = true, .problem = true } },
        { "recording nobody", recordingNobody, QStringLiteral("Recording — no deal yet"), recordingText,
            { .pause = true, .whichDeal = true, .promise = true } },
        { "paused", paused, QStringLiteral("Paused"),
            QStringLiteral("Nothing is being recorded. Jane Smith is still open."), { .pause = true, .entry = true } },
        { "paused, no paused customer", pausedUnnamed, QStringLiteral("Paused"),
            QStringLiteral("Nothing is being recorded. The visit is still open."), { .pause = true, .entry = true } },
        { "paused while recording another", pausedWhileRecording, QStringLiteral("Paused"),
            QStringLiteral("Nothing is being recorded. Jane Smith is still open."),
            { .pause = true, .badge = true, .whichDeal = true, .promise = true, .problem = true } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecordPanel::headline(c.desk), c.headline);
        EXPECT_EQ(RecordPanel::instruction(c.desk), c.instruction);
        const Sections shown = RecordPanel::sections(c.desk);
        // Compared field by field, so that a failure tells which section is wrong.
        EXPECT_EQ(shown.pause, c.sections.pause);
        EXPECT_EQ(shown.badge, c.sections.badge);
        EXPECT_EQ(shown.whichDeal, c.sections.whichDeal);
        EXPECT_EQ(shown.entry, c.sections.entry);
        EXPECT_EQ(shown.promise, c.sections.promise);
        EXPECT_EQ(shown.problem, c.sections.problem);
    }
}

// When both problems apply, the record's comes first and a blank line parts them. The second row
// has a set-up problem too, yet expects the record's text alone, because nothing is recording.
TEST(RecordPanel, TheDesksRecordIsAProblemAtAnyTimeTheSetUpOnlyWhileRecording)
{
    const QString setUp = QStringLiteral("Pick who you are in Settings");
    const QString record = QStringLiteral("Couldn't save who's at the desk");
    // A problem whose flag is false is left at the Desk's default rather than set to an empty
    // text.
    const auto desk = [&](bool recording, bool setUpProblem, bool recordProblem) {
        Desk made;
        made.isRecording = recording;
        if (setUpProblem)
            made.setupProblem = setUp;
        if (recordProblem)
            made.recordProblem = record;
        return made;
    };
    const struct {
        const char* name;
        Desk desk;
        QString problem;
    } cases[] = {
        { "idle with a set-up problem", desk(false, true, false), QString() },
        { "idle with the record unsaved", desk(false, true, true), record },
        { "recording with the record unsaved", desk(true, false, true), record },
        { "recording with both", desk(true, true, true), record + QStringLiteral("\n\n") + setUp },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecordPanel::problem(c.desk), c.problem);
        // The section must show exactly when there is text for it, or the panel would have an
        // empty box or a hidden problem.
        EXPECT_EQ(RecordPanel::sections(c.desk).problem, !c.problem.isEmpty());
    }
}

// The match is case-sensitive: "new customer" in small letters is taken for a person's name.
// hasDeal is unset throughout, so a missing deal alone doesn't bring "no deal yet" into the
// headline.
TEST(RecordPanel, OnlyTheExactWalkUpNameReadsAsNoDeal)
{
    Desk desk;
    desk.isRecording = true;
    desk.current = QStringLiteral("new customer");
    EXPECT_EQ(RecordPanel::headline(desk), QStringLiteral("With new customer"));
    desk.current = QStringLiteral("LFCYDJ");
    EXPECT_EQ(RecordPanel::headline(desk), QStringLiteral("With LFCYDJ"));
}

// The text has to begin with "Checked in", in that case and with no space before it; what follows
// may be missing. "Checking in LFCYDJ…" is still under way and a null text says nothing, so both
// get the listening look.
TEST(RecordPanel, BadgeIsGoodOnlyForACheckedInText)
{
    const RecordPanel::Look checked { QStringLiteral("checkmark-circle"), QStringLiteral("good") };
    const RecordPanel::Look listening { QStringLiteral("ear"), QStringLiteral("secondary") };
    EXPECT_EQ(RecordPanel::badge(QStringLiteral("Checked in — Jane Smith")), checked);
    EXPECT_EQ(RecordPanel::badge(QStringLiteral("Checked in")), checked);
    EXPECT_EQ(RecordPanel::badge(QStringLiteral("checked in — Jane Smith")), listening);
    EXPECT_EQ(RecordPanel::badge(QStringLiteral("Checking in LFCYDJ…")), listening);
    EXPECT_EQ(RecordPanel::badge(QStringLiteral(" Checked in")), listening);
    EXPECT_EQ(RecordPanel::badge(QString()), listening);
}

// The argument is the present state, while the text and help describe the action that leaves it:
// false, not paused, offers "Pause".
TEST(RecordPanel, PauseControlOffersWhatComesNext)
{
    const RecordPanel::Pause running = RecordPanel::pause(false);
    EXPECT_EQ(running.text, QStringLiteral("Pause"));
    EXPECT_EQ(running.help, QStringLiteral("Stop capturing without ending the visit"));
    EXPECT_EQ(running.look.tone, QStringLiteral("secondary"));
    const RecordPanel::Pause paused = RecordPanel::pause(true);
    EXPECT_EQ(paused.text, QStringLiteral("Resume recording"));
    EXPECT_EQ(paused.help, QStringLiteral("Start capturing again"));
    EXPECT_EQ(paused.look.tone, QStringLiteral("good"));
}

// The wording changes between one customer and two; none at all reads the same as one.
TEST(RecordPanel, PromptAsksWhichDealOnceTwoAreAtTheDesk)
{
    EXPECT_EQ(RecordPanel::prompt(0), QStringLiteral("Say it, or type it here"));
    EXPECT_EQ(RecordPanel::prompt(1), QStringLiteral("Say it, or type it here"));
    EXPECT_EQ(RecordPanel::prompt(2), QStringLiteral("Which deal is this one?"));
    EXPECT_EQ(RecordPanel::prompt(6), QStringLiteral("Which deal is this one?"));
}

TEST(RecordPanel, CheckInNeedsMoreThanSpacesAndTabs)
{
    const struct {
        const char* typed;
        bool can;
    } cases[] = {
        { "", false }, { "   ", false }, { "\t \t", false }, { "LFCYDJ", true }, { "  lfcydj\t", true },
        { "\n", true }, // a line break is not trimmed: the controller decides what it makes of it
    };
    // EXPECT lets the remaining rows run after one fails.
    for (const auto& c : cases)
        EXPECT_EQ(RecordPanel::canCheckIn(QString::fromUtf8(c.typed)), c.can) << c.typed;
}

} // namespace
} // namespace kestrove
