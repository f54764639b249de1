/*
 * Checks DriveAway, the build-up of a car's price from CRM properties: the car price, charges,
 * trade-in, specification rows and the warranty and servicing terms on offer. DriveAway::from
 * reads those parts, while the tests set the added products themselves before they check totals,
 * margin and pay. Totals count the car, charges and added products less the trade-in;
 * specifications and offered terms are for information. The stored form must come back equal or
 * fail as a whole.
 */
#include "deal/commission_plan.h"
#include "deal/drive_away.h"
#include "support/stored_json.h"
#include "test_support.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace kestrove;

namespace {

using Charge = DriveAway::Charge;
using Term = DriveAway::Term;

// Leaves detail and bundle unset, as the totals and margins checked here depend on name and price.
DealExtras::Extra product(const QString& name, std::optional<double> price)
{
    return DealExtras::Extra(name, std::nullopt, price, std::nullopt);
}

// The margin test relies on these figures: the car brings 500 at a price of 0 and 1500 at 30000.
CommissionPlan plan()
{
    return CommissionPlan(500, 1500, 20000, {}, {}, 0.5, true, 0, {});
}

} // namespace

TEST(DriveAway, PropertiesAreTheThirtyTwoInOrder)
{
    const QStringList& names = DriveAway::properties();
    // Ends the test on a wrong size, because the checks below use fixed positions. A property
    // inserted in the middle shifts those positions as well as the count.
    ASSERT_EQ(names.size(), 32);
    EXPECT_EQ(names.mid(0, 6),
        QStringList({ "egc__incl_gst_", "egc_price__car_", "egc_margin", "dap__hs_calculated_", "dap___trade_in",
            "transfer_fee" }));
    EXPECT_EQ(names[16], "premium_plate_charges");
    EXPECT_EQ(names[17], "ew_price_6_month_finance");
    EXPECT_EQ(names[21], "vehicle_odometer");
    EXPECT_EQ(names[27], "vehicle_vin");
    EXPECT_EQ(names.mid(28),
        QStringList(
            { "extended_warranty_plan_new", "extended_warranty_amount", "servicing_price", "service_duration_years" }));
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 32);
}

TEST(DriveAway, EmptyPropertiesGiveTheEmptyBuildUp)
{
    EXPECT_EQ(DriveAway::from({}), DriveAway());
    // Null, a list and an object all count as absent, so a value of an unexpected kind cannot
    // break the reading.
    EXPECT_EQ(
        DriveAway::from(test::props(R"({"egc__incl_gst_": null, "ctp": [], "dap___trade_in": {}})")), DriveAway());
}

TEST(DriveAway, PriceTradeInAndRecordedKeepTheirSign)
{
    // A "0" is a real price and blocks the fallback to egc_price__car_, but "abc" is no number and
    // lets the fallback in.
    EXPECT_EQ(DriveAway::from(test::props(R"({"egc__incl_gst_": "0", "egc_price__car_": "25000"})")).egc, 0);
    EXPECT_EQ(DriveAway::from(test::props(R"({"egc_price__car_": "25000"})")).egc, 25000);
    EXPECT_EQ(DriveAway::from(test::props(R"({"egc__incl_gst_": "abc", "egc_price__car_": 25000})")).egc, 25000);
    // Currency signs, letters and grouping commas are tolerated, and a negative trade-in is kept,
    // in contrast to the charges below.
    const auto build = DriveAway::from(test::props(
        R"({"egc__incl_gst_": "$25,990.00", "dap___trade_in": "-500", "dap__hs_calculated_": "AUD 31,204.5"})"));
    EXPECT_EQ(build.egc, 25990);
    EXPECT_EQ(build.tradeIn, -500);
    EXPECT_EQ(build.recorded, 31204.5);
    // An unreadable number leaves the recorded price unset, so it can be told from a recorded
    // price of 0. Neither "1.2.3" nor "5-5" is read up to the point where it stops making sense.
    EXPECT_FALSE(DriveAway::from(test::props(R"({"dap__hs_calculated_": "n/a"})")).recorded);
    EXPECT_FALSE(DriveAway::from(test::props(R"({"dap__hs_calculated_": "1.2.3"})")).recorded);
    EXPECT_FALSE(DriveAway::from(test::props(R"({"dap__hs_calculated_": "5-5"})")).recorded);
}

TEST(DriveAway, OnlyPositiveChargesInTableOrder)
{
    // Zero, negative and empty charges are dropped. The three that remain follow the table's
    // order, and their sum is 512.4 + 1200 + 300 = 2012.4.
    const auto build = DriveAway::from(test::props(R"({"transfer_fee": "0", "ctp": "$512.40",
        "registration_fee": "-10", "premium_plate_charges": 300, "handover_charges": "1,200",
        "shipping_charges": ""})"));
    EXPECT_EQ(
        build.charges, std::vector<Charge>({ { "CTP", 512.4 }, { "Handover", 1200 }, { "Premium plates", 300 } }));
    EXPECT_DOUBLE_EQ(build.chargesTotal(), 2012.4);
}

TEST(DriveAway, SpecificationRows)
{
    const auto build = DriveAway::from(test::props(R"({"vehicle_odometer": "45123.9", "vehicle_seats": "5",
        "vehicle_colour": "  \t ", "vehicle_fuel_type": " Diesel\t", "vehicle_vin": 12345,
        "vehicle_body_type": "Ute"})"));
    // Specifications reuse Charge, with name and value joined by "|" in the label and a price of
    // 0. The odometer loses its fraction, the blank colour gives no row, and the VIN is skipped
    // because it came as a number and not as text.
    EXPECT_EQ(build.specifications,
        std::vector<Charge>(
            { { "Odometer|45,123 km", 0 }, { "Fuel|Diesel", 0 }, { "Body|Ute", 0 }, { "Seats|5", 0 } }));
    EXPECT_TRUE(DriveAway::from(test::props(R"({"vehicle_odometer": "0"})")).specifications.empty());
    EXPECT_EQ(DriveAway::from(test::props(R"({"vehicle_odometer": 1234567})")).specifications,
        std::vector<Charge>({ { "Odometer|1,234,567 km", 0 } }));
    // Every reading a 64-bit whole number holds is shown as it is; beyond that there is no row.
    EXPECT_EQ(DriveAway::from(test::props(R"({"vehicle_odometer": "2000000000000000.7"})")).specifications,
        std::vector<Charge>({ { "Odometer|2,000,000,000,000,000 km", 0 } }));
    // 1e19 is above the largest signed 64-bit number, about 9.22e18, so it has to be rejected
    // before it is converted.
    EXPECT_TRUE(DriveAway::from(test::props(R"({"vehicle_odometer": 1e19})")).specifications.empty());
}

TEST(DriveAway, WarrantyTermsFromTheTableOrTheFallback)
{
    // As soon as the table has a price, the single warranty amount of 1500 is ignored.
    const auto table = DriveAway::from(test::props(R"({"ew_price_12_month_finance": "990",
        "ew_price_36_month_finance": "1990", "extended_warranty_amount": "1500"})"));
    EXPECT_EQ(table.warrantyTerms, std::vector<Term>({ { "1 year", 12, 990 }, { "3 years", 36, 1990 } }));

    // The fallback term has 0 months because its length is not known. Its label is the plan's
    // name, kept with its spaces, or a general one when no plan is given.
    EXPECT_EQ(DriveAway::from(test::props(R"({"extended_warranty_amount": "1500"})")).warrantyTerms,
        std::vector<Term>({ { "Extended warranty", 0, 1500 } }));
    EXPECT_EQ(DriveAway::from(test::props(R"({"extended_warranty_amount": "1500",
        "extended_warranty_plan_new": " Gold 5 year "})"))
                  .warrantyTerms,
        std::vector<Term>({ { " Gold 5 year ", 0, 1500 } }));
    EXPECT_TRUE(DriveAway::from(test::props(R"({"ew_price_6_month_finance": "0", "extended_warranty_amount": "-1"})"))
                    .warrantyTerms.empty());
}

TEST(DriveAway, ServicingTermByYears)
{
    struct Case {
        const char* years;
        Term term;
    };
    // Whole years from 1 up give a label and twelve months each. Half a year, a negative number,
    // null and a number too large to hold all keep the price but fall back to "Servicing" with 0
    // months.
    const Case cases[] = {
        { R"("3")", { "3 years", 36, 1299 } },
        { R"("1")", { "1 year", 12, 1299 } },
        { R"("0.5")", { "Servicing", 0, 1299 } },
        { "null", { "Servicing", 0, 1299 } },
        { R"("-2")", { "Servicing", 0, 1299 } },
        { R"("99999999999999999999")", { "Servicing", 0, 1299 } },
    };
    for (const Case& c : cases) {
        // The value goes in as raw JSON, which is why the texts in the table carry their own
        // quotes and null does not.
        const QString json = QStringLiteral(R"({"servicing_price": "1299", "service_duration_years": %1})")
                                 .arg(QLatin1String(c.years));
        EXPECT_EQ(DriveAway::from(test::props(json.toUtf8().constData())).servicingTerms, std::vector<Term>({ c.term }))
            << c.years;
    }
    // Without a price there is nothing to offer, so the years alone give no term.
    EXPECT_TRUE(DriveAway::from(test::props(R"({"service_duration_years": "3"})")).servicingTerms.empty());
}

TEST(DriveAway, TotalsLeaveOutSpecificationsAndTermsOnOffer)
{
    DriveAway build;
    build.egc = 30000;
    build.charges = { { "Registration", 1500 }, { "CTP", 800 } };
    build.added = { product("Exterior", 1199) };
    build.tradeIn = 5000;
    build.specifications = { { "Seats|5", 0 } };
    build.warrantyTerms = { { "1 year", 12, 990 } };
    EXPECT_EQ(build.vasTotal(), 1199);
    // 30000 + 1500 + 800 + 1199 - 5000 = 28499; the 990 for the warranty on offer is not part of
    // it.
    EXPECT_EQ(build.total(), 28499);
    build.added.push_back(product("Tint", std::nullopt));
    // A product without a price counts as 0, while a negative one lowers the sum: 1199 - 100 =
    // 1099.
    build.added.push_back(product("Refund", -100));
    EXPECT_EQ(build.vasTotal(), 1099);
}

TEST(DriveAway, MarginOfTheCarAndItsPricedProducts)
{
    DriveAway build;
    build.egc = 30000;
    EXPECT_EQ(build.margin(plan()), 1500);
    build.added
        = { product("Exterior", 1199), product("Tint", 0), product("Dashcam", std::nullopt), product("Mystery", -50) };
    // The price is divided by 1.1 first, so 1199 becomes 1090, and less 300 it adds 790 to the
    // car's 1500. Products priced at 0, below 0 or not at all add nothing, although vasTotal()
    // does count negative prices.
    EXPECT_DOUBLE_EQ(build.margin(plan()), 1500 + (1199 / 1.1 - 300));
    build.added.push_back(product("Mystery", 1100));
    // Mystery at 1100 is 1000 after the division and adds half of that, which brings the margin to
    // 2790. Compared with a tolerance, because the sum is built from rounded fractions.
    EXPECT_NEAR(build.margin(plan()), 1500 + (1199 / 1.1 - 300) + 500, 1e-9);
    EXPECT_NEAR(build.pay(plan(), 0.1), 0.1 * build.margin(plan()), 1e-9);
    build.egc = 0;
    build.added.clear();
    EXPECT_EQ(build.margin(plan()), 500);
}

TEST(DriveAway, StoredJsonRoundTripsAndFailsWhole)
{
    // Fills the lists through the reader, except for the added products, so that the round trip
    // covers rows of each kind.
    DriveAway build = DriveAway::from(test::props(R"({"egc__incl_gst_": "25990", "ctp": "512.4",
        "vehicle_seats": "5", "ew_price_12_month_finance": "990", "servicing_price": "1299",
        "service_duration_years": "3", "dap___trade_in": "4000"})"));
    build.added = { DealExtras::Extra("Tint", QStringLiteral("Ceramic"), 695, QStringLiteral("Cobalt Armor")) };
    const QJsonObject json = build.toJson();
    // An unset recorded price is left out of the JSON, and a null is read back as unset too.
    EXPECT_FALSE(json.contains("recorded"));
    EXPECT_EQ(DriveAway::fromJson(StoredJson::parseObject(StoredJson::serialize(json))), build);
    build.recorded = 31000;
    EXPECT_EQ(DriveAway::fromJson(build.toJson()), build);

    // Each of these keys must be present even when its list is empty; just the recorded price may
    // be missing.
    for (const char* key :
        { "egc", "charges", "tradeIn", "added", "specifications", "warrantyTerms", "servicingTerms" }) {
        QJsonObject missing = json;
        missing.remove(key);
        EXPECT_THROW(DriveAway::fromJson(missing), StoredJson::FormatError) << key;
    }
    QJsonObject nullRecorded = json;
    nullRecorded["recorded"] = QJsonValue::Null;
    EXPECT_FALSE(DriveAway::fromJson(nullRecorded).recorded);
    // Months must be a whole number. One bad row, here 12.5 months or below a charge without a
    // price, fails the whole value instead of being dropped.
    EXPECT_THROW(DriveAway::fromJson(test::props(R"({"egc": 1, "charges": [], "tradeIn": 0, "added": [],
        "specifications": [], "warrantyTerms": [{"label": "1 year", "months": 12.5, "price": 990}],
        "servicingTerms": []})")),
        StoredJson::FormatError);
    EXPECT_THROW(DriveAway::fromJson(test::props(R"({"egc": 1, "charges": [{"label": "CTP"}], "tradeIn": 0,
        "added": [], "specifications": [], "warrantyTerms": [], "servicingTerms": []})")),
        StoredJson::FormatError);
}

TEST(DriveAway, TermsHashOverAllFields)
{
    // Equal terms must hash alike or the set would keep both copies, and the two different prices
    // must stay apart, which leaves two of the three.
    QSet<Term> terms { { "1 year", 12, 990 }, { "1 year", 12, 990 }, { "1 year", 12, 1090 } };
    EXPECT_EQ(terms.size(), 2);
}
