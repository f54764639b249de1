/*
 * Checks the builder's money texts, vehicle details, repayments, comparison columns and earnings
 * as plain functions, with no window or session. Deals come from `pricedDeal`, while the terms,
 * plan and worksheet come from the defaults in BuildState, so many expected figures move if those
 * defaults do. For the build-up, Quote first joins a deal with the choices made, and Repayments
 * turns the quote into rows; Earnings reads a quote too, while Comparison takes the deals
 * themselves. The tests share constants and no changing state, so they can run in any order.
 */
#include "builder_row.h"
#include "comparison.h"
#include "deals.h"
#include "earnings.h"
#include "quote.h"
#include "repayments.h"
#include "vehicle_section.h"

#include "build_state.h"
#include "dollar_texts.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrove {
namespace {

using BuilderRow::Row;
using BuilderRow::Tint;
using test::pricedDeal;

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

TEST(BuilderRow, AmountText)
{
    // Cents are cut, not rounded, and towards zero: -1500.75 gives 1,500 and not 1,501. The sign
    // stands before the dollar and survives when the dollars come to 0. The 2200 / 1.1 case shows
    // that bare truncation is not enough, as it would print $1,999.
    const struct {
        double amount;
        QString text;
    } cases[] = {
        { -1500.75, QStringLiteral("−$1,500") },
        { -0.5, QStringLiteral("−$0") },
        { 0, QStringLiteral("$0") },
        { 1234567.99, QStringLiteral("$1,234,567") },
        { 2200 / 1.1, QStringLiteral("$2,000") }, // a hair short of 2,000 in binary
        { infinity, QStringLiteral("—") },
        { -infinity, QStringLiteral("—") },
        { notANumber, QStringLiteral("—") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuilderRow::amountText(c.amount), c.text) << c.amount;
}

TEST(BuilderRow, ChoiceTexts)
{
    // Both groupings cut the cents, and they part from 1,000 up: 1299.99 reads $1,299 when
    // grouped, 1199 reads $1199 as digits, and 695 would look the same either way.
    EXPECT_EQ(BuilderRow::choiceText(QStringLiteral("5 years"), 1299.99, BuilderRow::Grouping::grouped),
        QStringLiteral("5 years — $1,299"));
    EXPECT_EQ(BuilderRow::choiceText(QStringLiteral("Ceramic"), 695, BuilderRow::Grouping::digitsOnly),
        QStringLiteral("Ceramic — $695"));
    EXPECT_EQ(BuilderRow::choiceText(QStringLiteral("48 months"), 1199, BuilderRow::Grouping::digitsOnly),
        QStringLiteral("48 months — $1199"));
}

TEST(BuilderRow, Specification)
{
    using Parts = std::optional<std::pair<QString, QString>>;
    // Bars at the front are skipped, then the first bar left divides label from value, and later
    // bars stay in the value. So "||a|b" gives a and b, while "|x" has no bar left to divide it. A
    // part with nothing after the bar is no specification.
    const struct {
        QString label;
        Parts parts;
    } cases[] = {
        { QStringLiteral("Fuel|Petrol"), Parts({ "Fuel", "Petrol" }) },
        { QStringLiteral("Odometer|45,000 km"), Parts({ "Odometer", "45,000 km" }) },
        { QStringLiteral("a|b|c"), Parts({ "a", "b|c" }) },
        { QStringLiteral("||a|b"), Parts({ "a", "b" }) },
        { QStringLiteral("a||b"), Parts({ "a", "|b" }) },
        { QStringLiteral("Fuel"), std::nullopt },
        { QStringLiteral("|x"), std::nullopt },
        { QStringLiteral("Fuel|"), std::nullopt },
        { QStringLiteral(""), std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuilderRow::specification(c.label), c.parts) << c.label.toStdString();
}

TEST(VehicleSection, NameImageChipsAndCharges)
{
    // With no vehicle the deal's own name stands in, and with no charges there is not even a total
    // row.
    HubSpotDeal deal = pricedDeal("1", "AB123 - Kim", 20000);
    EXPECT_EQ(VehicleSection::name(deal), QStringLiteral("AB123 - Kim"));
    EXPECT_EQ(VehicleSection::image(deal), QString());
    EXPECT_TRUE(VehicleSection::charges(deal).empty());

    // The name reads year, make, variant, whatever order the vehicle stores them in.
    deal.vehicle = test::car("2019", "Toyota", "Hilux SR5", QUrl("https://cdn.example.com/a.jpg"));
    EXPECT_EQ(VehicleSection::name(deal), QStringLiteral("2019 Toyota Hilux SR5"));
    EXPECT_EQ(VehicleSection::image(deal), QStringLiteral("https://cdn.example.com/a.jpg"));
    // A vehicle with none of its words known falls back to the deal's name as well.
    deal.vehicle = test::car(std::nullopt, std::nullopt, std::nullopt, QUrl("file:///etc/passwd"));
    EXPECT_EQ(VehicleSection::name(deal), QStringLiteral("AB123 - Kim"));
    EXPECT_EQ(VehicleSection::image(deal), QString()); // only web addresses are loaded

    // "VIN" has no bar and is dropped; the others keep their order.
    deal.driveAway.specifications = { { "Odometer|45,000 km", 0 }, { "VIN", 0 }, { "Fuel|Petrol", 0 } };
    EXPECT_EQ(VehicleSection::chips(deal),
        (std::vector<std::pair<QString, QString>> { { "Odometer", "45,000 km" }, { "Fuel", "Petrol" } }));

    // The closing row is the sum, 812.5 + 450 = 1262.5, and is the one row flagged true.
    deal.driveAway.charges = { { "Registration", 812.5 }, { "CTP", 450 } };
    EXPECT_EQ(VehicleSection::charges(deal),
        (std::vector<Row> { { "Registration", 812.5 }, { "CTP", 450 }, { "On-roads and fees", 1262.5, true } }));
}

TEST(Repayments, FiguresUnderTheStartUpTerms)
{
    // The start-up terms borrow 30,000 less the 500 deposit. 29,500 over 60 months at 7.89% a year
    // is about 596.60 a month, and twelve of those spread over 52 weeks are about 137.68; both are
    // cut to whole dollars.
    const Repayment terms = BuildState::defaultTerms();
    const Repayments::Figures thirty = Repayments::figures(30000, terms);
    EXPECT_EQ(thirty.weekly, QStringLiteral("$137"));
    EXPECT_EQ(thirty.monthly, QStringLiteral("$596 a month"));
    EXPECT_EQ(thirty.driveAway, QStringLiteral("$30,000"));
    // At or under the deposit nothing is left to borrow, so the figure is $0 and not a negative
    // repayment.
    for (const double atMostTheDeposit : { 0.0, 499.99, 500.0 }) {
        const Repayments::Figures none = Repayments::figures(atMostTheDeposit, terms);
        EXPECT_EQ(none.weekly, QStringLiteral("$0"));
        EXPECT_EQ(none.monthly, QStringLiteral("$0 a month"));
    }
    // Weekly figures are bare digits; the month and the drive-away are grouped.
    const Repayments::Figures big = Repayments::figures(270000, terms);
    // 269,500 borrowed is about 5,450.31 a month. The week comes from that unrounded month:
    // 5,450.31 × 12 / 52 is about 1,257.76.
    EXPECT_EQ(big.weekly, QStringLiteral("$1257"));
    EXPECT_EQ(big.monthly, QStringLiteral("$5,450 a month"));
    EXPECT_EQ(Repayments::footnote(terms),
        QStringLiteral("Repayments are on a five year loan at 7.89% with a $500 deposit. Comparison rate 10.03%."));
}

TEST(Repayments, TermsOfNoYearsShowNoFigure)
{
    // No years means no payments to divide the loan into. The zero rate is tried too, as it has no
    // interest to work with. The drive-away price does not depend on the terms and still shows.
    for (const double rate : { 0.0789, 0.0 }) {
        const Repayments::Figures figures = Repayments::figures(30000, Repayment(rate, 0, 500));
        EXPECT_EQ(figures.weekly, QStringLiteral("—")) << rate;
        EXPECT_EQ(figures.monthly, QStringLiteral("— a month")) << rate;
        EXPECT_EQ(figures.driveAway, QStringLiteral("$30,000"));
    }
}

TEST(Repayments, BuildUp)
{
    // The label of the plates row comes from the choice it fills, not from the option's own
    // "Accessories".
    HubSpotDeal deal = pricedDeal("1", "AB123", 20000, { { "Registration", 800 } }, 3000);
    BuildChoices choices;
    choices.worksheet = BuildState::startingWorksheet();
    // The default worksheet: the car, the on-roads and the products only; the deal's trade-in last.
    choices.plates = VASCatalogue::Option("Accessories", "Black plates", 495, 100);
    DriveAway quote = Quote::quote(&deal, choices);
    EXPECT_EQ(Repayments::buildUp(quote, choices.worksheet),
        (std::vector<Row> { { "Car", 20000 }, { "On-roads and fees", 800 }, { "Plates — Black plates", 495 },
            { "Trade-in", -3000, false, Tint::good } }));

    // The typed trade-in replaces the deal's 3,000 and is not added to it. The -80 typed under
    // Additional counts as 80 added, while the discount stays negative.
    choices.worksheet[0].amount = 5000; // Trade-in
    choices.worksheet[1].amount = -200; // Discount
    choices.worksheet[2].amount = 150; // Full tank
    choices.worksheet[3].amount = -80; // Additional
    // Must be taken before `quote` is replaced below. Nothing is typed in this first quote, hence
    // the 0.
    const double before = Quote::driveAway(quote, 0);
    quote = Quote::quote(&deal, choices);
    EXPECT_EQ(Repayments::buildUp(quote, choices.worksheet),
        (std::vector<Row> { { "Car", 20000 }, { "On-roads and fees", 800 }, { "Plates — Black plates", 495 },
            { "Discount", -200, false, Tint::good }, { "Full tank", 150 }, { "Additional", 80 },
            { "Trade-in", -5000, false, Tint::good } }));
    // The trade-in's part is the 2,000 by which 5,000 exceeds the 3,000 already taken off. From
    // 20,000 + 800 + 495 - 3,000 = 18,295 the total goes to 16,325.
    EXPECT_EQ(Quote::driveAway(quote, Quote::typedTotal(choices.worksheet)), before - 2000 - 200 + 150 + 80);

    // A product without a price or a detail.
    quote.added = { DealExtras::Extra("Roadside", std::nullopt, std::nullopt, std::nullopt) };
    // Row 2 follows the car and the on-roads. A missing price counts as 0, and a missing detail
    // leaves the bare name with no dash.
    EXPECT_EQ(Repayments::buildUp(quote, {})[2], (Row { "Roadside", 0 }));
}

TEST(Comparison, TheCheapestAWeekIsTheFirstOfTheLowest)
{
    const Repayment terms = BuildState::defaultTerms();
    const std::vector<HubSpotDeal> tie { pricedDeal("1", "A", 20000), pricedDeal("2", "B", 20000) };
    // On equal repayments the earlier car wins, so two columns are not both marked.
    EXPECT_EQ(Comparison::best(tie, terms), 0u);
    const std::vector<Comparison::Column> tied = Comparison::columns(tie, terms);
    EXPECT_TRUE(tied[0].best && tied[0].cheapest);
    EXPECT_FALSE(tied[1].best || tied[1].cheapest);

    const std::vector<HubSpotDeal> three { pricedDeal("1", "A", 30000), pricedDeal("2", "B", 20000),
        pricedDeal("3", "C", 25000) };
    const std::vector<Comparison::Column> columns = Comparison::columns(three, terms);
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].id, "1"); // in the order added
    EXPECT_EQ(columns[1].id, "2");
    EXPECT_EQ(columns[2].id, "3");
    // The 20,000 car is in the middle, so the marks must follow the price and not the position.
    for (size_t i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(columns[i].best, i == 1) << i;
        EXPECT_EQ(columns[i].cheapest, i == 1) << i;
    }

    // One car is the best but not the cheapest of anything.
    const std::vector<Comparison::Column> one = Comparison::columns({ pricedDeal("1", "A", 20000) }, terms);
    // `cheapest` needs another car to be cheaper than, whereas `best` does not. With no cars there
    // is no best index at all.
    EXPECT_TRUE(one[0].best);
    EXPECT_FALSE(one[0].cheapest);
    EXPECT_EQ(Comparison::best({}, terms), std::nullopt);
}

TEST(Comparison, AColumnPricesTheDealsOwnBuildUp)
{
    const Repayment terms = BuildState::defaultTerms();
    HubSpotDeal deal = pricedDeal("7", "xy789 - Kim", 26000, { { "Registration", 800 } }, 4000);
    // Brings the total to 26,000 + 800 + 7,200 - 4,000 = 30,000, which gives the same $137 a week
    // as in the repayments test.
    deal.driveAway.added = { DealExtras::Extra("Tint", std::nullopt, 7200.0, std::nullopt) }; // in the total, not listed
    deal.driveAway.specifications = { { "Odometer|45,000 km", 0 }, { "Seats", 0 } };
    const Comparison::Column column = Comparison::columns({ deal }, terms)[0];
    EXPECT_EQ(column.title, QStringLiteral("xy789 - Kim"));
    // The reference is the part of the name before the dash, in capitals; the title keeps the name
    // as written.
    EXPECT_EQ(column.reference, QStringLiteral("XY789"));
    EXPECT_EQ(column.weekly, QStringLiteral("$137")); // on 30,000
    EXPECT_EQ(column.driveAway, QStringLiteral("$30,000 drive away"));
    EXPECT_EQ(column.rows,
        (std::vector<Row> { { "Car", 26000 }, { "On-roads", 800 }, { "Trade-in", -4000, false, Tint::good } }));
    EXPECT_EQ(column.specifications, (std::vector<std::pair<QString, QString>> { { "Odometer", "45,000 km" } }));

    // A total below the deposit pays nothing a week, and a negative one is shown as it is.
    deal.driveAway.added.clear();
    // With no trade-in or extras the total is 800 - 1,300 = -500. The sign follows the dollar
    // here, unlike in `amountText`, and a trade-in of 0 gets no row, which leaves the car and the
    // on-roads.
    deal.driveAway.tradeIn = 0;
    deal.driveAway.egc = -1300;
    const Comparison::Column negative = Comparison::columns({ deal }, terms)[0];
    EXPECT_EQ(negative.weekly, QStringLiteral("$0"));
    EXPECT_EQ(negative.driveAway, QStringLiteral("$-500 drive away"));
    EXPECT_EQ(negative.rows.size(), 2u);
}

TEST(Earnings, CarPayFollowsTheThreshold)
{
    // The threshold itself earns the higher pay: 35,000 gives $75 and one cent less gives $25. At
    // the share of 0.1 used below, those are margins of 750 and 250.
    const CommissionPlan plan = BuildState::defaultPlan();
    const struct {
        double egc;
        QString footnote;
    } cases[] = {
        { 35000, QStringLiteral("The car itself pays $75. Everything else on this screen is the difference.") },
        { 34999.99, QStringLiteral("The car itself pays $25. Everything else on this screen is the difference.") },
        { 0, QStringLiteral("The car itself pays $25. Everything else on this screen is the difference.") },
    };
    for (const auto& c : cases) {
        DriveAway quote;
        quote.egc = c.egc;
        const Earnings::Figures figures = Earnings::of(quote, plan, 0.1);
        EXPECT_EQ(figures.footnote, c.footnote) << c.egc;
        // No products: the margin is the car's, and no extras line.
        EXPECT_EQ(figures.margin, DollarTexts::dollars(plan.marginOnCarAt(c.egc)));
        EXPECT_EQ(figures.extras, std::nullopt);
    }
}

TEST(Earnings, PayIsTheMarginTimesTheShare)
{
    // Sets the margin for a car under the threshold, which is the one a default quote earns, so
    // the pay can be worked out by hand.
    const auto planOf = [](double carMargin) {
        CommissionPlan plan = BuildState::defaultPlan();
        plan.marginUnder = carMargin;
        return plan;
    };
    // 1,234.5 × 0.1 = 123.45 and 12,345 × 0.125 = 1,543.125, each cut to whole dollars.
    EXPECT_EQ(Earnings::of(DriveAway(), planOf(1234.5), 0.1).pay, QStringLiteral("$123"));
    EXPECT_EQ(Earnings::of(DriveAway(), planOf(12345), 0.125).pay, QStringLiteral("$1,543"));

    // Priced products add their margin, shown as the extras.
    const CommissionPlan plan = BuildState::defaultPlan();
    DriveAway quote;
    quote.egc = 20000;
    quote.added = { DealExtras::Extra("Tint", "Ceramic", 695.0, std::nullopt),
        DealExtras::Extra("Roadside", std::nullopt, std::nullopt, std::nullopt) };
    // Asked of the plan, so the test checks how the margins are added up and not the plan's own
    // rate for tint.
    const double tint = plan.marginOnProduct("Tint", 695);
    const Earnings::Figures figures = Earnings::of(quote, plan, 0.1);
    // 250 is the margin on a car under the threshold. Roadside has no price and adds nothing.
    EXPECT_EQ(figures.margin, DollarTexts::dollars(250 + tint));
    EXPECT_EQ(figures.extras, DollarTexts::dollars(tint));
    // Products without a price add nothing, and show no extras.
    quote.added.erase(quote.added.begin());
    // Erasing the first product leaves Roadside alone, and the extras are then absent, not "$0".
    EXPECT_EQ(Earnings::of(quote, plan, 0.1).extras, std::nullopt);
}

} // namespace
} // namespace kestrove
