#include "clock.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <limits>

namespace kestrove {
namespace {

TEST(Clock, Text)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        { 0, "00:00" },
        { 59.9, "00:59" }, // cut, never rounded up
        { 754, "12:34" },
        { 3599.99, "59:59" },
        { 3600, "1:00:00" },
        { 36125, "10:02:05" },
        { 360000, "100:00:00" }, // hours are not bounded
        { -1, "00:00" },
        { -0.5, "00:00" },
        { std::numeric_limits<double>::quiet_NaN(), "00:00" },
        { std::numeric_limits<double>::infinity(), "00:00" },
        { -std::numeric_limits<double>::infinity(), "00:00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Clock::text(c.seconds), QLatin1String(c.text)) << c.seconds;
    // Beyond any real time the text still reads as hours, minutes and seconds.
    EXPECT_TRUE(Clock::text(1e30).contains(QRegularExpression(QStringLiteral("^\\d+:\\d\\d:\\d\\d$"))));
}

} // namespace
} // namespace kestrove
