#include "window_sizer.h"

#include <gtest/gtest.h>

namespace kestrove {
namespace {

TEST(WindowSizer, FrameIsTheIdealClampedToTheAreaAndCentredOnIt)
{
    struct Row {
        const char* name;
        QRect area;
        QRect frame;
    };
    const Row rows[] = {
        { "short screen: full height, ideal width", QRect(0, 0, 1440, 800), QRect(380, 0, 680, 800) },
        { "large screen: exactly the ideal", QRect(0, 0, 1920, 1080), QRect(620, 100, 680, 880) },
        { "narrow area: its whole width", QRect(0, 0, 600, 1000), QRect(0, 60, 600, 880) },
        // A second screen to the right, below a menu bar: centred on that area, not on the origin.
        { "offset area", QRect(1920, 25, 1280, 775), QRect(2220, 25, 680, 775) },
    };
    for (const Row& row : rows)
        EXPECT_EQ(WindowSizer::frame(row.area), row.frame) << row.name;
}

} // namespace
} // namespace kestrove
