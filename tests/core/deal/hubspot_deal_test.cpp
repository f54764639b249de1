/*
 * Pins down what a deal derives from its raw text, and how deals, contacts and sales people
 * survive storage as JSON. One builder gives a deal with little more than an id and a name, the
 * other a deal rich in optional values. The derivation tests set fields on a bare deal and compare
 * the result with tables of cases. The storage tests send values through toJson and fromJson,
 * compare them with ==, then remove or spoil single keys to see the read refused.
 */
#include "deal/hubspot_contact.h"
#include "deal/hubspot_deal.h"
#include "hubspot/sales_person.h"
#include "support/stored_json.h"
#include "test_support.h"

#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <unordered_set>

using namespace kestrove;

namespace {

using Vehicle = HubSpotDeal::Vehicle;

HubSpotDeal dealNamed(const QString& name)
{
    return HubSpotDeal("101", name, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, std::nullopt);
}

HubSpotDeal fullDeal()
{
    // The odd milliseconds would be lost if storage rounded times to whole seconds. The vehicle's
    // last argument, its address, stays empty so that a missing optional inside a nested object is
    // covered too.
    HubSpotDeal deal("123456789", "ABC123 - Jane Citizen", QStringLiteral("closedwon"), QStringLiteral("25990.00"),
        true, QDateTime::fromMSecsSinceEpoch(1718000000123, QTimeZone::utc()),
        Vehicle(QStringLiteral("Toyota"), QStringLiteral("Hilux SR5"), QStringLiteral("2019"),
            QUrl(QStringLiteral("https://cdn.example.test/cars/1.jpg?w=400")),
            QUrl(QStringLiteral("https://cars.example.test/listing/1")), QStringLiteral("North hub"), std::nullopt),
        QStringLiteral("A-77"));
    deal.ownerID = QStringLiteral("42");
    deal.siteState = QStringLiteral("QLD");
    deal.isInterstate = true;
    deal.soldAt = QDateTime::fromMSecsSinceEpoch(1718100000999, QTimeZone::utc());
    deal.bookingSlot = QStringLiteral("10:00 am - 10:30 am");
    // Held in local time while the other times are UTC: QDateTime compares instants, so the copy
    // read back may use another zone and still be equal.
    deal.bookedAt = QDateTime::fromMSecsSinceEpoch(1718200000001, QTimeZone::utc()).toLocalTime();
    deal.testDriveStatus = QStringLiteral("Checked-In");
    deal.extras.sold = { DealExtras::Extra("Tint", QStringLiteral("Ceramic"), 695, std::nullopt) };
    deal.extras.payment = QStringLiteral("Finance");
    deal.driveAway.egc = 25990;
    deal.driveAway.charges = { { "CTP", 512.4 } };
    deal.driveAway.recorded = 27000;
    return deal;
}

HubSpotDeal roundTrip(const HubSpotDeal& deal)
{
    // Goes through serialized text and the parser, not just the QJsonObject, so number formatting
    // and escaping are exercised as well.
    return HubSpotDeal::fromJson(StoredJson::parseObject(StoredJson::serialize(deal.toJson())));
}

} // namespace

TEST(HubSpotDeal, ReferenceAndCustomerNameFromTheName)
{
    struct Case {
        const char* name;
        const char* reference;
        std::optional<QString> customer;
    };
    // A customer needs a space after the dash, and only the first separator splits: "ABC123 - Ann
    // - Bob" keeps "Ann - Bob", while "xyz789 -Lee" has no customer yet still gives the reference
    // XYZ789. The reference is trimmed and upper-cased, and a customer that trims to nothing
    // counts as none.
    const Case cases[] = {
        { "ABC123 - Jane Citizen", "ABC123", QStringLiteral("Jane Citizen") },
        { "abc123", "ABC123", std::nullopt },
        { "abc123 -   ", "ABC123", std::nullopt },
        { "  xyz789   -  Lee", "XYZ789", QStringLiteral("Lee") },
        { "xyz789 -Lee", "XYZ789", std::nullopt },
        { "ABC123 - Ann - Bob", "ABC123", QStringLiteral("Ann - Bob") },
        { "ABC123 - \tLee\t", "ABC123", QStringLiteral("Lee") },
        { "", "", std::nullopt },
        { "   ", "", std::nullopt },
    };
    for (const Case& c : cases) {
        const auto deal = dealNamed(QString::fromUtf8(c.name));
        EXPECT_EQ(deal.reference(), QString::fromUtf8(c.reference)) << c.name;
        EXPECT_EQ(deal.customerName(), c.customer) << c.name;
    }
}

TEST(HubSpotDeal, VehicleDescription)
{
    const auto vehicle = [](std::optional<QString> year, std::optional<QString> make, std::optional<QString> variant) {
        return Vehicle(make, variant, year, std::nullopt, std::nullopt, QStringLiteral("Hub"), std::nullopt);
    };
    EXPECT_EQ(vehicle("2019", "Toyota", "Hilux SR5").description(), "2019 Toyota Hilux SR5");
    EXPECT_EQ(vehicle(std::nullopt, "Toyota", std::nullopt).description(), "Toyota");
    // Empty parts are dropped but blank ones are not trimmed: "" vanishes, then "Toyota", the
    // joining space and " " give two trailing spaces.
    EXPECT_EQ(vehicle("", "Toyota", " ").description(), "Toyota  ");
    // With nothing left to join, the result is no value and not an empty string.
    EXPECT_EQ(vehicle("", std::nullopt, std::nullopt).description(), std::nullopt);
}

TEST(HubSpotDeal, ArrivalFromTheTestDriveStatus)
{
    auto deal = dealNamed("ABC123 - Jane");
    EXPECT_FALSE(deal.hasArrived());
    // "Incomplete" counts as arrived, so narrowing the match to finished test drives would change
    // the result. Upper case "DONE" is accepted too.
    const std::pair<const char*, bool> cases[] = {
        { "Checked-In", true },
        { "TD Conducted", true },
        { "DONE", true },
        { "Completed", true },
        { "Incomplete", true },
        { "Booked", false },
        { "", false },
    };
    for (const auto& [status, arrived] : cases) {
        deal.testDriveStatus = QString::fromUtf8(status);
        EXPECT_EQ(deal.hasArrived(), arrived) << status;
    }
}

TEST(HubSpotDeal, BookedHourFromTheSlotText)
{
    // The start of the slot decides the hour: "2pm-3pm" gives 2 + 12 = 14, and 12 am becomes 0
    // while 12 pm stays 12. Four bare digits are hours and minutes, so "1330" gives 13, but
    // "930am" is refused. The 14 in "Sat, 14 Jun" is no time by itself, yet a time after the date
    // is found. Hour 24 and numbers too long for an int yield no value.
    const std::pair<const char*, std::optional<int>> cases[] = {
        { "10:00 am - 10:30 am", 10 },
        { "2pm-3pm", 14 },
        { "12:15 am \u2013 1:00 am", 0 },
        { "12pm - 1pm", 12 },
        { "0930 - 1000", 9 },
        { "1330", 13 },
        { "9:30-10:00", 9 },
        { "10 to 11am", 10 },
        { "10am_11am", 10 },
        { "Sat, 14 Jun: 2:00 pm - 2:30 pm", 14 },
        { "Sat, 14 Jun", std::nullopt },
        { "930am", std::nullopt },
        { "24:00", std::nullopt },
        { "Morning", std::nullopt },
        { "", std::nullopt },
        { " - ", std::nullopt },
        { "99999999999999999999999 pm", std::nullopt },
        { "\u0669 am", std::nullopt }, // an Arabic-Indic nine is a numeral but not a decimal digit here
        { "\t3 PM ", 15 },
    };
    auto deal = dealNamed("ABC123 - Jane");
    EXPECT_EQ(deal.bookedHour(), std::nullopt);
    for (const auto& [slot, hour] : cases) {
        deal.bookingSlot = QString::fromUtf8(slot);
        EXPECT_EQ(deal.bookedHour(), hour) << slot;
    }
}

TEST(HubSpotDeal, BookedTimeWinsOverTheSlot)
{
    auto deal = dealNamed("ABC123 - Jane");
    // The slot alone would give 14, so a result of 9 can only come from bookedAt.
    deal.bookingSlot = QStringLiteral("2pm-3pm");
    // 23:30 UTC is 09:30 the next day in Brisbane.
    deal.bookedAt = QDateTime(QDate(2024, 6, 14), QTime(23, 30), QTimeZone::utc());
    EXPECT_EQ(deal.bookedHour(), 9);
}

TEST(HubSpotDeal, StoredJsonRoundTripsEqual)
{
    const auto deal = fullDeal();
    EXPECT_EQ(roundTrip(deal), deal);
    EXPECT_EQ(roundTrip(deal).bookedAt->toMSecsSinceEpoch(), 1718200000001);
    const auto bare = dealNamed("XYZ - Lee");
    EXPECT_EQ(roundTrip(bare), bare);

    const QJsonObject json = deal.toJson();
    // 1718000000.123 Unix seconds less the 978307200 seconds between 1970 and 2001.
    EXPECT_DOUBLE_EQ(json["lastModified"].toDouble(), 739692800.123); // seconds since 2001
    EXPECT_EQ(json["vehicle"].toObject()["imageURL"].toString(), "https://cdn.example.test/cars/1.jpg?w=400");
    EXPECT_FALSE(json["vehicle"].toObject().contains("address"));
    // Empty optionals leave no key at all, not a null. The list is alphabetical because
    // QJsonObject returns its keys sorted.
    EXPECT_EQ(bare.toJson().keys(), QStringList({ "driveAway", "extras", "id", "isClosed", "isInterstate", "name" }));

    auto changed = deal;
    changed.driveAway.tradeIn = 1;
    EXPECT_NE(changed, deal);
    // Starts again from the original so that the address is the only difference, which shows that
    // equality reaches into the vehicle.
    changed = deal;
    changed.vehicle->address = QStringLiteral("1 Main St");
    EXPECT_NE(changed, deal);
}

TEST(HubSpotDeal, StoredJsonRequiresItsKeys)
{
    const QJsonObject json = fullDeal().toJson();
    // The same six keys that a bare deal writes; the optional ones below may be missing or null.
    for (const char* key : { "id", "name", "isClosed", "isInterstate", "extras", "driveAway" }) {
        QJsonObject missing = json;
        missing.remove(key);
        EXPECT_THROW(HubSpotDeal::fromJson(missing), StoredJson::FormatError) << key;
    }
    QJsonObject optional = json;
    optional.remove("stage");
    optional["vehicle"] = QJsonValue::Null;
    optional["unknown"] = "ignored";
    const auto read = HubSpotDeal::fromJson(optional);
    EXPECT_FALSE(read.stage);
    EXPECT_FALSE(read.vehicle);
    EXPECT_EQ(read.name, "ABC123 - Jane Citizen");

    // No conversion is tried: "true" is not a bool and a date text does not replace the number of
    // seconds. The extras are an object, but an empty one is refused as well.
    const std::pair<const char*, QJsonValue> wrong[] = {
        { "isClosed", "true" },
        { "stage", 12 },
        { "soldAt", "2024-06-01" },
        { "vehicle", "Toyota" },
        { "extras", QJsonObject() },
    };
    for (const auto& [key, value] : wrong) {
        QJsonObject bad = json;
        bad[key] = value;
        EXPECT_THROW(HubSpotDeal::fromJson(bad), StoredJson::FormatError) << key;
    }
    QJsonObject badAddress = json;
    // toObject() hands out a copy, so the changed vehicle has to be put back into its parent.
    QJsonObject vehicle = json["vehicle"].toObject();
    vehicle["listingURL"] = "";
    badAddress["vehicle"] = vehicle;
    EXPECT_THROW(HubSpotDeal::fromJson(badAddress), StoredJson::FormatError);
}

TEST(HubSpotContact, StoredJsonAndEquality)
{
    const HubSpotContact contact("9", "Jane Citizen", QStringLiteral("0400 000 000"));
    EXPECT_EQ(HubSpotContact::fromJson(contact.toJson()), contact);
    // A null phone reads the same as none, whereas a missing name is refused.
    EXPECT_EQ(HubSpotContact::fromJson(test::props(R"({"id": "9", "name": "Jane Citizen", "phone": null})")),
        HubSpotContact("9", "Jane Citizen", std::nullopt));
    EXPECT_NE(HubSpotContact("9", "Jane Citizen", std::nullopt), contact);
    EXPECT_THROW(HubSpotContact::fromJson(test::props(R"({"id": "9"})")), StoredJson::FormatError);
}

TEST(SalesPerson, StoredJsonEqualityAndHash)
{
    const SalesPerson rep("42", "Sam Seller", QStringLiteral("sam@example.test"));
    EXPECT_EQ(SalesPerson::fromJson(rep.toJson()), rep);
    EXPECT_FALSE(SalesPerson("42", "Sam Seller", std::nullopt).toJson().contains("email"));
    EXPECT_THROW(SalesPerson::fromJson(test::props(R"({"name": "Sam"})")), StoredJson::FormatError);

    // No email and a present but empty one are different values. Equality and both hash containers
    // keep them apart, so four inserts with one repeat leave three entries.
    const SalesPerson noEmail("42", "Sam Seller", std::nullopt);
    const SalesPerson emptyEmail("42", "Sam Seller", QString());
    EXPECT_NE(noEmail, emptyEmail);
    QSet<SalesPerson> qtSet { rep, rep, noEmail, emptyEmail };
    std::unordered_set<SalesPerson> stdSet { rep, rep, noEmail, emptyEmail };
    EXPECT_EQ(qtSet.size(), 3);
    EXPECT_EQ(stdSet.size(), 3u);
    EXPECT_EQ(qHash(rep), qHash(SalesPerson("42", "Sam Seller", QStringLiteral("sam@example.test"))));
}
