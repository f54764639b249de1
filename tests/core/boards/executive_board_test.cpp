/*
 * Groups sold deals by local calendar day, by state and by product through ExecutiveBoard::from,
 * and checks the totals, the orderings and the figures derived from them. soldOn() and local()
 * build deals with a chosen moment and state, and the time zone passed to from() decides which day
 * a sale belongs to. Margin on this board means products and in-house finance, without the car's
 * own margin.
 */
#include "board_deals.h"
#include "boards/executive_board.h"
#include "test_support.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace kestrove;
using namespace kestrove::test;
using test::extra;
using test::Kind;
using test::soldDeal;

namespace {

// Brisbane stays at UTC+10 all year, so the days in most of these tests are a plain 24 hours long.
const QTimeZone brisbaneZone("Australia/Brisbane");

HubSpotDeal soldOn(const QString& id, std::optional<QDateTime> at, std::optional<QString> state,
    std::vector<DealExtras::Extra> sold = {}, Kind finance = Kind::cash)
{
    // The amount is the same for each deal, because the car's margin does not enter the board's
    // figures. The id doubles as the name.
    HubSpotDeal deal = soldDeal(id, id, "30000", std::move(sold), finance);
    deal.soldAt = std::move(at);
    deal.siteState = std::move(state);
    return deal;
}

QDateTime local(int day, int hour, const QTimeZone& zone = brisbaneZone)
{
    return QDateTime(QDate(2024, 5, day), QTime(hour, 0), zone);
}

} // namespace

TEST(ExecutiveBoard, NoDealsGiveTheEmptyBoard)
{
    const auto board = ExecutiveBoard::from({}, test::boardPlan());
    EXPECT_EQ(board, ExecutiveBoard());
    EXPECT_TRUE(board.sites.empty());
    EXPECT_TRUE(board.products.empty());
    // With no cars the average is a plain 0, while the finance rate is absent, since a share of no
    // cars has no meaning.
    EXPECT_EQ(board.perCar(), 0);
    EXPECT_FALSE(board.financePenetration());
    EXPECT_FALSE(board.bestDay());
}

TEST(ExecutiveBoard, BreaksTheDealsDownByDayStateAndProduct)
{
    const std::vector<HubSpotDeal> deals {
        // In-house finance with nothing added: the finance income, and not bare.
        soldOn("1", local(2, 9), "QLD", {}, Kind::inHouse),
        // Later the same day; the unpriced Roadside counts as attached, earns nothing, and the deal is not bare.
        soldOn("2", local(2, 17), "QLD", { extra("Tint", 695), extra("Roadside", std::nullopt) }),
        soldOn("3", local(3, 11), "NSW", {}, Kind::bringYourOwn), // bare
        soldOn("4", std::nullopt, std::nullopt, { extra("Warranty", 2200) }), // on no day, under "Other"
    };
    const auto board = ExecutiveBoard::from(deals, test::boardPlan(), brisbaneZone);

    EXPECT_EQ(board.cars, 4);
    // The finance income counts towards vas: 300 + 421.82 + 1000 = 1721.82, or 430.45 for each of
    // the four cars. The 400 each car earns by itself is left out.
    EXPECT_NEAR(board.vas, 300 + tint + warranty, 1e-9);
    EXPECT_EQ(board.inHouse, 1);
    // A deal is bare when it has neither a product nor in-house finance. Finance brought by the
    // customer does not save deal 3 from that.
    EXPECT_EQ(board.bare, 1);
    EXPECT_NEAR(board.perCar(), (300 + tint + warranty) / 4, 1e-9);
    EXPECT_EQ(board.financePenetration(), 0.25);

    // Deal 4 has no sale time, so the days hold three cars between them while the board counts
    // four.
    ASSERT_EQ(board.days.size(), 2u);
    EXPECT_EQ(board.days[0].date, local(2, 0));
    EXPECT_EQ(board.days[0].cars, 2);
    EXPECT_NEAR(board.days[0].vas, 300 + tint, 1e-9);
    EXPECT_EQ(board.days[0].inHouse, 1);
    EXPECT_NEAR(board.days[0].perCar(), (300 + tint) / 2, 1e-9);
    EXPECT_EQ(board.days[1], (ExecutiveBoard::Day { local(3, 0), 1, 0, 0 }));
    ASSERT_TRUE(board.bestDay());
    EXPECT_EQ(board.bestDay()->date, local(2, 0));

    // States are ordered by number of cars, most first, which puts QLD with two ahead of the
    // others.
    ASSERT_EQ(board.sites.size(), 3u);
    EXPECT_EQ(board.sites[0].state, "QLD");
    EXPECT_EQ(board.sites[0].cars, 2);
    EXPECT_EQ(board.sites[0].inHouse, 1);
    EXPECT_EQ(board.sites[0].bare, 0);
    EXPECT_EQ(board.sites[0].financePenetration(), 0.5);
    // One car each: first come, first shown.
    EXPECT_EQ(board.sites[1], (ExecutiveBoard::Site { "NSW", 1, 0, 0, 1 }));
    EXPECT_EQ(board.sites[2].state, "Other");
    EXPECT_NEAR(board.sites[2].vas, warranty, 1e-9);

    // Products run from the highest margin down: 1000, 421.82 and 0. Roadside keeps its entry with
    // one sale, unlike in the commission statement, which leaves out products that earned nothing.
    ASSERT_EQ(board.products.size(), 3u);
    EXPECT_EQ(board.products[0].product, "Warranty");
    EXPECT_EQ(board.products[1].product, "Tint");
    EXPECT_EQ(board.products[2], (ExecutiveBoard::Product { "Roadside", 0, 1 }));
    // Finance income has no product entry.
    double products = 0;
    for (const auto& product : board.products)
        products += product.margin;
    EXPECT_NEAR(products, board.vas - 300, 1e-9);
}

TEST(ExecutiveBoard, BestDayIsTheOlderOfTwoEqualDays)
{
    // The deals arrive as 9, 4 and 6 May, so the oldest day in front shows that days are sorted by
    // date. The 9th and the 4th each have one tint, and the tie goes to the 4th.
    const auto board = ExecutiveBoard::from(
        { soldOn("1", local(9, 10), "QLD", { extra("Tint", 695) }),
            soldOn("2", local(4, 10), "QLD", { extra("Tint", 695) }), soldOn("3", local(6, 10), "QLD") },
        test::boardPlan(), brisbaneZone);
    ASSERT_EQ(board.days.size(), 3u);
    EXPECT_EQ(board.days[0].date, local(4, 0));
    EXPECT_EQ(board.bestDay()->date, local(4, 0));
}

TEST(ExecutiveBoard, DaysAreTheLocalCalendarsAcrossADaylightSavingChange)
{
    // Sydney leaves daylight saving at 3 am on 7 April 2024: that day lasts 25 hours.
    const QTimeZone sydney("Australia/Sydney");
    const QDateTime justAfterMidnight(QDate(2024, 4, 7), QTime(0, 15), sydney); // +11:00
    // This sale is 24.5 hours after the day began, so a day taken as midnight plus 24 hours would
    // put it on 8 April.
    const QDateTime lateEvening(QDate(2024, 4, 7), QTime(23, 30), sydney); // +10:00
    const QDateTime dayBefore(QDate(2024, 4, 6), QTime(23, 59), sydney);
    const std::vector<HubSpotDeal> deals { soldOn("1", lateEvening, "NSW"), soldOn("2", justAfterMidnight, "NSW"),
        soldOn("3", dayBefore, "NSW") };

    const auto inSydney = ExecutiveBoard::from(deals, test::boardPlan(), sydney);
    ASSERT_EQ(inSydney.days.size(), 2u);
    EXPECT_EQ(inSydney.days[0].date, QDate(2024, 4, 6).startOfDay(sydney));
    EXPECT_EQ(inSydney.days[0].cars, 1);
    EXPECT_EQ(inSydney.days[1].date, QDate(2024, 4, 7).startOfDay(sydney));
    // Midnight on 7 April still has the +11:00 offset, which makes it 13:00 UTC on the 6th.
    EXPECT_EQ(inSydney.days[1].date.toUTC(), QDateTime(QDate(2024, 4, 6), QTime(13, 0), QTimeZone::utc()));
    EXPECT_EQ(inSydney.days[1].cars, 2);

    // Brisbane keeps no daylight saving: there the early sale and the one before it share 6 April.
    const auto inBrisbane = ExecutiveBoard::from(deals, test::boardPlan(), brisbaneZone);
    // In Brisbane the sale at 00:15 becomes 23:15 on 6 April and the one at 23:59 becomes 22:59,
    // while the late one stays at 23:30 on the 7th.
    ASSERT_EQ(inBrisbane.days.size(), 2u);
    EXPECT_EQ(inBrisbane.days[0].date, QDate(2024, 4, 6).startOfDay(brisbaneZone));
    EXPECT_EQ(inBrisbane.days[0].cars, 2);
    EXPECT_EQ(inBrisbane.days[1].cars, 1);
}

TEST(ExecutiveBoard, ComparesByCarsMarginAndDaysOnly)
{
    const auto plan = test::boardPlan();
    // No zone is passed, so the default one decides the day. The two sales are at 23:00 on 1 May
    // and 02:00 on 2 May in UTC, and the boards are equal only if that zone puts both on one day.
    const auto queensland = ExecutiveBoard::from({ soldOn("1", local(2, 9), "QLD") }, plan);
    const auto victoria = ExecutiveBoard::from({ soldOn("2", local(2, 12), "VIC") }, plan);
    EXPECT_EQ(queensland, victoria);
    // Only the date differs here, with cars and margin the same, so the days take part in the
    // comparison.
    EXPECT_NE(queensland, ExecutiveBoard::from({ soldOn("1", local(3, 9), "QLD") }, plan));
}
