/*
 * Works out what products, cars and lost margin are worth under a CommissionPlan, with numbers
 * small enough to follow by hand. A product's margin is looked up by catalogue option, then by
 * bundle, then by rate; a month's margin then picks a share from the ladder, which also drives the
 * next step and the cost of a loss. The last test takes a plan to stored JSON and back, and checks
 * that incomplete or mistyped JSON is refused.
 */
#include "deal/commission_plan.h"
#include "support/stored_json.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace kestrove;

namespace {

// In order: the car margins under and over the threshold, the threshold, the rates and typical
// prices by product, the general rate, whether prices include GST, the finance income and the
// ladder. The tests vary just the GST flag and the ladder.
CommissionPlan planWith(std::vector<CommissionPlan::Step> ladder, bool includeGst = true)
{
    return CommissionPlan(
        500, 1500, 20000, { { "Roadside", 0.8 } }, { { "Tint", 695 } }, 0.5, includeGst, 250, std::move(ladder));
}

// A step is the margin it starts at and the share it pays: 10% from 0, 15% from 20000, 20% from
// 40000.
CommissionPlan ladderPlan()
{
    return planWith({ { 0, 0.1 }, { 20000, 0.15 }, { 40000, 0.2 } });
}

} // namespace

TEST(CommissionPlan, ProductAtACatalogueOptionIsValuedByTheOption)
{
    const auto plan = ladderPlan();
    // The option's list price without GST, less its own 300: 1199 / 1.1 = 1090, which leaves 790.
    // By the general rate it would be 545, so the test can tell the two rules apart.
    const double exterior = 1199 / 1.1 - 300;
    EXPECT_DOUBLE_EQ(plan.marginOnProduct("Exterior", 1199), exterior);
    EXPECT_DOUBLE_EQ(plan.marginOnProduct("Exterior", 1198.5), exterior); // within a dollar: the list price counts
    // Exactly a dollar away falls through the bundles to the rate rule.
    EXPECT_DOUBLE_EQ(plan.marginOnProduct("Exterior", 1200), 1200 / 1.1 * 0.5);
    // Same price, wrong product: not the option.
    EXPECT_DOUBLE_EQ(plan.marginOnProduct("Interior", 1199), 1199 / 1.1 * 0.5);
    // Plates are sold at cost.
    EXPECT_EQ(plan.marginOnProduct("Accessories", 495), 0);
}

TEST(CommissionPlan, ProductAndPriceTogetherPickTheOption)
{
    // 1199 is the list price of three options of three products; 899 of two.
    const auto plan = ladderPlan();
    EXPECT_DOUBLE_EQ(plan.marginOnProduct("Scratch and dent", 1199), 1199 / 1.1 - 475);
    EXPECT_DOUBLE_EQ(plan.marginOnProduct("Service plan", 1199), 1199 / 1.1 - 519);
    // The price only has to be near the option's. The margin is then taken from the list price of
    // 899, not from the 899.4 or 898.6 passed in.
    EXPECT_DOUBLE_EQ(plan.marginOnProduct("Dashcam", 899.4), 899 / 1.1 - 375);
    EXPECT_DOUBLE_EQ(plan.marginOnProduct("Interior", 898.6), 899 / 1.1 - 70);
}

TEST(CommissionPlan, BundleIsValuedAtItsOwnMarginWhateverThePrice)
{
    const auto plan = ladderPlan();
    // The name alone picks the bundle: a price of 10 gives the same margin of about 1368.82 as the
    // full 2499.
    EXPECT_NEAR(plan.marginOnProduct("Harbor Plus", 10), 2499 / 1.1 - 903, 1e-9);
    EXPECT_NEAR(plan.marginOnProduct("Harbor Plus", 2499), 2499 / 1.1 - 903, 1e-9);
}

TEST(CommissionPlan, OtherProductsUseTheRates)
{
    // GST comes off before the rate: 1100 / 1.1 x 0.5 = 500. With the flag off, the whole 1100
    // counts and gives 550.
    EXPECT_NEAR(ladderPlan().marginOnProduct("Mystery", 1100), 500, 1e-9);
    EXPECT_NEAR(planWith({}, false).marginOnProduct("Mystery", 1100), 550, 1e-9);
    // Roadside has a rate of its own, which goes before the general 0.5: 110 / 1.1 x 0.8 = 80.
    EXPECT_NEAR(ladderPlan().marginOnProduct("Roadside", 110), 80, 1e-9);
    // NaN compares false with everything, so a guard written as price <= 0 would let it through.
    for (double price : { 0.0, -5.0, std::nan("") })
        EXPECT_EQ(ladderPlan().marginOnProduct("Exterior", price), 0) << price;
}

TEST(CommissionPlan, CarMarginFromTheThreshold)
{
    const auto plan = ladderPlan();
    // The threshold itself already earns the higher margin. A missing amount counts as under it.
    EXPECT_EQ(plan.marginOnCarAt(20000), 1500);
    EXPECT_EQ(plan.marginOnCarAt(19999), 500);
    EXPECT_EQ(plan.marginOnCarAt(std::nullopt), 500);
    EXPECT_EQ(plan.marginOnCarAt(0), 500);
    EXPECT_EQ(plan.marginOnCarAt(-30000), 500);
    EXPECT_EQ(plan.marginOnCarAt(45000), 1500);
}

TEST(CommissionPlan, ShareIsTheGreatestOfTheStepsReached)
{
    const auto plan = ladderPlan();
    EXPECT_EQ(plan.share(20000), 0.15);
    EXPECT_EQ(plan.share(19999.99), 0.1);
    // Below the first step, at 0, no step is reached and the share is 0.
    EXPECT_EQ(plan.share(-1), 0);
    EXPECT_EQ(plan.share(1e9), 0.2);
    // A ladder whose shares do not rise: the greatest reached counts, not the highest step.
    EXPECT_EQ(planWith({ { 0, 0.3 }, { 10000, 0.1 } }).share(50000), 0.3);
}

TEST(CommissionPlan, NextStepAndHowFarAway)
{
    const auto plan = ladderPlan();
    const auto next = plan.nextStep(20000);
    ASSERT_TRUE(next);
    // The step at 20000 is already reached by a margin of 20000, so the next one must lie strictly
    // above it. At 40000, the top, there is none.
    EXPECT_EQ(next->step, CommissionPlan::Step(40000, 0.2));
    EXPECT_EQ(next->away, 20000);
    EXPECT_FALSE(plan.nextStep(40000));
    // Among equal least margins, the first in ladder order.
    const auto tie = planWith({ { 30000, 0.3 }, { 10000, 0.1 }, { 10000, 0.2 } }).nextStep(0);
    ASSERT_TRUE(tie);
    // The ladder need not be sorted: the step at 30000 is listed first but lies further away than
    // the two at 10000.
    EXPECT_EQ(tie->step, CommissionPlan::Step(10000, 0.1));
}

TEST(CommissionPlan, CostOfLosingRecomputesTheWholeMonth)
{
    const auto plan = ladderPlan();
    // The loss drops the month below the 20000 step, so the remaining margin is paid at 10% as
    // well: 3075 - 1950 = 1125, far more than 15% of the lost 1000.
    EXPECT_NEAR(plan.costOfLosing(1000, 20500), 20500 * 0.15 - 19500 * 0.1, 1e-9);
    EXPECT_NEAR(plan.costOfLosing(1000, 20500), 1125, 1e-9);
    EXPECT_EQ(plan.costOfLosing(0, 20500), 0);
    EXPECT_EQ(plan.costOfLosing(1000, 0), 0);
    // What remains would be -9500, which reaches no step and pays 0, so the cost is the whole 3075
    // and no more.
    EXPECT_NEAR(plan.costOfLosing(30000, 20500), 20500 * 0.15, 1e-9); // everything lost
}

TEST(CommissionPlan, EmptyLadderPaysNothing)
{
    const auto plan = planWith({});
    EXPECT_EQ(plan.share(50000), 0);
    EXPECT_FALSE(plan.nextStep(0));
    EXPECT_EQ(plan.costOfLosing(1000, 20500), 0);
}

TEST(CommissionPlan, StoredJsonRoundTripsAndRequiresEveryKey)
{
    const auto plan = ladderPlan();
    const QJsonObject json = plan.toJson();
    EXPECT_EQ(json.keys(),
        QStringList({ "financeIncome", "ladder", "marginOver", "marginUnder", "pricesIncludeGST", "threshold",
            "typicalPrices", "vasMarginRate", "vasMarginRates" }));
    EXPECT_EQ(json["vasMarginRates"].toObject()["Roadside"].toDouble(), 0.8);
    // Goes through the serialized bytes, not just the object, so a number that changed in writing
    // or parsing would show here.
    EXPECT_EQ(CommissionPlan::fromJson(StoredJson::parseObject(StoredJson::serialize(json))), plan);

    for (const QString& key : json.keys()) {
        // A fresh copy each time, so exactly one key is missing whenever the read must fail.
        QJsonObject missing = json;
        missing.remove(key);
        EXPECT_THROW(CommissionPlan::fromJson(missing), StoredJson::FormatError) << key.toStdString();
    }
    QJsonObject wrong = json;
    // A number is not taken for a flag, even 1.
    wrong["pricesIncludeGST"] = 1;
    EXPECT_THROW(CommissionPlan::fromJson(wrong), StoredJson::FormatError);
    // Everything else here is valid, so the rate given as text is what must be refused. The JSON
    // after it does the same for a ladder step without its share.
    EXPECT_THROW(CommissionPlan::fromJson(test::props(R"({"marginUnder": 1, "marginOver": 2, "threshold": 3,
        "vasMarginRates": {"Tint": "high"}, "vasMarginRate": 0.5, "typicalPrices": {}, "pricesIncludeGST": true,
        "financeIncome": 0, "ladder": []})")),
        StoredJson::FormatError);
    EXPECT_THROW(CommissionPlan::fromJson(test::props(R"({"marginUnder": 1, "marginOver": 2, "threshold": 3,
        "vasMarginRates": {}, "vasMarginRate": 0.5, "typicalPrices": {}, "pricesIncludeGST": true,
        "financeIncome": 0, "ladder": [{"margin": 0}]})")),
        StoredJson::FormatError);
}
