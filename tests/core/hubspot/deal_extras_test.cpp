#include "hubspot/deal_extras.h"
#include "support/stored_json.h"
#include "test_support.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace kestrove;
using Extra = DealExtras::Extra;

namespace {

TEST(DealExtras, CatalogueAndPropertyListsAreTheCrmsNames)
{
    EXPECT_EQ(DealExtras::catalogue(),
        QStringList({ "Warranty", "Platinum", "Service plan", "Exterior", "Interior", "Tint", "Scratch and dent",
            "Roadside", "Dashcam", "Detailing", "CarPlay", "Accessories" }));
    const QStringList& properties = DealExtras::properties();
    EXPECT_EQ(properties.size(), 75);
    EXPECT_EQ(QSet<QString>(properties.begin(), properties.end()).size(), 75);
    EXPECT_EQ(properties.first(), "ewvas_sold");
    EXPECT_EQ(properties.last(), "bundle_price");
    for (const QString& field : DealExtras::financeFields())
        EXPECT_TRUE(properties.contains(field)) << field.toStdString();
}

TEST(DealExtras, ExtraLineShowsDetailThenPriceOrBundle)
{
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
    EXPECT_EQ(
        full.toJson(), test::props(R"({"name": "Tint", "detail": "Ceramic", "price": 395.5, "bundle": "Road Pack"})"));
    EXPECT_EQ(Extra::fromJson(StoredJson::parseObject(StoredJson::serialize(full.toJson()))), full);

    const Extra bare("Tint", std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(bare.toJson(), test::props(R"({"name": "Tint"})"));
    EXPECT_EQ(Extra::fromJson(test::props(R"({"name": "Tint", "detail": null, "x": 1})")), bare);
    // The empty bundle title is kept apart from no bundle.
    EXPECT_EQ(Extra::fromJson(Extra("Tint", std::nullopt, std::nullopt, "").toJson()).bundle, QString(""));

    for (const char* json : { R"({})", R"({"name": null})", R"({"name": "Tint", "price": "395"})",
             R"({"name": "Tint", "detail": 5})", R"({"name": "Tint", "bundle": false})" }) {
        EXPECT_THROW(Extra::fromJson(test::props(json)), StoredJson::FormatError) << json;
    }
}

} // namespace
