/*
 * Checks how a deal and the builder's choices become a drive-away quote. The tests that price a
 * deal fill a BuildChoices by hand or through everythingChosen(), pass it to Quote::quote() and
 * compare the extras, their order, the trade-in, the total or the margin. The others call the
 * smaller steps directly, such as picking the deal, summing typed worksheet lines or listing
 * servicing terms. Bundles and options are looked up by name in VASBundle and VASCatalogue, so the
 * expected prices depend on what those hold.
 */
#include "deals.h"
#include "quote.h"

#include "build_state.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrove {
namespace {

using test::pricedDeal;

// An unknown name throws, so a test stops at the lookup and not later on a puzzling price.
const VASBundle& bundleNamed(const QString& name)
{
    for (const VASBundle& bundle : VASBundle::all()) {
        if (bundle.name == name)
            return bundle;
    }
    throw std::logic_error("no such bundle");
}

// Options are matched by label alone, across all products, so if two products shared a label the
// first in the list would win.
const VASCatalogue::Option& optionLabelled(const QString& label)
{
    for (const VASCatalogue::Option& option : VASCatalogue::everything()) {
        if (option.label == label)
            return option;
    }
    throw std::logic_error("no such option");
}

// One bundle, both kinds of cover, one single product and plates, which makes five extras in a
// quote. The starting worksheet is included so that a test can type an amount into its first line.
BuildChoices everythingChosen()
{
    BuildChoices choices;
    choices.bundle = bundleNamed(QStringLiteral("Lumen Pack"));
    choices.warranty = DriveAway::Term(QStringLiteral("3 years"), 36, 1299);
    choices.servicing = DriveAway::Term(QStringLiteral("Basic"), 0, 590);
    choices.options.insert(QStringLiteral("Detailing"), optionLabelled(QStringLiteral("Pro detailing")));
    choices.plates = optionLabelled(QStringLiteral("Black plates"));
    choices.worksheet = BuildState::startingWorksheet();
    return choices;
}

QStringList names(const DriveAway& quote)
{
    QStringList found;
    for (const DealExtras::Extra& extra : quote.added)
        found << extra.name;
    return found;
}

TEST(Quote, NoDealPricesNothingWhateverIsChosen)
{
    BuildChoices choices = everythingChosen();
    choices.worksheet[0].amount = 5000; // a typed trade-in
    const DriveAway quote = Quote::quote(nullptr, choices);
    EXPECT_EQ(quote, DriveAway());
    EXPECT_EQ(quote.total(), 0);
}

TEST(Quote, TheLoadedDealWinsOverTheDesksDeal)
{
    const std::optional<HubSpotDeal> loaded = pricedDeal("1", "AB123 - Kim", 20000);
    const std::optional<HubSpotDeal> desk = pricedDeal("2", "CD456 - Lee", 30000);
    EXPECT_EQ(Quote::deal(loaded, desk)->id(), "1");
    EXPECT_EQ(Quote::deal(std::nullopt, desk)->id(), "2");
    // With neither deal the result is a null pointer, which quote() accepts and prices as an empty
    // DriveAway.
    EXPECT_EQ(Quote::deal(std::nullopt, std::nullopt), nullptr);
}

TEST(Quote, ExtrasComeInTheirOrderWithOnlyTheBuildersProducts)
{
    HubSpotDeal deal = pricedDeal("1", "AB123 - Kim", 20000);
    // What the CRM says was sold never reaches the quote.
    deal.driveAway.added.emplace_back(QStringLiteral("Tint"), std::nullopt, 695.0, QStringLiteral("Road Pack"));
    const DriveAway quote = Quote::quote(&deal, everythingChosen());
    // Five and not six, because the deal's own Tint at 695 must stay out. This is an ASSERT since
    // the lines below index up to added[4].
    ASSERT_EQ(quote.added.size(), 5u);
    EXPECT_EQ(names(quote),
        QStringList({ "Lumen Pack", "Warranty", "Service plan", "Detailing", "Plates" }));
    const DealExtras::Extra& bundle = quote.added[0];
    EXPECT_EQ(bundle.detail, QStringLiteral("Dashcam 40R · Ceramic tint"));
    EXPECT_EQ(bundle.price, 1099);
    EXPECT_EQ(quote.added[1].detail, QStringLiteral("3 years"));
    EXPECT_EQ(quote.added[3].detail, QStringLiteral("Pro detailing"));
    EXPECT_EQ(quote.added[4].detail, QStringLiteral("Black plates"));
    for (const DealExtras::Extra& extra : quote.added)
        EXPECT_FALSE(extra.bundle) << extra.name.toStdString();
    // 20000 for the car plus 3883 of extras gives 23883.
    EXPECT_EQ(quote.total(), 20000 + 1099 + 1299 + 590 + 400 + 495);

    // With nothing chosen the list is empty, not the deal's.
    BuildChoices none;
    EXPECT_TRUE(Quote::quote(&deal, none).added.empty());
}

TEST(Quote, SingleProductsSortByCodePoint)
{
    const HubSpotDeal deal = pricedDeal("1", "AB123", 20000);
    BuildChoices choices;
    // The extra's name comes from the option's product and not from its key, so keys a to e show
    // up as P1 to P5. Price and margin are the same for all five and cannot influence the order.
    const auto option = [](const QString& product, const QString& label) {
        return VASCatalogue::Option(product, label, 100, 10);
    };
    // Keys in another order than the labels, so the dictionary's own order does not hide a fault.
    choices.options.insert("a", option("P1", "apple"));
    choices.options.insert("b", option("P2", "Apple"));
    choices.options.insert("c", option("P3", "9 months"));
    choices.options.insert("d", option("P4", QString::fromUcs4(U"\U0001D400"))); // beyond the first plane
    choices.options.insert("e", option("P5", QString::fromUcs4(U"\uFF21"))); // a full-width A
    // The order is U+0039, U+0041, U+0061, U+FF21, U+1D400. Comparing UTF-16 units would swap the
    // last two, because U+1D400 is stored as a surrogate pair starting with 0xD835, which is below
    // 0xFF21.
    EXPECT_EQ(names(Quote::quote(&deal, choices)), QStringList({ "P3", "P2", "P1", "P5", "P4" }));
}

TEST(Quote, ACoveredProductIsLeftOutUntilTheBundleGoes)
{
    const HubSpotDeal deal = pricedDeal("1", "AB123", 20000);
    BuildChoices choices;
    choices.options.insert(QStringLiteral("Tint"), optionLabelled(QStringLiteral("Ceramic")));
    choices.options.insert(QStringLiteral("Detailing"), optionLabelled(QStringLiteral("Pro detailing")));
    choices.bundle = bundleNamed(QStringLiteral("Lumen Pack")); // a dashcam and tint
    EXPECT_EQ(Quote::covered(choices), QSet<QString>({ "Dashcam", "Tint" }));
    // Tint is still in choices.options, but the bundle covers it, so it is not listed a second
    // time. The choice itself is kept, which is why it returns once the bundle is reset below.
    EXPECT_EQ(names(Quote::quote(&deal, choices)), QStringList({ "Lumen Pack", "Detailing" }));

    choices.bundle.reset();
    // By label: "Ceramic" before "Pro detailing".
    EXPECT_EQ(names(Quote::quote(&deal, choices)), QStringList({ "Tint", "Detailing" }));

    // Chosen cover counts as covered too.
    choices.warranty = DriveAway::Term(QStringLiteral("3 years"), 36, 1299);
    choices.servicing = DriveAway::Term(QStringLiteral("Basic"), 0, 590);
    // Tint and Detailing are still chosen here but are not in the set: a single product does not
    // cover itself.
    EXPECT_EQ(Quote::covered(choices), QSet<QString>({ "Warranty", "Service plan" }));
}

TEST(Quote, TheTypedTradeInReplacesTheDealsWhenAboveZero)
{
    // The last argument is the deal's own trade-in, 3000, which the quote falls back on.
    const HubSpotDeal deal = pricedDeal("1", "AB123", 20000, {}, 3000);
    const struct {
        double typed;
        bool credit;
        double tradeIn;
    } cases[] = {
        { 5000, true, 5000 },
        { 5000, false, 5000 },
        { 0, true, 3000 },
        { -5000, true, 3000 },
    };
    for (const auto& c : cases) {
        BuildChoices choices;
        // The credit flag makes no difference for a trade-in: 5000 replaces 3000 on either side,
        // while 0 and -5000 both leave 3000.
        choices.worksheet = { QuoteLine(QStringLiteral("Trade-in"), c.typed, c.credit),
            QuoteLine(QStringLiteral("Trade-in"), 9000, true) }; // a later line is not looked at
        const DriveAway quote = Quote::quote(&deal, choices);
        EXPECT_EQ(quote.tradeIn, c.tradeIn) << c.typed << " " << c.credit;
        // The trade-in counts once, through the quote.
        EXPECT_EQ(Quote::typedTotal(choices.worksheet), 0);
    }
}

TEST(Quote, TypedLinesCountBySideNotBySign)
{
    const struct {
        QuoteLine line;
        double total;
    } cases[] = {
        { QuoteLine("Full tank", -200, false), 200 },
        { QuoteLine("Full tank", 150, false), 150 },
        { QuoteLine("Discount", 200, true), -200 },
        { QuoteLine("Discount", -200, true), -200 },
    };
    // The size of the amount counts and the side gives the sign: -200 as a charge adds 200, and
    // -200 as a credit takes 200 off.
    for (const auto& c : cases)
        EXPECT_EQ(Quote::typedTotal({ c.line }), c.total) << c.line.label.toStdString() << " " << c.line.amount;
    EXPECT_EQ(Quote::typedTotal({}), 0);
}

TEST(Quote, TheDriveAwayIsNeverBelowZero)
{
    const HubSpotDeal deal = pricedDeal("1", "AB123", 20000, { { "Registration", 800 } });
    const DriveAway quote = Quote::quote(&deal, {});
    EXPECT_EQ(Quote::driveAway(quote, -300), 20500);
    EXPECT_EQ(Quote::driveAway(quote, -30000), 0);
    // NaN compares false with everything, so a plain "less than zero" check would let it through;
    // the result must still be 0.
    EXPECT_EQ(Quote::driveAway(quote, std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(Quote, PlatesAreValuedByThePlansRate)
{
    const HubSpotDeal deal = pricedDeal("1", "AB123", 20000);
    BuildChoices choices;
    choices.plates = optionLabelled(QStringLiteral("Black plates"));
    const CommissionPlan plan = BuildState::defaultPlan();
    // 495 / 1.1 is 450, and the plan's rate applies to that 450.
    const double byRate = 495 / 1.1 * plan.vasMarginRate;
    ASSERT_NE(byRate, choices.plates->margin()); // the plate option's own margin would be a fault
    EXPECT_DOUBLE_EQ(Quote::quote(&deal, choices).margin(plan), plan.marginUnder + byRate);
}

TEST(Quote, ServicingOffersTheCatalogueWhenTheDealCarriesNone)
{
    HubSpotDeal deal = pricedDeal("1", "AB123", 20000);
    const std::vector<DriveAway::Term> catalogue = Quote::servicingTerms(deal);
    ASSERT_EQ(catalogue.size(), 16u);
    for (size_t i = 0; i < catalogue.size(); ++i) {
        EXPECT_EQ(catalogue[i].label, VASCatalogue::servicing()[i].label);
        EXPECT_EQ(catalogue[i].price, VASCatalogue::servicing()[i].price);
        EXPECT_EQ(catalogue[i].months, 0);
    }
    // One term on the deal is enough to replace the whole catalogue: the result is that single
    // term, not 17.
    deal.driveAway.servicingTerms = { DriveAway::Term("2 years", 24, 800) };
    EXPECT_EQ(Quote::servicingTerms(deal), deal.driveAway.servicingTerms);
}

} // namespace
} // namespace kestrove
