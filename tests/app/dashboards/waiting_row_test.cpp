/*
 * Checks the minutes, colour tone and texts of a waiting customer's row. Each call takes the
 * customer and, where it matters, an optional greeting and a fixed `now`. Without a greeting, time
 * counts from check-in and the tone rises with the wait; with one, time counts from the greeting
 * and the tone is "good".
 */
#include "waiting_row.h"

#include "dashboard_fixtures.h"

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using test::at;
using test::australian;
using test::brisbane;
using test::greeting;
using test::waitingSince;

const QDateTime midday = at(12, 0);

// Each change of tone is tested on both sides: 19:59 is still 19 minutes and "accent", while 20:00
// is "warning"; 39:59 and 40:00 do the same for "recording".
TEST(WaitingRow, MinutesAndColourBeforeAGreeting)
{
    const struct {
        qint64 secondsWaited;
        qint64 minutes;
        const char* tone;
    } cases[] = {
        { 0, 0, "accent" },
        { 19 * 60 + 59, 19, "accent" },
        { 20 * 60, 20, "warning" },
        { 39 * 60 + 59, 39, "warning" },
        { 40 * 60, 40, "recording" },
        { 3 * 3600, 180, "recording" },
        { -5 * 60, 0, "accent" }, // checked in after `now`
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.secondsWaited);
        // A negative wait moves the check-in past `now`: -300 seconds gives 12:05, which must
        // count as 0 minutes, not -5.
        const WaitingCustomer person = waitingSince("1", midday.addSecs(-c.secondsWaited));
        EXPECT_EQ(WaitingRow::minutes(person, std::nullopt, midday), c.minutes);
        EXPECT_EQ(WaitingRow::tone(person, std::nullopt, midday), QString::fromUtf8(c.tone));
    }
}

TEST(WaitingRow, AGreetingCountsFromItselfInGood)
{
    // Three hours of waiting would be "recording" by itself, so "good" below shows that the
    // greeting takes over. Its 7 minutes 30 seconds count as 7.
    const WaitingCustomer person = waitingSince("1", midday.addSecs(-3 * 3600));
    EXPECT_EQ(WaitingRow::minutes(person, greeting("1", midday.addSecs(-7 * 60 - 30)), midday), 7);
    EXPECT_EQ(WaitingRow::tone(person, greeting("1", midday.addSecs(-7 * 60)), midday), QStringLiteral("good"));
    // A greeting after `now` (another computer's clock) counts below zero.
    EXPECT_EQ(WaitingRow::minutes(person, greeting("1", midday.addSecs(3 * 60)), midday), -3);
}

TEST(WaitingRow, StatusNameAndHelp)
{
    WaitingCustomer person = waitingSince("1", at(9, 5), QStringLiteral("QLD"), QStringLiteral("Mia Chen"));
    EXPECT_EQ(WaitingRow::status(person, std::nullopt, brisbane(), australian()), QStringLiteral("in at 9:05 AM"));
    EXPECT_EQ(WaitingRow::status(person, greeting("1", midday, QStringLiteral("Sam Lee")), brisbane(), australian()),
        QStringLiteral("with Sam Lee"));
    // A greeting made without a rep's name still changes the status, to a general wording.
    EXPECT_EQ(WaitingRow::status(person, greeting("1", midday), brisbane(), australian()), QStringLiteral("with a rep"));
    EXPECT_EQ(WaitingRow::startHelp(person), QStringLiteral("Sit down with Mia Chen"));
    EXPECT_EQ(WaitingRow::state(person), QStringLiteral("QLD"));

    // With no customer name, both the name and the help fall back to the reference.
    person.customer.reset();
    person.state = QString();
    EXPECT_EQ(WaitingRow::name(person), QStringLiteral("REF1"));
    EXPECT_EQ(WaitingRow::startHelp(person), QStringLiteral("Sit down with REF1"));
    EXPECT_FALSE(WaitingRow::state(person));
}

} // namespace
} // namespace kestrove
