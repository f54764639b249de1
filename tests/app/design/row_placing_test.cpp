/*
 * Runs RowPlacing::place over a table of item sizes and options and compares the rectangles and
 * the total size it returns.
 */
#include "row_placer.h"

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using Sizes = std::vector<QSizeF>;
using Rects = std::vector<QRectF>;

TEST(RowPlacing, Placing)
{
    // The options are side by side or stacked, the gap, and the alignment across the run. Heights
    // 5, 20 and 0, each 10 wide, side by side with gap 2, start at x 0, 12 and 24; standing on the
    // bottom of the tallest puts them at y 15, 0 and 20, and the total is 34 by 20.
    const struct {
        const char* name;
        Sizes sizes;
        RowPlacing::Options options;
        Rects rows;
        QSizeF size;
    } cases[] = {
        { "nothing", {}, { false, 6, Qt::AlignLeft }, {}, { 0, 0 } },
        { "one under another, spaced", { { 100, 20 }, { 100, 30 } }, { false, 6, Qt::AlignLeft },
            { { 0, 0, 100, 20 }, { 0, 26, 100, 30 } }, { 100, 56 } },
        { "centred in the widest", { { 60, 10 }, { 100, 10 } }, { false, 0, Qt::AlignHCenter },
            { { 20, 0, 60, 10 }, { 0, 10, 100, 10 } }, { 100, 20 } },
        { "side by side, centred in the tallest", { { 40, 10 }, { 50, 30 } }, { true, 5, Qt::AlignVCenter },
            { { 0, 10, 40, 10 }, { 45, 0, 50, 30 } }, { 95, 30 } },
        { "side by side, standing on the bottom", { { 10, 5 }, { 10, 20 }, { 10, 0 } }, { true, 2, Qt::AlignBottom },
            { { 0, 15, 10, 5 }, { 12, 0, 10, 20 }, { 24, 20, 10, 0 } }, { 34, 20 } },
        { "a row of no height still takes its place and its gap", { { 10, 0 }, { 10, 8 } }, { false, 4, Qt::AlignLeft },
            { { 0, 0, 10, 0 }, { 0, 4, 10, 8 } }, { 10, 12 } },
    };
    for (const auto& c : cases) {
        const RowPlacing::Placed placed = RowPlacing::place(c.sizes, c.options);
        EXPECT_EQ(placed.rows, c.rows) << c.name;
        EXPECT_EQ(placed.size, c.size) << c.name;
    }
}

} // namespace
} // namespace kestrove
