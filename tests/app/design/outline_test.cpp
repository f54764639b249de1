#include "outline.h"

#include <gtest/gtest.h>

namespace kestrove {
namespace {

TEST(Outline, InnerEdgeOfAnItemWithoutRoomIsNoPath)
{
    // Not laid out yet: nothing to draw, and no path of blanks for the shape to parse.
    EXPECT_TRUE(Outline::innerEdge(0, 0, 16, 1).isEmpty());
    EXPECT_TRUE(Outline::innerEdge(-60, 44, 26, 1).isEmpty());
    // Too thin for the band's inner edge: the outline alone.
    EXPECT_EQ(Outline::innerEdge(2, 40, 16, 1), Outline::roundedRect(0, 0, 2, 40, 16));
    const QString band = Outline::innerEdge(200, 100, 16, 1);
    EXPECT_EQ(band, Outline::roundedRect(0, 0, 200, 100, 16) + u' ' + Outline::roundedRect(1, 1, 198, 98, 15));
    EXPECT_EQ(band.trimmed(), band);
}

} // namespace
} // namespace kestrove
