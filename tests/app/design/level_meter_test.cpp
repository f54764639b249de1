#include "level_meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrove {
namespace {

TEST(LevelMeter, RecordButtonSwellsWithTheLevel)
{
    const struct {
        float level;
        double ring, halo;
    } cases[] = {
        { -60, 148, 148 },
        { -52, 148, 148 },
        { -26, 171, 160 },
        { 0, 194, 172 },
        { 3, 194, 172 },
        { -std::numeric_limits<float>::infinity(), 148, 148 },
        { std::numeric_limits<float>::quiet_NaN(), 148, 148 },
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(LevelMeter::ringDiameter(c.level), c.ring) << c.level;
        EXPECT_DOUBLE_EQ(LevelMeter::haloDiameter(c.level), c.halo) << c.level;
    }
}

TEST(LevelMeter, BarsLightUpToTheLevel)
{
    const auto lit = [](int bars, float level) {
        std::vector<int> on;
        for (int i = 0; i < bars; ++i) {
            if (LevelMeter::barLit(i, bars, level))
                on.push_back(i);
        }
        return on;
    };
    EXPECT_EQ(lit(10, -52), std::vector<int> {});
    EXPECT_EQ(lit(10, -70), std::vector<int> {});
    EXPECT_EQ(lit(10, -26), (std::vector<int> { 0, 1, 2, 3, 4 }));
    EXPECT_EQ(lit(10, 0), (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    EXPECT_EQ(lit(0, 0), std::vector<int> {});
    EXPECT_FALSE(LevelMeter::barLit(10, 10, 0)); // past the row
}

TEST(LevelMeter, BarHeightsRepeatEveryFive)
{
    const double heights[] = { 5, 7.4, 9.8, 12.2, 14.6, 5, 7.4 };
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(LevelMeter::barHeight(i), heights[i], 1e-9) << i;
}

} // namespace
} // namespace kestrove
