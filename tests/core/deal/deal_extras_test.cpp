/*
 * Checks how a flat object of CRM properties becomes a DealExtras value: the products sold, the
 * bundle, the total, the payment and the finance details. The tests start with a single Extra and
 * its text and JSON forms, go on to DealExtras::read and the bundle helpers it relies on, and end
 * with the stored JSON. Two input formats have opposite rules: CRM properties are read leniently,
 * so an unusable value counts as absent, while stored JSON throws StoredJson::FormatError on a
 * missing key or a wrong type. Reading a deal also has a side effect, a line in a notes file under
 * the data root, which the last test checks.
 */
#include "deal/deal_extras.h"
#include "support/stored_json.h"
#include "test_support.h"

#include <QDir>
#include <QJsonDocument>
#include <QSet>

#include <gtest/gtest.h>

using namespace kestrove;
using Extra = DealExtras::Extra;

namespace kestrove {

// GoogleTest finds this printer by argument-dependent lookup, so it has to sit in the namespace of
// DealExtras; in the unnamed namespace below it would not be found. A failed comparison then
// prints an Extra as compact JSON instead of raw bytes.
void PrintTo(const DealExtras::Extra& extra, std::ostream* out)
{
    *out << QJsonDocument(extra.toJson()).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace kestrove

namespace {

TEST(DealExtras, CatalogueAndPropertyListsAreTheCrmsNames)
{
    // The order matters as much as the names, because the sold and notSold lists are both expected
    // in catalogue order further down.
    EXPECT_EQ(DealExtras::catalogue(),
        QStringList({ "Warranty", "Platinum", "Service plan", "Exterior", "Interior", "Tint", "Scratch and dent",
            "Roadside", "Dashcam", "Detailing", "CarPlay", "Accessories" }));
    const QStringList& properties = DealExtras::properties();
    EXPECT_EQ(properties.size(), 75);
    // A set drops duplicates, so an equal size proves that no property is listed twice.
    EXPECT_EQ(QSet<QString>(properties.begin(), properties.end()).size(), 75);
    EXPECT_EQ(properties.first(), "ewvas_sold");
    EXPECT_EQ(properties.last(), "bundle_price");
    // The finance fields have to be a subset of the full list, or a caller who fetches just
    // properties() would classify the payment from incomplete data.
    for (const QString& field : DealExtras::financeFields())
        EXPECT_TRUE(properties.contains(field)) << field.toStdString();
}

TEST(DealExtras, ExtraLineShowsDetailThenPriceOrBundle)
{
    // A price above zero wins over the bundle, so the Dashcam at 499 does not mention Road Pack,
    // while a price of 0 gives way to it. Cents are cut, not rounded: 1299.9 shows as $1,299.
    // Empty texts and the price of -10 add nothing, not even a separator, and 1e300 is held at
    // 1,000,000,000,000,000.
    const std::pair<Extra, QString> cases[] = {
        { Extra("Warranty", "5 year", 1299.9, std::nullopt), "Warranty — 5 year · $1,299" },
        { Extra("Tint", std::nullopt, std::nullopt, "Road Pack"), "Tint · in Road Pack" },
        { Extra("Tint", std::nullopt, 0, "Road Pack"), "Tint · in Road Pack" },
        { Extra("Dashcam", "Dashcam", 499, "Road Pack"), "Dashcam — Dashcam · $499" },
        { Extra("Roadside", "", -10, ""), "Roadside" },
        { Extra("Accessories", "Mats", 1e300, std::nullopt), "Accessories — Mats · $1,000,000,000,000,000" },
    };
    for (const auto& [extra, line] : cases)
        EXPECT_EQ(extra.line(), line);
}

TEST(DealExtras, ExtraStoredJson)
{
    const Extra full("Tint", "Ceramic", 395.5, "Road Pack");
    EXPECT_EQ(full.toJson(),
        test::props(R"j({"name": "Tint", "detail": "Ceramic", "price": 395.5, "bundle": "Road Pack"})j"));
    // Going through serialized text, not just the object, shows that a fractional price such as
    // 395.5 survives being written and parsed.
    EXPECT_EQ(Extra::fromJson(StoredJson::parseObject(StoredJson::serialize(full.toJson()))), full);

    const Extra bare("Tint", std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(bare.toJson(), test::props(R"j({"name": "Tint"})j"));
    // A null detail reads the same as a missing one, and the unknown key "x" is ignored.
    EXPECT_EQ(Extra::fromJson(test::props(R"j({"name": "Tint", "detail": null, "x": 1})j")), bare);
    // The empty bundle title is kept apart from no bundle.
    EXPECT_EQ(Extra::fromJson(Extra("Tint", std::nullopt, std::nullopt, "").toJson()).bundle, QString(""));

    // The name is required, and the optional fields must have the right type when they are
    // present. The text "395" is refused here although the CRM reader takes such texts as prices.
    for (const char* json : { R"j({})j", R"j({"name": null})j", R"j({"name": "Tint", "price": "395"})j",
             R"j({"name": "Tint", "detail": 5})j", R"j({"name": "Tint", "bundle": false})j" }) {
        EXPECT_THROW(Extra::fromJson(test::props(json)), StoredJson::FormatError) << json;
    }
}

// Runs the full read and keeps just the products, for cases where payment and totals don't matter.
std::vector<Extra> soldOf(const char* json)
{
    return DealExtras::read(test::props(json)).sold;
}

TEST(DealExtras, AnEmptyDealHasNothing)
{
    // With no properties at all the result has to equal a default-constructed value, so an empty
    // deal needs no special case when it is compared.
    const DealExtras extras = DealExtras::read({});
    EXPECT_EQ(extras, DealExtras());
    EXPECT_EQ(extras.finance.kind, DealExtras::Finance::Kind::unknown);
    EXPECT_EQ(extras.notSold(), DealExtras::catalogue());
    EXPECT_TRUE(extras.isEmpty());
    EXPECT_FALSE(extras.isFinance());
    EXPECT_EQ(extras.paymentSummary(), "");
}

TEST(DealExtras, ReadsEachSoldProductWithItsDetailAndPriceInCatalogueOrder)
{
    // The shapes the CRM sends: opted flags as texts, prices as numbers or dollar texts, nulls.
    const DealExtras extras = DealExtras::read(test::props(R"j({
        "other_accessories_opted": "Yes", "other_accessories_description": "Floor mats",
        "other_accessories_price": null, "other_accessories_cost__incl__gst_": "$249.00",
        "extended_warranty_opted": "true", "extended_warranty_plan_new": "5 year", "extended_warranty_amount": "$1,299.90",
        "platinum_cover_bundle_opted": "false", "platinum_cover_bundle_price": 990,
        "servicing_opted": "No", "servicing_manual_sale": "Yes", "service_duration_years": "",
        "service_opted_duration__months_": "36", "servicing_price": 0,
        "exterior_protection_opted": "Opted", "exterior_protection_type_be": "Ceramic",
        "exterior_protection_price": "$1,490",
        "interior_protection_opted": null, "interior_protection_manual_sale": "yes",
        "interior_protection_type": "Fabric", "interior_protection_price": "-",
        "tinting_opted": "Yes", "tinting_price_be": "0", "tinting_price": 395,
        "scratch___dent_membership_opted": "NONE", "rsa_opted": true, "dashcam_opted": " 0 ",
        "premium_detailing_opted": "Yes", "premium_detailing_type": "Premium", "premium_detailing_price": 299,
        "pro_detailing_opted": "Yes", "type_of_pro_detailing": "Pro", "pro_detailing_price": 199,
        "carplay_device_opted": "1", "carplay_device_type": "  ",
        "total_vas_price": "$5,000.00", "reason_for_not_selling_ewvas": " Customer declined ",
        "payment_mode": "Cash", "ewvas_sold": "Yes"})j"));
    // Several rows depend on a fallback. "Service plan" is sold by its manual sale despite "No",
    // and takes the 36 months because the years are empty. "Tint" skips the "0" and uses 395, and
    // "Accessories" takes 249 from the cost because its price is null. Both detailing products are
    // opted, but one row comes out, the premium one. A price of 0 or "-" leaves the price unset.
    const std::vector<Extra> expected {
        Extra("Warranty", "5 year", 1299.9, std::nullopt),
        Extra("Service plan", "36", std::nullopt, std::nullopt),
        Extra("Exterior", "Ceramic", 1490, std::nullopt),
        Extra("Interior", "Fabric", std::nullopt, std::nullopt),
        Extra("Tint", std::nullopt, 395, std::nullopt),
        Extra("Detailing", "Premium", 299, std::nullopt),
        Extra("CarPlay", std::nullopt, std::nullopt, std::nullopt),
        Extra("Accessories", "Floor mats", 249, std::nullopt),
    };
    EXPECT_EQ(extras.sold, expected);
    // These are the four catalogue names left over from the eight sold. A JSON true for rsa_opted
    // does not sell Roadside, although the text "true" sells the warranty; " 0 " and "NONE" count
    // as no.
    EXPECT_EQ(extras.notSold(), QStringList({ "Platinum", "Scratch and dent", "Roadside", "Dashcam" }));
    // The total is the recorded figure, not a sum: the sold prices above add up to 3,732.90.
    EXPECT_EQ(extras.total, 5000);
    EXPECT_EQ(extras.notSoldReason, QStringLiteral("Customer declined"));
    EXPECT_EQ(extras.payment, QStringLiteral("Cash"));
    EXPECT_EQ(extras.finance.kind, DealExtras::Finance::Kind::cash);
    EXPECT_FALSE(extras.bundleName);
    EXPECT_FALSE(extras.isEmpty());
}

TEST(DealExtras, ManualSaleAloneSellsAndPremiumDetailingWinsOverPro)
{
    EXPECT_EQ(soldOf(R"j({"servicing_manual_sale": "yes", "servicing_price": "1299"})j"),
        std::vector<Extra>({ Extra("Service plan", std::nullopt, 1299, std::nullopt) }));
    // Rows without a manual-sale property ignore one.
    EXPECT_EQ(soldOf(R"j({"extended_warranty_manual_sale": "Yes"})j"), std::vector<Extra>());
    // Once the premium product is sold, nothing is borrowed from the other one, so the detail
    // stays unset and does not become "Pro".
    EXPECT_EQ(soldOf(R"j({"pro_detailing_manual_sale": "Yes", "type_of_pro_detailing": "Pro",
        "premium_detailing_opted": "Yes"})j"),
        std::vector<Extra>({ Extra("Detailing", std::nullopt, std::nullopt, std::nullopt) }));
    EXPECT_EQ(soldOf(R"j({"pro_detailing_manual_sale": "Yes", "type_of_pro_detailing": "Pro"})j"),
        std::vector<Extra>({ Extra("Detailing", "Pro", std::nullopt, std::nullopt) }));
}

TEST(DealExtras, ReadsTheSoldBundleWithItsContents)
{
    // Tint is both sold separately and named in the bundle, which must not produce two rows.
    const DealExtras extras = DealExtras::read(test::props(R"j({"bundle_opted": "Yes",
        "bundle_type": "Road Pack (Tint + Dashcam + Ceramic paint protection, Floor mats)", "bundle_price": "1990",
        "tinting_opted": "Yes", "tinting_price": "$395", "warranty": "Yes"})j"));
    EXPECT_EQ(extras.bundleName, QStringLiteral("Road Pack"));
    EXPECT_EQ(extras.bundlePrice, 1990);
    // The separately sold Tint keeps its 395 and gets no bundle name. The other pieces carry the
    // bundle name and no price, since 1990 belongs to the bundle as a whole. Exterior moves ahead
    // of Tint by catalogue order, and the unknown "Floor mats" follows the catalogue products. The
    // key "warranty" sells nothing.
    const std::vector<Extra> expected {
        Extra("Exterior", "paint", std::nullopt, "Road Pack"),
        Extra("Tint", std::nullopt, 395, std::nullopt),
        Extra("Dashcam", "Dashcam", std::nullopt, "Road Pack"),
        Extra("Floor mats", "Floor mats", std::nullopt, "Road Pack"),
    };
    EXPECT_EQ(extras.sold, expected);
}

// One bundle input with the three results it affects. An unset bundleName means there is no named
// bundle, while an empty one means the title had nothing before its bracket.
struct BundleCase {
    const char* json;
    std::optional<QString> bundleName;
    std::optional<double> bundlePrice;
    std::vector<Extra> sold;
};

TEST(DealExtras, BundleEdgeCases)
{
    // A bundle price of 0 is kept, unlike a product price of 0. In "Pack )(Tint" the name ends at
    // the opening bracket, and with no closing bracket after it there are no contents. A blank
    // bundle_type falls back to bundle_type_be. A bundle that was not opted loses its name and
    // price too, and a JSON true does not count as opted.
    const BundleCase cases[] = {
        { R"j({"bundle_opted": "Yes", "bundle_type": "Road Pack", "bundle_price": 0})j", QStringLiteral("Road Pack"), 0,
            {} },
        { R"j({"bundle_opted": "Yes", "bundle_type": "Pack )(Tint"})j", QStringLiteral("Pack )"), std::nullopt, {} },
        { R"j({"bundle_manual_sale": "Yes", "bundle_type": "(Tint)", "bundle_price": "$0.00"})j", QStringLiteral(""), 0,
            { Extra("Tint", std::nullopt, std::nullopt, "") } },
        { R"j({"bundle_opted": "Yes", "bundle_type": "  ", "bundle_type_be": "Shine (Exterior & Interior)"})j",
            QStringLiteral("Shine"), std::nullopt,
            { Extra("Exterior", std::nullopt, std::nullopt, "Shine"),
                Extra("Interior", std::nullopt, std::nullopt, "Shine") } },
        { R"j({"bundle_opted": "Yes"})j", std::nullopt, std::nullopt, {} },
        { R"j({"bundle_opted": "No", "bundle_type": "Road Pack (Tint)", "bundle_price": 1990})j", std::nullopt,
            std::nullopt, {} },
        { R"j({"bundle_opted": true, "bundle_type": "Road Pack (Tint)"})j", std::nullopt, std::nullopt, {} },
    };
    for (const auto& c : cases) {
        const DealExtras extras = DealExtras::read(test::props(c.json));
        EXPECT_EQ(extras.bundleName, c.bundleName) << c.json;
        EXPECT_EQ(extras.bundlePrice, c.bundlePrice) << c.json;
        EXPECT_EQ(extras.sold, c.sold) << c.json;
    }
}

TEST(DealExtras, BundledFindsTheProductsOfEachPiece)
{
    // Contents run from the first opening bracket to the last closing one, so "Dash Cam (front)"
    // stays in one piece. Plus signs and commas split pieces and empty pieces are dropped. An
    // ampersand does not split "Scratch & Dent", yet one piece may name two products: "Interior &
    // Exterior protection" gives both, in catalogue order.
    const std::pair<QString, std::vector<std::pair<QString, std::optional<QString>>>> cases[] = {
        { "Road Pack (Tint + Dashcam + Ceramic paint protection)",
            { { "Tint", std::nullopt }, { "Dashcam", "Dashcam" }, { "Exterior", "paint" } } },
        { "Full (Interior & Exterior protection, 5 year warranty, Schmick membership, RSA 12 months)",
            { { "Exterior", std::nullopt }, { "Interior", std::nullopt }, { "Warranty", "5 year" },
                { "Scratch and dent", std::nullopt }, { "Roadside", "12 months" } } },
        { "Care (3 x Services,, + Dash Cam (front) , Wireless CarPlay, Roadside assist)",
            { { "Service plan", "3 x Services" }, { "Dashcam", "(front)" }, { "CarPlay", "Wireless" },
                { "Roadside", "assist" } } },
        { "Plus (\tHydro-Tint\n + Scratch & Dent: 2 yrs + The service plan)",
            { { "Tint", "Hydro-Tint" }, { "Scratch and dent", "2 yrs" }, { "Service plan", std::nullopt } } },
        // Anything else is its own product, named as written.
        { "Odd (Floor mats (rubber) + ...)", { { "Floor mats (rubber)", "Floor mats (rubber)" }, { "...", "..." } } },
        { "No contents", {} },
        { "Empty ()", {} },
        { "Blank ( , + )", {} },
        { "Backwards )Tint(", {} },
        { "", {} },
    };
    // bundled() leaves price and bundle unset; the bundle name appears on the rows that read()
    // returns.
    for (const auto& [title, expected] : cases) {
        std::vector<Extra> wanted;
        for (const auto& [name, detail] : expected)
            wanted.emplace_back(name, detail, std::nullopt, std::nullopt);
        EXPECT_EQ(DealExtras::bundled(title), wanted) << title.toStdString();
    }
}

TEST(DealExtras, QualifierDropsFillerWordsAndBundleTitleCutsTheContents)
{
    const std::pair<QString, std::optional<QString>> qualifiers[] = {
        { "5 year warranty", QStringLiteral("5 year") },
        { "Tint", std::nullopt },
        { "Ceramic paint protection", QStringLiteral("paint") },
        { "The \"Protection\" & Hydro...", std::nullopt },
        { "Premium\t  Tint (Ceramic)", QStringLiteral("Premium") },
        { "Ceramic\u00a0Tint", QStringLiteral("Ceramic\u00a0Tint") },
        { "", std::nullopt },
    };
    for (const auto& [piece, expected] : qualifiers)
        EXPECT_EQ(DealExtras::qualifier(piece), expected) << piece.toStdString();

    EXPECT_EQ(DealExtras::bundleTitle("Road Pack (Tint + Dashcam)"), "Road Pack");
    // Only the ends are trimmed; the line break inside the title stays.
    EXPECT_EQ(DealExtras::bundleTitle(" Road\nPack \n"), "Road\nPack");
    EXPECT_EQ(DealExtras::bundleTitle("(Tint)"), "");
}

TEST(DealExtras, TotalPaymentAndReason)
{
    // The payment at disposition wins over payment_mode, which turns this deal from "Finance" into
    // the customer's own finance. A total of 0 is kept as a value, and a reason that is a number
    // is ignored.
    DealExtras extras = DealExtras::read(test::props(R"j({"total_vas_price": 0, "payment_mode": "Finance",
        "payment_mode_at_time_of_disposition": " BYO - bank ", "reason_for_not_selling_ewvas": 5})j"));
    EXPECT_EQ(extras.total, 0);
    EXPECT_EQ(extras.payment, QStringLiteral("BYO - bank"));
    EXPECT_EQ(extras.notSoldReason, std::nullopt);
    EXPECT_TRUE(extras.isBringYourOwnFinance());
    EXPECT_TRUE(extras.isFinance());
    EXPECT_FALSE(extras.isInHouseFinance());
    // A payment text alone makes the extras non-empty; a bundle or a total alone does not.
    EXPECT_FALSE(extras.isEmpty());
    // The bundle title has no bracketed contents, so no product is sold and the extras still count
    // as empty despite the total of 1,990.
    extras = DealExtras::read(test::props(R"j({"total_vas_price": "$1,990", "bundle_opted": "Yes",
        "bundle_type": "Road Pack"})j"));
    EXPECT_EQ(extras.total, 1990);
    EXPECT_TRUE(extras.isEmpty());
}

TEST(DealExtras, PaymentSummaryByFinanceKind)
{
    // When lender and broker are the same apart from case, the name is shown once as "brokered
    // by"; when they differ, just the lender is shown. A payment text that fits no finance kind,
    // such as "Trade swap", is shown as written.
    const std::pair<const char*, QString> cases[] = {
        { R"j({"byo_lender": "Acme Bank"})j", "Customer's own finance · Acme Bank" },
        { R"j({"finance_type": "BYO", "customer_finance_provider": "Acme Finance", "byof_broker_name": "ACME FINANCE",
            "byo_channel": "Broker"})j",
            "Customer's own finance · brokered by Acme Finance · Broker" },
        { R"j({"finance_type": "BYO", "byof_broker_name": "Acme Brokers", "byo_lender": "Acme Bank"})j",
            "Customer's own finance · Acme Bank" },
        { R"j({"byo_channel": "Online"})j", "Customer's own finance · Online" },
        { R"j({"finance_type": "In-house finance"})j", "In-house finance" },
        { R"j({"payment_mode": "Finance", "selected_lender_name": "Lendro", "selected_repayment_amount": "$189.99",
            "selected_repayment_frequency": "WEEKLY", "in_house_finance_status": "Approved"})j",
            "Lendro · $189 weekly · Approved" },
        { R"j({"finance_type": "Fully paid"})j", "Cash" },
        { R"j({"payment_mode": "Cash on delivery"})j", "Cash on delivery" },
        { R"j({"payment_mode": "Trade swap"})j", "Trade swap" },
        { R"j({})j", "" },
    };
    for (const auto& [json, summary] : cases)
        EXPECT_EQ(DealExtras::read(test::props(json)).paymentSummary(), summary) << json;
}

TEST(DealExtras, StoredJsonRoundTripsAndFailsOnMissingOrWrongKeys)
{
    DealExtras extras;
    // The empty bundle titles and the bundle price of 0 are the values most easily lost in
    // storage, since a check for "empty" instead of "unset" would leave them out.
    extras.sold = { Extra("Warranty", "5 year", 1299, std::nullopt), Extra("Tint", std::nullopt, std::nullopt, "") };
    extras.payment = "Finance";
    extras.bundleName = "";
    extras.bundlePrice = 0;
    extras.finance.kind = DealExtras::Finance::Kind::inHouse;
    const QJsonObject json = extras.toJson();
    EXPECT_EQ(json, test::props(R"j({"sold": [{"name": "Warranty", "detail": "5 year", "price": 1299},
        {"name": "Tint", "bundle": ""}], "payment": "Finance", "bundleName": "", "bundlePrice": 0,
        "finance": {"kind": "inHouse"}})j"));
    EXPECT_EQ(DealExtras::fromJson(StoredJson::parseObject(StoredJson::serialize(json))), extras);
    // An empty list and an unknown kind are enough for a valid value; a null total counts as
    // absent and the extra key is ignored.
    EXPECT_EQ(DealExtras::fromJson(test::props(R"j({"sold": [], "finance": {"kind": "unknown"}, "total": null,
        "other": 1})j")),
        DealExtras());

    // Both "sold" and "finance" are required. An error inside a nested product or in the finance
    // kind fails the whole value instead of skipping that part.
    for (const char* json : { R"j({"finance": {"kind": "unknown"}})j", R"j({"sold": []})j",
             R"j({"sold": {}, "finance": {"kind": "unknown"}})j",
             R"j({"sold": [{"detail": "x"}], "finance": {"kind": "cash"}})j",
             R"j({"sold": [], "finance": {"kind": "paid"}})j",
             R"j({"sold": [], "finance": {"kind": "cash"}, "total": "1"})j", R"j({"sold": [], "finance": "cash"})j" }) {
        EXPECT_THROW(DealExtras::fromJson(test::props(json)), StoredJson::FormatError) << json;
    }
}

TEST(DealExtras, ReadingNotesTheFinanceShape)
{
    // The payment text must stay unique to this test: the note behind read() is shared by the
    // process and writes a shape once, so a shape read earlier would leave the file without this
    // line.
    DealExtras::read(test::props(R"j({"payment_mode": "Finance via a shape only this test reads"})j"));
    EXPECT_EQ(test::readFile(QDir(test::dataRoot()).filePath("finance-fields.txt")),
        "payment_mode=Finance via a shape only this test reads\n");
}

} // namespace
