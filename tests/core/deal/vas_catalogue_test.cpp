/*
 * Checks the catalogue of extras, the ready-made bundles and the sign of quote lines against fixed
 * figures. Options and bundles come from shared lists, searched by label or name through two
 * helpers that return references into them. Margins take GST out of the price and then subtract
 * the cost, and neither margins nor savings drop below zero.
 */
#include "deal/quote_line.h"
#include "deal/vas_bundle.h"
#include "deal/vas_catalogue.h"

#include <QSet>

#include <gtest/gtest.h>

#include <unordered_set>

using namespace kestrove;

namespace {

// The reference outlives the call only because everything() hands out the same list each time; a
// list returned by value would leave it dangling. An unknown label throws, so a renamed option
// stops the test with its name and not with a wrong figure.
const VASCatalogue::Option& optionLabelled(const QString& label)
{
    for (const auto& option : VASCatalogue::everything()) {
        if (option.label == label)
            return option;
    }
    throw std::runtime_error("no option " + label.toStdString());
}

const VASBundle& bundleNamed(const QString& name)
{
    for (const auto& bundle : VASBundle::all()) {
        if (bundle.name == name)
            return bundle;
    }
    throw std::runtime_error("no bundle " + name.toStdString());
}

} // namespace

TEST(VASCatalogue, EverythingListsCategoriesThenServicePlansThenPlates)
{
    const auto& all = VASCatalogue::everything();
    ASSERT_EQ(all.size(), 30u);
    QStringList categoryNames;
    // Runs on across the categories, so the flat list is compared position by position: 12
    // category options, 16 service plans at 12 to 27, then two plates.
    size_t index = 0;
    for (const auto& category : VASCatalogue::categories()) {
        categoryNames << category.name;
        for (const auto& option : category.options)
            EXPECT_EQ(all[index++], option);
    }
    EXPECT_EQ(categoryNames, QStringList({ "Protection", "Tint", "Dashcam", "Scratch & dent", "Detailing" }));
    EXPECT_EQ(index, 12u);
    for (size_t i = 12; i < 28; ++i) {
        EXPECT_EQ(all[i], VASCatalogue::servicing()[i - 12]);
        EXPECT_EQ(all[i].product, "Service plan");
    }
    EXPECT_EQ(all[28].label, "Black plates");
    EXPECT_EQ(all[29].label, "Blue slimline plates");
    EXPECT_EQ(all[29].product, "Accessories");
    // The same list on every read.
    EXPECT_EQ(&VASCatalogue::everything(), &all);
}

TEST(VASCatalogue, ServicePlanLabelsUseMiddleDots)
{
    const auto& first = VASCatalogue::servicing().front();
    // The id joins product and label with a bar, so changing a label changes the id as well. The
    // middle dots are not ASCII, hence fromUtf8.
    EXPECT_EQ(first.id(), QString::fromUtf8("Service plan|1 service · 12 months · cat 1"));
    EXPECT_EQ(first.price, 399);
    const auto& last = VASCatalogue::servicing().back();
    EXPECT_EQ(last.label, QString::fromUtf8("5 services · 60 months · cat 4"));
    EXPECT_EQ(last.cost, 1028);
    EXPECT_EQ(optionLabelled("Ceramic").id(), "Tint|Ceramic");
}

TEST(VASCatalogue, MarginIsPriceLessGstLessCostNeverNegative)
{
    // GST comes out first: 1199 / 1.1 = 1090, less the cost of 300 leaves 790. The option below
    // priced at 100 with a cost of 500 would give about -409 and is held at 0.
    EXPECT_DOUBLE_EQ(optionLabelled("Exterior protection").margin(), 1199 / 1.1 - 300);
    EXPECT_NEAR(optionLabelled("Exterior protection").margin(), 790, 1e-9);
    EXPECT_EQ(optionLabelled("Black plates").margin(), 0);
    EXPECT_EQ(optionLabelled("Blue slimline plates").margin(), 0);
    EXPECT_EQ(VASCatalogue::Option("X", "cheap", 100, 500).margin(), 0);
}

TEST(VASCatalogue, OptionsAreHashableOverAllFields)
{
    const auto& all = VASCatalogue::everything();
    QSet<VASCatalogue::Option> qtSet(all.begin(), all.end());
    std::unordered_set<VASCatalogue::Option> stdSet(all.begin(), all.end());
    EXPECT_EQ(qtSet.size(), 30);
    EXPECT_EQ(stdSet.size(), 30u);
    // Differs from a listed option in price alone, so the miss shows that equality covers more
    // than product and label.
    auto dearer = all.front();
    dearer.price += 1;
    EXPECT_FALSE(qtSet.contains(dearer));
    EXPECT_TRUE(qtSet.contains(all.front()));
}

TEST(VASBundle, SevenBundlesWithOneRecommended)
{
    const auto& all = VASBundle::all();
    QStringList names;
    QStringList recommended;
    for (const auto& bundle : all) {
        names << bundle.name;
        if (bundle.recommended)
            recommended << bundle.name;
    }
    EXPECT_EQ(names,
        QStringList({ "Lumen Pack", "Harbor Shield", "Cobalt Armor", "Fullcover Shield", "Summit Armor", "Harbor Plus",
            "Apex Secure+" }));
    EXPECT_EQ(recommended, QStringList({ "Harbor Plus" }));
    const auto& plus = bundleNamed("Harbor Plus");
    EXPECT_EQ(plus.contents, QStringList({ "Interior & exterior protection", "Ceramic tint", "Dashcam 40R" }));
    EXPECT_EQ(plus.cost, 903);
    EXPECT_EQ(plus.separately, 3592);
}

TEST(VASBundle, MarginAndSavings)
{
    // The price is 2499: 2499 / 1.1 = 2271.82, less the cost of 903, is 1368.82. The contents cost
    // 3592 separately, so 3592 - 2499 = 1093 is saved.
    EXPECT_NEAR(bundleNamed("Harbor Plus").margin(), 1368.82, 0.005);
    EXPECT_EQ(bundleNamed("Harbor Plus").saves(), 1093);
    EXPECT_NEAR(bundleNamed("Lumen Pack").margin(), 466.09, 0.005);
    EXPECT_EQ(bundleNamed("Lumen Pack").saves(), 395);
    // Priced at 900 against 800 separately and a cost of 1000, so both differences are negative
    // and both results are held at 0.
    const VASBundle dearer("Odd", { "Ceramic tint" }, 900, 800, 1000, false);
    EXPECT_EQ(dearer.saves(), 0);
    EXPECT_EQ(dearer.margin(), 0);
}

TEST(VASBundle, ProductsNamedByTheContentsInCatalogueOrder)
{
    const std::pair<const char*, QStringList> expected[] = {
        { "Lumen Pack", { "Tint", "Dashcam" } },
        { "Harbor Shield", { "Tint", "Dashcam" } },
        { "Cobalt Armor", { "Exterior", "Tint" } },
        { "Fullcover Shield", { "Exterior", "Interior" } },
        { "Summit Armor", { "Exterior", "Interior", "Tint" } },
        { "Harbor Plus", { "Exterior", "Interior", "Tint", "Dashcam" } },
        { "Apex Secure+", { "Exterior", "Interior", "Tint" } },
    };
    for (const auto& [name, products] : expected)
        EXPECT_EQ(bundleNamed(name).products(), products) << name;
    // The result follows a fixed product order and not that of the contents: interior is named
    // first here but comes second. Contents that match no product, such as floor mats, add
    // nothing.
    const VASBundle odd("Odd", { "Interior protection", "Schmick cover", "SCRATCH pack", "Tint" }, 1, 1, 1, false);
    EXPECT_EQ(odd.products(), QStringList({ "Exterior", "Interior", "Tint", "Scratch and dent" }));
    EXPECT_TRUE(VASBundle("None", { "Floor mats" }, 1, 1, 1, false).products().isEmpty());
}

TEST(QuoteLine, CreditsAlwaysCountAgainst)
{
    // The flag alone sets the sign and the amount gives only the size, so a deposit already
    // entered as -500 is not turned into +500.
    EXPECT_EQ(QuoteLine("Deposit", 500, true).signedAmount(), -500);
    EXPECT_EQ(QuoteLine("Deposit", -500, true).signedAmount(), -500);
    EXPECT_EQ(QuoteLine("Fee", -500, false).signedAmount(), 500);
    EXPECT_EQ(QuoteLine("Fee", 500, false).signedAmount(), 500);
}
