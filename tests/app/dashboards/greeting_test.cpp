/*
 * Checks the two lines of the dashboard's greeting: the salutation, chosen by the hour in a given
 * zone and ended with the first name, and the date line, worded by the locale and without a year.
 * Both depend only on the arguments passed in, so the tests use fixed moments and need no set-up.
 */
#include "greeting.h"

#include "dashboard_fixtures.h"

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using test::at;
using test::australian;
using test::brisbane;

TEST(Greeting, SalutationByTheHourWithTheFirstName)
{
    // The times sit on both sides of each border: the last second of the morning and noon itself,
    // then the last second before 17:00 and 17:00 itself. Half past midnight already counts as
    // morning.
    const struct {
        QDateTime now;
        QString name;
        QString expected;
    } cases[] = {
        { at(11, 59, 59), QStringLiteral("Sam Lee"), QStringLiteral("Good morning, Sam") },
        { at(12, 0), QStringLiteral("Sam Lee"), QStringLiteral("Good afternoon, Sam") },
        { at(16, 59, 59), QStringLiteral("Sam Lee"), QStringLiteral("Good afternoon, Sam") },
        { at(17, 0), QStringLiteral("Sam Lee"), QStringLiteral("Good evening, Sam") },
        { at(0, 30), QStringLiteral("Sam Lee"), QStringLiteral("Good morning, Sam") },
        // Only spaces separate; empty pieces are dropped.
        { at(9, 0), QStringLiteral("  Sam  Lee"), QStringLiteral("Good morning, Sam") },
        { at(9, 0), QStringLiteral("Jo\tAnne Ng"), QStringLiteral("Good morning, Jo\tAnne") },
        { at(9, 0), QStringLiteral("   "), QStringLiteral("Good morning") },
        { at(9, 0), QString(), QStringLiteral("Good morning") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.now.toString(Qt::ISODate).toStdString() + " " + c.name.toStdString());
        EXPECT_EQ(Greeting::salutation(c.now, brisbane(), c.name), c.expected);
    }
}

TEST(Greeting, TheHourIsTheZonesNotTheMomentsOwn)
{
    // 01:30 UTC is 11:30 in Brisbane.
    const QDateTime utc(QDate(2028, 12, 12), QTime(1, 30), QTimeZone::utc());
    // At 01:30 the moment's own hour would say morning as well, so this alone doesn't prove the
    // zone is used; Perth, at 09:30, gives morning too.
    EXPECT_EQ(Greeting::salutation(utc, brisbane(), QStringLiteral("Sam")), QStringLiteral("Good morning, Sam"));
    EXPECT_EQ(Greeting::salutation(utc, QTimeZone("Australia/Perth"), QStringLiteral("Sam")),
        QStringLiteral("Good morning, Sam"));
    // This is the check that tells them apart: 02:30 UTC is 12:30 in Brisbane, so the zone's hour
    // gives afternoon where the moment's own would give morning.
    EXPECT_EQ(Greeting::salutation(utc.addSecs(3600), brisbane(), QString()), QStringLiteral("Good afternoon"));
}

TEST(Greeting, DateLineHasTheWeekdayDayAndMonthWithoutTheYear)
{
    EXPECT_EQ(Greeting::dateLine(at(9, 0), brisbane(), australian()), QStringLiteral("Tuesday 12 December"));
    // Just before midnight in Brisbane is already the next day further east.
    EXPECT_EQ(Greeting::dateLine(at(23, 30), QTimeZone("Pacific/Auckland"), australian()),
        QStringLiteral("Wednesday 13 December"));
    // The order of day and month and the comma come from the locale; only the year is taken out.
    const QString american = Greeting::dateLine(at(9, 0), brisbane(), QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(american, QStringLiteral("Tuesday, December 12"));
    // Just the missing year and the German weekday are checked, which leaves the exact punctuation
    // to Qt's locale data.
    const QString german = Greeting::dateLine(at(9, 0), brisbane(), QLocale(QLocale::German, QLocale::Germany));
    EXPECT_FALSE(german.contains(QStringLiteral("2028"))) << german.toStdString();
    EXPECT_TRUE(german.contains(QStringLiteral("Dienstag"))) << german.toStdString();
}

} // namespace
} // namespace kestrove
