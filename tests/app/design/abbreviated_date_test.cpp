/*
 * Checks that a date is shortened in the order and punctuation of the locale passed in, with the
 * weekday left out wherever that locale puts it.
 */
#include "abbreviated_date.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace kestrove {
namespace {

TEST(AbbreviatedDate, FollowsTheLocale)
{
    // A Wednesday, hence the German "Mittwoch" that must not appear below.
    const QDate date(2026, 11, 4);
    EXPECT_EQ(abbreviatedDate(date, QLocale(QLocale::English, QLocale::Australia)), "4 Nov 2026");
    EXPECT_EQ(abbreviatedDate(date, QLocale(QLocale::English, QLocale::UnitedStates)), "Nov 4, 2026");
    // Only the ends and the missing weekday are checked, which leaves the form of the German month
    // open.
    const QString german = abbreviatedDate(date, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(german.startsWith("4.")) << german.toStdString();
    EXPECT_TRUE(german.endsWith("2026")) << german.toStdString();
    EXPECT_FALSE(german.contains("Mittwoch")) << german.toStdString();
}

// A weekday that comes last goes with the comma before it.
TEST(AbbreviatedDate, DropsAWeekdayThatComesLast)
{
    const QDate date(2026, 11, 4);
    EXPECT_EQ(abbreviatedDate(date, QLocale(QLocale::Hungarian, QLocale::Hungary)), "2026. nov. 4.");
    EXPECT_EQ(abbreviatedDate(date, QLocale(QLocale::Korean, QLocale::SouthKorea)), "2026년 11월 4일");
}

} // namespace
} // namespace kestrove
