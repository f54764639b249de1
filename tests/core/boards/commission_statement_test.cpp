/*
 * Turns lists of sold deals and a commission plan into statements through
 * CommissionStatement::from, then checks the margins, the share, the pay, the step to the next
 * rung and the entry for each deal. The month() deals with the shared plan make up the broad case,
 * while the later tests alter the plan or pass small lists to pin down one rule at a time.
 * Expected money is worked out from the plan's prices, so a change to boardPlan() or to the shared
 * product constants moves several tests at once.
 */
#include "board_deals.h"
#include "boards/commission_statement.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace kestrove;
using namespace kestrove::test;
using test::extra;
using test::Kind;
using test::soldDeal;

namespace {

using Pairs = std::vector<std::pair<QString, double>>;

// What Exterior and Interior would earn at the plan's usual prices: GST comes off first, then the
// cost. That gives 1199 / 1.1 - 300 = 790 and 899 / 1.1 - 70, about 747.27. No deal in month()
// sells either, so both turn up in the missed lists.
const double exterior = 1199 / 1.1 - 300;
const double interior = 899 / 1.1 - 70;

// The size check has to come before the loop, as it keeps a short list from being indexed past its
// end. A failure there leaves this helper only, and the calling test carries on. Amounts are
// allowed 1e-6 because the same margin summed in another order can differ in its last bits.
void expectPairs(const Pairs& actual, const Pairs& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].first, expected[i].first) << i;
        EXPECT_NEAR(actual[i].second, expected[i].second, 1e-6) << expected[i].first.toStdString();
    }
}

void expectLines(
    const std::vector<CommissionStatement::Line>& actual, const std::vector<CommissionStatement::Line>& expected)
{
    // Fields are compared one by one, so that the amount gets a tolerance while label and detail
    // must match to the character.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].label, expected[i].label) << i;
        EXPECT_EQ(actual[i].detail, expected[i].detail) << i;
        EXPECT_NEAR(actual[i].amount, expected[i].amount, 1e-6) << expected[i].label.toStdString();
    }
}

// Three deals: one over the threshold with two products and in-house finance, one whose amount
// is not a plain number with an unpriced product and its own finance, one exactly at the
// threshold with nothing added.
std::vector<HubSpotDeal> month()
{
    HubSpotDeal rich = soldDeal(
        "1001", "ABC123 - Jo Smith", "36000", { extra("Warranty", 2200), extra("Tint", 695) }, Kind::inHouse);
    rich.vehicle = HubSpotDeal::Vehicle(
        "Toyota", "Hilux SR5", "2019", QUrl("https://img.example/1.jpg"), std::nullopt, std::nullopt, std::nullopt);
    rich.siteState = "QLD";
    // The deal that earns least comes first and the richest second, so the expected order of
    // statement.deals can only come from sorting. The lower-case reference is there to show that
    // it comes out in capitals.
    return { soldDeal("1002", "def456", "$20,000", { extra("Roadside", std::nullopt) }, Kind::bringYourOwn), rich,
        soldDeal("1003", "GHI789 - Al", "35000") };
}

} // namespace

TEST(CommissionStatement, WorksOutTheMonth)
{
    const auto statement = CommissionStatement::from(month(), test::boardPlan());
    EXPECT_EQ(statement.cars, 3);
    EXPECT_EQ(statement.carsOverThreshold, 2);
    // 36000 and 35000 earn 900 each, as the threshold itself counts as over, and "$20,000" does
    // not read as a number and earns 400: 900 + 900 + 400 = 2200.
    EXPECT_DOUBLE_EQ(statement.carMargin, 2200);
    EXPECT_NEAR(statement.vasMargin, warranty + tint, 1e-9);
    EXPECT_DOUBLE_EQ(statement.financeMargin, 300);
    // Finance the customer brings along neither earns nor counts here, so only the in-house deal
    // is left.
    EXPECT_EQ(statement.financed, 1);
    const double pool = 2500 + warranty + tint;
    EXPECT_NEAR(statement.margin(), pool, 1e-9);
    EXPECT_DOUBLE_EQ(statement.share, 0.1);
    EXPECT_NEAR(statement.incentive, pool * 0.1, 1e-9);
    ASSERT_TRUE(statement.toNextStep);
    // The pool is 2500 + 1000 + 421.82 = 3921.82 and pays 392.18 at 10 %. The rung at 5,000 is
    // 1078.18 away. Reaching it pays 15 % of the whole pool, 750, so the step is worth 750 -
    // 392.18 = 357.82.
    EXPECT_NEAR(statement.toNextStep->margin, 5000 - pool, 1e-9);
    EXPECT_NEAR(statement.toNextStep->worth, 5000 * 0.15 - pool * 0.1, 1e-9);
    EXPECT_DOUBLE_EQ(statement.toNextStep->share, 0.15);

    // The VAS detail is 1421.82 / 3 = 473.94 cut down to whole dollars, not rounded to 474.
    expectLines(statement.lines,
        { { "Car margin", "1 under $35k, 2 over", 2200 }, { "VAS margin", "$473 a car", warranty + tint },
            { "Finance", "1 in-house × $300", 300 } });
    // The unpriced Roadside earns nothing and is left out.
    expectLines(statement.byProduct,
        { { "The car itself", "", 2200 }, { "Warranty", "", warranty }, { "Tint", "", tint }, { "Finance", "", 300 } });

    // Deals are ordered by what they earn, highest first: 2621.82 for 1001, 900 for 1003 and 400
    // for 1002.
    ASSERT_EQ(statement.deals.size(), 3u);
    const auto& best = statement.deals[0];
    EXPECT_EQ(best.id, "1001");
    EXPECT_EQ(best.customer, "Jo Smith");
    EXPECT_EQ(best.reference, "ABC123");
    EXPECT_EQ(best.car, "2019 Toyota Hilux SR5");
    EXPECT_EQ(best.imageURL, QUrl("https://img.example/1.jpg"));
    EXPECT_EQ(best.state, "QLD");
    EXPECT_EQ(best.sold, QStringList({ "Warranty", "Tint" }));
    EXPECT_DOUBLE_EQ(best.finance, 300);
    EXPECT_NEAR(best.earned(0.1), (1200 + warranty + tint) * 0.1, 1e-9);
    expectPairs(best.working, { { "The car", 900 }, { "Warranty", warranty }, { "Tint", tint }, { "Finance", 300 } });
    // Scratch and dent and Service plan have no usual price: never missed.
    expectPairs(best.missed, { { "Exterior", exterior }, { "Interior", interior } });
    EXPECT_NEAR(best.missedMargin(), exterior + interior, 1e-9);

    EXPECT_EQ(statement.deals[1].id, "1003");
    EXPECT_FALSE(statement.deals[1].car);
    EXPECT_EQ(statement.deals[1].working.size(), 1u);

    const auto& plain = statement.deals[2];
    EXPECT_EQ(plain.id, "1002");
    EXPECT_EQ(plain.customer, "DEF456"); // no customer name: the reference
    EXPECT_EQ(plain.finance, 0);
    expectPairs(plain.working, { { "The car", 400 } });
    // An unpriced product still counts as sold; Roadside is no core product anyway.
    expectPairs(plain.missed,
        { { "Warranty", 2200 / 1.1 * 0.5 }, { "Exterior", exterior }, { "Interior", interior }, { "Tint", tint } });
}

TEST(CommissionStatement, CarMarginReadsTheAmountAsAPlainNumberOnly)
{
    struct Case {
        std::optional<QString> amount;
        double margin;
    };
    // A missing amount, stray spaces, separators, currency signs, letters and a number too large
    // for a double all fall back to the lower margin. A leading plus, a trailing point and an
    // exponent are still plain numbers, so "3.5e4" reads as 35000 and reaches the threshold.
    const std::vector<Case> cases { { std::nullopt, 400 }, { "", 400 }, { "0", 400 }, { "-40000", 400 }, { "abc", 400 },
        { "35000 ", 400 }, { " 35000", 400 }, { "35,000", 400 }, { "$35000", 400 }, { "35000k", 400 }, { "1e999", 400 },
        { "34999.99", 400 }, { "35000", 900 }, { "35000.", 900 }, { "+35000", 900 }, { "3.5e4", 900 },
        { "120000", 900 } };
    for (const Case& c : cases) {
        const auto statement = CommissionStatement::from({ soldDeal("1", "A", c.amount) }, test::boardPlan());
        EXPECT_DOUBLE_EQ(statement.carMargin, c.margin) << c.amount.value_or("(none)").toStdString();
        EXPECT_EQ(statement.carsOverThreshold, c.margin == 900 ? 1 : 0);
    }
}

TEST(CommissionStatement, NoDealsGiveAnEmptyStatementWithTheFirstRungAhead)
{
    const auto statement = CommissionStatement::from({}, test::boardPlan());
    EXPECT_EQ(statement.cars, 0);
    EXPECT_EQ(statement.margin(), 0);
    EXPECT_TRUE(statement.lines.empty());
    EXPECT_TRUE(statement.deals.empty());
    EXPECT_TRUE(statement.byProduct.empty()); // "The car itself" at 0 is dropped
    EXPECT_DOUBLE_EQ(statement.share, 0.1);
    EXPECT_EQ(statement.incentive, 0);
    ASSERT_TRUE(statement.toNextStep);
    // With nothing in the pool the full 5,000 is still to go, and it is worth 5000 × 0.15 - 0 =
    // 750.
    EXPECT_EQ(*statement.toNextStep, (CommissionStatement::ToNextStep { 5000, 750, 0.15 }));
    EXPECT_EQ(statement, CommissionStatement());
}

TEST(CommissionStatement, EqualMarginsCountEveryCarAsOver)
{
    CommissionPlan plan = test::boardPlan();
    // With both margins at 900, even the deals with no readable amount are expected on the over
    // side, so the count follows the margin a car earned and not its price. The "under" part stays
    // in the detail at 0.
    plan.marginUnder = plan.marginOver;
    const auto statement = CommissionStatement::from({ soldDeal("1", "A", "1000"), soldDeal("2", "B", std::nullopt),
                                                         soldDeal("3", "C", "50000"), soldDeal("4", "D", "x") },
        plan);
    expectLines(statement.lines, { { "Car margin", "0 under $35k, 4 over", 3600 } });
}

TEST(CommissionStatement, TiesKeepTheirOrder)
{
    CommissionPlan plan = test::boardPlan();
    // Tint at 1100 has no listed option and earns the half rate, 1100 / 1.1 × 0.5 = 500, the same
    // as Warranty. Exterior has no usual price in this plan and so is not missed.
    plan.typicalPrices = { { "Warranty", 1100 }, { "Tint", 1100 }, { "Interior", 2200 } };
    const auto statement = CommissionStatement::from(
        { soldDeal("b", "B", "1"), soldDeal("a", "A", "1"), soldDeal("c", "C", "1") }, plan);
    ASSERT_EQ(statement.deals.size(), 3u);
    EXPECT_EQ(statement.deals[0].id, "b");
    EXPECT_EQ(statement.deals[1].id, "a");
    EXPECT_EQ(statement.deals[2].id, "c");
    // Warranty and Tint both miss 500: core-list order, after the larger Interior.
    expectPairs(statement.deals[0].missed, { { "Interior", 1000 }, { "Warranty", 500 }, { "Tint", 500 } });
}

TEST(CommissionStatement, AtTheTopRungNothingIsAhead)
{
    std::vector<HubSpotDeal> deals;
    for (int i = 0; i < 12; ++i)
        deals.push_back(soldDeal(QString::number(i), "R", "40000")); // 10,800 of car margin
    const auto statement = CommissionStatement::from(deals, test::boardPlan());
    // 12 × 900 = 10,800 passes the last rung, and the 20 % applies to the whole pool, not just the
    // part above 10,000: 10,800 × 0.2 = 2160.
    EXPECT_DOUBLE_EQ(statement.share, 0.2);
    EXPECT_DOUBLE_EQ(statement.incentive, 2160);
    EXPECT_FALSE(statement.toNextStep);
}

TEST(CommissionStatement, DetailsShowExactResultsWhole)
{
    // 2200 / 1.1 × 0.5 falls a hair short of 1,000 in binary floating point.
    CommissionPlan plan = test::boardPlan();
    // 34.99999 thousand must still be cut to 34, while 999.9999999999999 must show as 1000. Any
    // allowance for floating-point error therefore has to be far smaller than a cent on the
    // threshold.
    plan.threshold = 34999.99;
    plan.financeIncome = 2200 / 1.1;
    const auto statement
        = CommissionStatement::from({ soldDeal("1", "A", "20000", { extra("Warranty", 2200) }, Kind::inHouse) }, plan);
    ASSERT_EQ(statement.lines.size(), 3u);
    EXPECT_EQ(statement.lines[0].detail, "1 under $34k");
    EXPECT_EQ(statement.lines[1].detail, "$1000 a car");
    EXPECT_EQ(statement.lines[2].detail, "1 in-house × $2000");
}

TEST(CommissionStatement, ComparesByCarsPayAndLinesOnly)
{
    const auto plan = test::boardPlan();
    const auto first = CommissionStatement::from({ soldDeal("1", "A - Ann", "1000") }, plan);
    const auto renamed = CommissionStatement::from({ soldDeal("2", "B - Bo", "2000") }, plan);
    // Both cars are under the threshold and earn 400, so cars, pay and lines agree although id,
    // name and amount differ.
    EXPECT_EQ(first, renamed); // a different deal with the same figures
    EXPECT_FALSE(first.deals == renamed.deals);
    const auto more = CommissionStatement::from({ soldDeal("1", "A - Ann", "40000") }, plan);
    EXPECT_NE(first, more);
    // A deal is the same entry whatever its figures.
    EXPECT_TRUE(first.deals[0] == more.deals[0]);
}
