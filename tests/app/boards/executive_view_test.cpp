/*
 * Checks the functions that turn an ExecutiveBoard into the texts, colours, bar heights and shares
 * on screen. They need no session and no CRM: a test fills a board by hand, passes it in and
 * compares the rows that come back. The flag given to bars() and products() says whether the bars
 * have grown; without it they stay at their least size.
 */
#include "executive_view.h"

#include <gtest/gtest.h>

#include <limits>

// A namespace of its own: batched with other tests, its names and using-directives meet none of theirs.
namespace kestrove::executive_view_test {
namespace {

using namespace ExecutiveView;

// Days fall in March 2026, and the last field stays zero because these tests do not look at it.
ExecutiveBoard::Day day(int date, int cars, double vas)
{
    return { QDate(2026, 3, date).startOfDay(), cars, vas, 0 };
}

TEST(ExecutiveTiles, TheEmptyBoardShowsZerosAndADash)
{
    const ExecutiveBoard empty;
    const auto got = tiles(empty);
    ASSERT_EQ(got.size(), 5u);
    QStringList labels, values;
    for (const Tile& tile : got) {
        labels << tile.label;
        values << tile.value;
    }
    EXPECT_EQ(labels, QStringList({ "cars", "VAS margin", "per car", "finance pen.", "sold bare" }));
    // With no cars the finance rate has nothing to divide by and reads the dash, while the margin
    // per car reads $0.
    EXPECT_EQ(values, QStringList({ "0", "$0", "$0", "—", "0" }));
    EXPECT_EQ(got[4].colour, "secondary");
    EXPECT_EQ(bestDay(empty), "");
    EXPECT_TRUE(bars(empty, true).empty());
    EXPECT_TRUE(sites(empty).empty());
    EXPECT_TRUE(products(empty, true).empty());
}

TEST(ExecutiveTiles, FiguresAreCutTowardZero)
{
    ExecutiveBoard board;
    board.cars = 7;
    board.vas = 13999.93; // 1999.99 a car
    board.inHouse = 3;
    board.bare = 1;
    auto got = tiles(board);
    EXPECT_EQ(got[1].value, "$13,999");
    // 13999.93 over 7 cars is 1999.99, cut to 1999 and not rounded to 2000. The total is grouped
    // by thousands but the figure per car is not. Finance is 3 of 7, or 42.86%, cut to 42%.
    EXPECT_EQ(got[2].value, "$1999");
    EXPECT_EQ(got[3].value, "42%");
    EXPECT_EQ(got[4].colour, "warning");
    board.vas = -250.5;
    board.cars = 1;
    got = tiles(board);
    // Cutting toward zero turns -250.5 into -250, where rounding down would give -251. The minus
    // sign follows the dollar sign.
    EXPECT_EQ(got[1].value, "$-250");
    EXPECT_EQ(got[2].value, "$-250");
}

// A figure that could not be worked out reads the dash, never $0.
TEST(ExecutiveTiles, AnAmountThatIsNotANumberReadsADash)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ExecutiveBoard board;
    board.cars = 2;
    board.vas = nan;
    board.days = { day(10, 2, nan) };
    board.sites = { { "QLD", 2, nan, 1, 0 } };
    board.products = { { "Tint", nan, 1 } };
    const auto got = tiles(board);
    EXPECT_EQ(got[1].value, "—");
    EXPECT_EQ(got[2].value, "—");
    // Only the two amounts turn to dashes; finance rests on counts, 1 of 2 cars, and still reads
    // 50%.
    EXPECT_EQ(sites(board)[0], (SiteRow { "QLD", "2", "—", "—", "50%", "0", "secondary" }));
    EXPECT_EQ(products(board, true)[0].margin, "—");
    EXPECT_EQ(products(board, true)[0].attach, "50%");
}

TEST(ExecutiveDays, TiedPeaksBothReachTheTopAndTheEarlierIsBest)
{
    ExecutiveBoard board;
    // The peak is 3250, so the 11th, with 1625, draws half of 108, which is 54. It has margin
    // without a car.
    board.days = { day(10, 2, 3250), day(11, 0, 1625), day(14, 4, 3250) };
    EXPECT_EQ(bestDay(board), "best Tue 10 · $3,250");

    const auto grown = bars(board, true);
    ASSERT_EQ(grown.size(), 3u);
    EXPECT_EQ(grown[0], (Bar { "2", true, 108, true, "10" }));
    EXPECT_EQ(grown[1], (Bar { "0", false, 54, false, "11" }));
    EXPECT_EQ(grown[2], (Bar { "4", true, 108, true, "14" }));

    for (const Bar& bar : bars(board, false))
        EXPECT_EQ(bar.height, 3);
}

TEST(ExecutiveDays, DaysWithoutMarginStayAtTheLeastAndAllArePeaks)
{
    ExecutiveBoard board;
    board.days = { day(2, 1, 0), day(3, 1, 0) };
    for (const Bar& bar : bars(board, true)) {
        // The peak is zero here, so no height can be scaled from it. Each day equals that peak,
        // which makes them all peaks.
        EXPECT_EQ(bar.height, 3);
        EXPECT_TRUE(bar.peak);
    }
    // A day that lost money draws no higher than the least either.
    board.days = { day(2, 1, -400), day(3, 1, 800) };
    EXPECT_EQ(bars(board, true)[0].height, 3);
    EXPECT_EQ(bars(board, true)[1].height, 108);
}

TEST(ExecutiveSites, OneRowPerState)
{
    ExecutiveBoard board;
    board.sites = { { "QLD", 4, 8000.5, 1, 0 }, { "VIC", 0, 0, 0, 2 } };
    const auto rows = sites(board);
    ASSERT_EQ(rows.size(), 2u);
    // 8000.5 over 4 cars is 2000.125, shown as $2000, and 1 of 4 is 25%. VIC sold no car, so its
    // finance rate is a dash, and its 2 bare sales turn the colour to warning.
    EXPECT_EQ(rows[0], (SiteRow { "QLD", "4", "$8,000", "$2000", "25%", "0", "secondary" }));
    EXPECT_EQ(rows[1], (SiteRow { "VIC", "0", "$0", "$0", "—", "2", "warning" }));
}

TEST(ExecutiveProducts, TheFirstEightScaledToTheTop)
{
    ExecutiveBoard board;
    board.cars = 20;
    for (int index = 0; index < 12; ++index)
        board.products.push_back({ QStringLiteral("P%1").arg(index), 1200.0 - 100 * index, 12 - index });
    // Half of P0's 1200 gives a share of 0.5. This also puts P1 below P2's 1000, yet P1 stays
    // second: rows keep the board's order.
    board.products[1].margin = 600;
    const auto rows = products(board, true);
    ASSERT_EQ(rows.size(), 8u);
    // P0 was taken 12 times over 20 cars, hence 60%.
    EXPECT_EQ(rows[0], (ProductRow { "P0", 1.0, true, "60%", "$1,200" }));
    EXPECT_EQ(rows[1].share, 0.5);
    EXPECT_FALSE(rows[1].top);
    EXPECT_EQ(rows[7].product, "P7");
    for (const ExecutiveView::ProductRow& row : products(board, false))
        EXPECT_EQ(row.share, 0);
    EXPECT_EQ(attachedTo(board), "attached to 20 cars");
}

TEST(ExecutiveProducts, WithoutCarsTheRateIsOverOneAndAZeroTopKeepsTheLeast)
{
    ExecutiveBoard board;
    board.products = { { "Tint", 0, 3 }, { "Mats", 0, 1 } };
    const auto rows = products(board, true);
    // The divisor is held at one when there are no cars, so 3 taken reads 300% and 1 reads 100%.
    EXPECT_EQ(rows[0].attach, "300%");
    EXPECT_EQ(rows[1].attach, "100%");
    EXPECT_EQ(rows[0].share, 0);
    EXPECT_EQ(rows[1].share, 0);
    EXPECT_EQ(attachedTo(board), "attached to 0 cars");
}

} // namespace
} // namespace kestrove::executive_view_test
