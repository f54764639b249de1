/*
 * Reduces lists of sold deals to a VASBoard and checks the result: whole-board counts, one line
 * per catalogue product and ranked lines per owner. The deals go in through VASBoard::from, and
 * the rates are worked out afterwards from the finished board. Checked-in and booked counts do not
 * come from the deals, so the rate test sets them on the board by hand.
 */
#include "board_deals.h"
#include "boards/vas_board.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace kestrove;
using test::extra;
using test::Kind;
using test::soldDeal;

namespace {

// Deals made here share the id "d" and the amount "30000", so they differ by owner, products and
// finance alone. The board still counts them separately: it must not merge deals by id.
HubSpotDeal ownedBy(std::optional<QString> owner, std::vector<DealExtras::Extra> sold, Kind finance = Kind::cash)
{
    HubSpotDeal deal = soldDeal("d", "D", "30000", std::move(sold), finance);
    deal.ownerID = std::move(owner);
    return deal;
}

} // namespace

TEST(VASBoard, NoDealsGiveTheEmptyBoardWithoutRates)
{
    VASBoard board = VASBoard::from({});
    EXPECT_EQ(board, VASBoard());
    EXPECT_TRUE(board.lines.empty());
    EXPECT_TRUE(board.reps.empty());
    EXPECT_FALSE(board.showRate());
    EXPECT_FALSE(board.closingRate());
    EXPECT_FALSE(board.financePenetration());
}

TEST(VASBoard, CountsTheDealsAndTheirProducts)
{
    HubSpotDeal recorded = ownedBy("A", { extra("Warranty", 2000), extra("Tint", 700) }, Kind::inHouse);
    recorded.extras.total = 2500; // the deal's own total stands in for its prices
    recorded.extras.payment = "Online Finance";
    recorded.isInterstate = true;
    HubSpotDeal byo = ownedBy("B", { extra("Tint", 650), extra("Mystery", 100) }, Kind::bringYourOwn);
    byo.extras.payment = "paid ONLINE";
    HubSpotDeal cash = ownedBy("", { extra("Roadside", std::nullopt) });
    cash.extras.payment = "Cash";

    const VASBoard board = VASBoard::from({ recorded, ownedBy("B", {}, Kind::inHouse), byo, cash });
    EXPECT_EQ(board.deals, 4);
    // The recorded deal counts at 2500, not 2000 + 700. The byo deal has no total of its own, so
    // its prices add up, Mystery included: 650 + 100. The unpriced Roadside adds nothing.
    EXPECT_DOUBLE_EQ(board.revenue, 2500 + 750);
    EXPECT_EQ(board.bare, 1); // in-house finance does not stop a deal being bare
    EXPECT_EQ(board.inHouse, 2);
    EXPECT_EQ(board.bringYourOwn, 1);
    // "Online Finance" and "paid ONLINE" both count: the word is found in any case and at either
    // end of the text.
    EXPECT_EQ(board.online, 2);
    EXPECT_EQ(board.interstate, 1);
    // The floor figures are the loader's to count: unknown until then.
    EXPECT_EQ(board.checkedIn, std::nullopt);
    EXPECT_EQ(board.booked, std::nullopt);

    // The empty owner is in no rep line.
    ASSERT_EQ(board.reps.size(), 2u);
    // B has less revenue than A but two cars to one, and cars rank first.
    EXPECT_EQ(board.reps[0], (VASBoard::RepLine { "B", 2, 750, 1 }));
    EXPECT_EQ(board.reps[1], (VASBoard::RepLine { "A", 1, 2500, 1 }));

    // Every catalogue product, sold or not; Mystery has no line.
    ASSERT_EQ(board.lines.size(), 12u);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(board.lines[i].product, DealExtras::catalogue()[i]);
    // The last figure is units sold over all deals, 1 / 4. Revenue is the product's own price of
    // 2000; the deal's total of 2500 is not spread over its lines.
    EXPECT_EQ(board.lines[0], (VASBoard::Line { "Warranty", 1, 2000, 0.25 }));
    EXPECT_EQ(board.lines[5], (VASBoard::Line { "Tint", 2, 1350, 0.5 }));
    // A product without a price still counts as sold, at a revenue of 0.
    EXPECT_EQ(board.lines[7], (VASBoard::Line { "Roadside", 1, 0, 0.25 }));
    EXPECT_EQ(board.lines[1], (VASBoard::Line { "Platinum", 0, 0, 0 }));
}

TEST(VASBoard, RepsWithEqualCarsRankByRevenue)
{
    const VASBoard board = VASBoard::from(
        { ownedBy("low", { extra("Tint", 600) }), ownedBy("high", { extra("Tint", 900) }), ownedBy("none", {}) });
    ASSERT_EQ(board.reps.size(), 3u);
    // The deals went in as low, high, none, so this order can come only from the revenues 900, 600
    // and 0.
    EXPECT_EQ(board.reps[0].ownerID, "high");
    EXPECT_EQ(board.reps[1].ownerID, "low");
    EXPECT_EQ(board.reps[2].ownerID, "none");
}

TEST(VASBoard, AProductSoldTwiceOnOneDealAttachesAboveOne)
{
    const VASBoard board = VASBoard::from({ ownedBy("A", { extra("Tint", 600), extra("Tint", 600) }) });
    // Two units over one deal give 2: the rate counts units, not deals having the product, and is
    // not capped at 1.
    EXPECT_EQ(board.lines[5], (VASBoard::Line { "Tint", 2, 1200, 2 }));
}

TEST(VASBoard, RatesNeedKnownCountsAndADivisorOfAtLeastOne)
{
    struct Case {
        std::optional<int> checkedIn;
        std::optional<int> booked;
        std::optional<double> show;
        std::optional<double> closing;
    };
    // Two deals, one of them in-house.
    VASBoard board = VASBoard::from({ ownedBy("A", {}, Kind::inHouse), ownedBy("A", {}) });
    // Show rate is checked in over booked, 8 / 10 = 0.8; closing rate is deals over checked in, 2
    // / 8 = 0.25. A known 0 on top gives a rate of 0, while a 0 or unknown divisor gives none.
    for (const Case& c : { Case { 0, 0, std::nullopt, std::nullopt }, Case { 4, 0, std::nullopt, 0.5 },
             Case { 0, 5, 0.0, std::nullopt }, Case { 8, 10, 0.8, 0.25 },
             Case { std::nullopt, 10, std::nullopt, std::nullopt }, Case { 8, std::nullopt, std::nullopt, 0.25 } }) {
        board.checkedIn = c.checkedIn;
        board.booked = c.booked;
        EXPECT_EQ(board.showRate(), c.show) << c.checkedIn.value_or(-1) << "/" << c.booked.value_or(-1);
        EXPECT_EQ(board.closingRate(), c.closing) << c.checkedIn.value_or(-1) << "/" << c.booked.value_or(-1);
        EXPECT_EQ(board.financePenetration(), 0.5);
    }
}
