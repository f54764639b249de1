#include "flow_row.h"

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using Sizes = std::vector<QSizeF>;
using Corners = std::vector<QPointF>;

TEST(FlowLayout, Measuring)
{
    const struct {
        const char* name;
        Sizes items;
        std::optional<double> width;
        double spacing;
        QSizeF expected;
    } cases[] = {
        { "nothing", {}, 200, 8, { 0, 0 } },
        { "nothing, no gaps", {}, std::nullopt, 0, { 0, 0 } },
        { "default width wraps the third", { { 150, 20 }, { 150, 20 }, { 150, 20 } }, std::nullopt, 8, { 308, 48 } },
        { "a child wider than the row", { { 400, 30 } }, 300, 8, { 300, 30 } },
        { "one row that fits", { { 50, 10 }, { 60, 14 } }, 200, 4, { 114, 14 } },
        { "rows of different heights", { { 100, 10 }, { 100, 30 }, { 100, 12 } }, 220, 5, { 205, 47 } },
        { "exactly full", { { 100, 10 }, { 100, 10 } }, 210, 10, { 210, 10 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlowLayout::measure(c.items, c.width, c.spacing), c.expected) << c.name;
}

TEST(FlowLayout, Placing)
{
    const struct {
        const char* name;
        QRectF bounds;
        Sizes items;
        double spacing;
        Corners expected;
    } cases[] = {
        { "nothing", { 0, 0, 100, 100 }, {}, 8, {} },
        { "a row that wraps", { 0, 0, 320, 100 }, { { 150, 20 }, { 150, 20 }, { 150, 20 } }, 8,
            { { 0, 0 }, { 158, 0 }, { 0, 28 } } },
        { "a child wider than the row stays alone at full width", { 0, 0, 300, 100 },
            { { 400, 30 }, { 50, 10 } }, 8, { { 0, 0 }, { 0, 38 } } },
        { "rows start below the tallest of the row above", { 10, 20, 220, 100 },
            { { 100, 10 }, { 100, 30 }, { 100, 12 } }, 5, { { 10, 20 }, { 115, 20 }, { 10, 55 } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FlowLayout::place(c.bounds, c.items, c.spacing), c.expected) << c.name;
}

} // namespace
} // namespace kestrove
