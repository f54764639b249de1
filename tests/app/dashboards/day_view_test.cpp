/*
 * Checks the bookings screen for a single day: its titles, steps and row texts, the rule for what
 * it shows while a day is held, being read or failed, and when its model asks for a day. The text
 * tests pass in the moment, zone and locale, so their results don't hang on the computer's clock.
 * The table test feeds DayBookings::shown one held list under different states. The model test
 * drives a connected session and empties the record of reads after each action, so its steps must
 * stay in this order.
 */
#include "day_bookings.h"
#include "day_view.h"

#include "crm_reads.h"
#include "dashboard_fixtures.h"

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using test::arrived;
using test::at;
using test::australian;
using test::brisbane;
using test::deal;

TEST(DayView, TitleAndDateLine)
{
    // The fixtures' day is Tuesday 12 December 2028 in Brisbane, so one day back is Monday and two
    // days on is Thursday.
    const QDateTime now = at(9, 0);
    // 23:59 is almost fifteen hours after now but has the same date in the zone, and the date is
    // what decides "Today".
    EXPECT_EQ(DayView::title(at(23, 59), now, brisbane(), australian()), QStringLiteral("Today"));
    EXPECT_EQ(DayView::title(now.addDays(-1), now, brisbane(), australian()), QStringLiteral("Monday"));
    EXPECT_EQ(DayView::title(now.addDays(2), now, brisbane(), australian()), QStringLiteral("Thursday"));
    EXPECT_EQ(DayView::dateLine(now, brisbane(), australian()), QStringLiteral("12 Dec 2028"));
    EXPECT_EQ(DayView::dateLine(now.addDays(-1), brisbane(), australian()), QStringLiteral("11 Dec 2028"));
}

TEST(DayView, AStepKeepsTheClockTimeAcrossADaylightSavingChange)
{
    // Sydney's clocks went forward on Sunday 1 October 2028.
    const QTimeZone sydney("Australia/Sydney");
    // Monday and Sunday 10:00 are both after the change, Saturday 10:00 is before it, so only the
    // second step back crosses it.
    const QDateTime monday(QDate(2028, 10, 2), QTime(10, 0), sydney);
    const std::optional<QDateTime> sunday = DayView::step(monday, -1, sydney);
    ASSERT_TRUE(sunday);
    const std::optional<QDateTime> saturday = DayView::step(*sunday, -1, sydney);
    ASSERT_TRUE(saturday);
    // The result is converted to Sydney time before it is read, so the check holds whichever zone
    // the returned moment carries.
    EXPECT_EQ(saturday->toTimeZone(sydney).date(), QDate(2028, 9, 30));
    EXPECT_EQ(saturday->toTimeZone(sydney).time(), QTime(10, 0));
    // 23 hours passed between Saturday 10:00 and Sunday 10:00.
    EXPECT_EQ(saturday->secsTo(*sunday), 23 * 3600);
    // Stepping forward again lands on the very moment the step back started from, so going back
    // and forth doesn't drift by the lost hour.
    EXPECT_EQ(DayView::step(*saturday, 1, sydney), sunday);
}

TEST(DayView, CountsAndRowTexts)
{
    // Deals 1 and 3 have arrived and deal 2 has not, which gives 2 of 3; marking deal 2 below
    // completes the count.
    std::vector<HubSpotDeal> deals { arrived(deal("1", "AB1")), deal("2", "CD2", "Sam Ng"), arrived(deal("3", "EF3")) };
    EXPECT_EQ(DayView::arrivedCount(deals), QStringLiteral("2/3 in"));
    EXPECT_FALSE(DayView::allArrived(deals));
    deals[1] = arrived(deals[1]);
    EXPECT_EQ(DayView::arrivedCount(deals), QStringLiteral("3/3 in"));
    EXPECT_TRUE(DayView::allArrived(deals));
    // A day without deals has no count at all, not "0/0 in".
    EXPECT_FALSE(DayView::arrivedCount({}));

    // A deal without a slot shows a dash. The customer's name wins where there is one; without it
    // the second argument is shown in capitals, "ij5" as "IJ5".
    HubSpotDeal booked = deal("4", "gh4 ", "Sam Ng");
    EXPECT_EQ(DayView::slot(booked), QStringLiteral("—"));
    booked.bookingSlot = QStringLiteral("10:00 am - 10:30 am");
    EXPECT_EQ(DayView::slot(booked), QStringLiteral("10:00 am - 10:30 am"));
    EXPECT_EQ(DayView::name(booked), QStringLiteral("Sam Ng"));
    EXPECT_EQ(DayView::name(deal("5", "ij5")), QStringLiteral("IJ5"));

    EXPECT_EQ(DayView::sold(booked), QString());
    // Five products go in and the first three come out in their order, with no mark for the two
    // left out.
    for (const char* product : { "Warranty", "Tint", "Exterior", "Interior", "Service plan" })
        booked.extras.sold.emplace_back(QString::fromUtf8(product), std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(DayView::sold(booked), QStringLiteral("Warranty · Tint · Exterior"));

    // Without a rep the text asks for one; with a rep, a problem takes the place of "Nothing
    // booked".
    EXPECT_EQ(DayView::emptyText(false, std::nullopt), QStringLiteral("Pick who you are, top right."));
    EXPECT_EQ(DayView::emptyText(true, std::nullopt), QStringLiteral("Nothing booked for this day."));
    EXPECT_EQ(DayView::emptyText(true, QStringLiteral("Couldn't read the bookings: 500")),
        QStringLiteral("Couldn't read the bookings: 500"));
}

TEST(DayBookings, AScreenShowsOnlyTheDayItNamesAndNothingOfADayNotYetRead)
{
    const QDateTime today = at(0, 0);
    const QDateTime yesterday = today.addDays(-1);
    // The same list is passed for each case, so whether rows show depends on the held day alone:
    // they show exactly when it equals the day asked for.
    const std::vector<HubSpotDeal> held { deal("1", "AB1") };
    const std::optional<QString> problem = QStringLiteral("Couldn't read the bookings: 500");
    const struct {
        const char* name;
        std::optional<QDateTime> heldDay;
        bool loading;
        std::optional<QString> problem;
        // This tells "not read yet" from "will not be read". With nothing held, no read running
        // and no problem, true shows loading and false shows the empty text.
        bool readable;
        bool rows;
        // Also true before a read has been asked for, so that the screen doesn't claim an empty
        // day it knows nothing about.
        bool showsLoading;
        bool saysEmpty; // the empty text (or the problem) shows
        // The problem is passed on only when our day isn't held and no read is running. Rows
        // already held for our day, or a new read, keep it back.
        std::optional<QString> shownProblem;
    } cases[] = {
        { "our day", today, false, std::nullopt, true, true, false, false, std::nullopt },
        { "our day, read again", today, true, std::nullopt, true, true, true, false, std::nullopt },
        { "another day held while ours is read", yesterday, true, std::nullopt, true, false, true, false, std::nullopt },
        { "another day held, ours not asked yet", yesterday, false, std::nullopt, true, false, true, false,
            std::nullopt },
        { "no day read yet", std::nullopt, false, std::nullopt, true, false, true, false, std::nullopt },
        { "no day read yet, ours being read", std::nullopt, true, std::nullopt, true, false, true, false,
            std::nullopt },
        { "ours failed over another day", yesterday, false, problem, true, false, false, true, problem },
        { "ours failed and is read again", yesterday, true, problem, true, false, true, false, std::nullopt },
        { "ours read again failed: the rows stay", today, false, problem, true, true, false, false, std::nullopt },
        { "no rep or token: never read", std::nullopt, false, std::nullopt, false, false, false, true, std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DayBookings::Shown shown = DayBookings::shown(held, c.heldDay, c.loading, c.problem, today, c.readable);
        EXPECT_EQ(!shown.empty(), c.rows);
        EXPECT_EQ(shown.loading, c.showsLoading);
        EXPECT_EQ(shown.saysEmpty(), c.saysEmpty);
        EXPECT_EQ(shown.problem, c.shownProblem);
    }
}

// Shown, the day is read; a step reads the day stepped to, another rep reads it again; hidden,
// nothing is read.
TEST(DayModel, ReadsItsDayWhileShown)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = test::connected(fixture, "11");
    // Drops the reads that connecting caused, so the lists below hold only what the model asked
    // for.
    test::askedOnceQuiet(fixture);
    DayModel model;
    model.setSession(&session);
    EXPECT_EQ(test::askedOnceQuiet(fixture), QStringList());

    model.setShown(true);
    // Showing it a second time changes nothing, so the list below still holds a single read.
    model.setShown(true);
    EXPECT_EQ(test::askedOnceQuiet(fixture), QStringList { "day" });
    model.step(1);
    EXPECT_EQ(test::askedOnceQuiet(fixture), QStringList { "day" });
    session.settings()->setOwnerID("12");
    EXPECT_EQ(test::askedOnceQuiet(fixture), QStringList { "day" });

    model.setShown(false);
    model.step(1);
    session.settings()->setOwnerID("11");
    // Looked at before askedOnceQuiet, which waits until the requests are answered: a read begun
    // while hidden would be over by then.
    EXPECT_FALSE(session.floor()->dayLoading());
    EXPECT_EQ(test::askedOnceQuiet(fixture), QStringList());
    // The step and the change of rep made while hidden are caught up by one read, not two.
    model.setShown(true);
    EXPECT_EQ(test::askedOnceQuiet(fixture), QStringList { "day" });
}

} // namespace
} // namespace kestrove
