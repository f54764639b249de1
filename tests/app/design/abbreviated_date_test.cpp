#include "abbreviated_date.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace kestrove {
namespace {

TEST(AbbreviatedDate, FollowsTheLocale)
{
    const QDate date(2026, 11, 4);
    EXPECT_EQ(abbreviatedDate(date, QLocale(QLocale::English, QLocale::Australia)), "4 Nov 2026");
    EXPECT_EQ(abbreviatedDate(date, QLocale(QLocale::English, QLocale::UnitedStates)), "Nov 4, 2026");
    const QString german = abbreviatedDate(date, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(german.startsWith("4.")) << german.toStdString();
    EXPECT_TRUE(german.endsWith("2026")) << german.toStdString();
    EXPECT_FALSE(german.contains("Mittwoch")) << german.toStdString();
}

} // namespace
} // namespace kestrove
