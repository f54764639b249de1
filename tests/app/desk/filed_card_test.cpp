/*
 * Tests the card of a filed visit, first through static functions that choose the customer's name
 * and decide whether a write-up shows, then through the model. The model takes its portal ID and a
 * whole filed visit wrapped in a QVariant, and gives back the texts, photo address and record
 * link.
 */
#include "filed_card.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace kestrove {
namespace {

HubSpotDeal filedDeal(const QString& name, std::optional<HubSpotDeal::Vehicle> vehicle = std::nullopt)
{
    return HubSpotDeal(QStringLiteral("9001"), name, std::nullopt, std::nullopt, false, std::nullopt,
        std::move(vehicle), std::nullopt);
}

// Each call makes a new id, so two calls give two different visits even with the same deal.
RecentlyFiled filed(HubSpotDeal deal, std::optional<QString> narrative, std::optional<QString> outcome)
{
    SessionSummary summary;
    summary.narrative = std::move(narrative);
    summary.outcome = std::move(outcome);
    return RecentlyFiled(QUuid::createUuid(), std::move(deal), std::move(summary));
}

TEST(FiledCard, DisplayNameIsTheCustomerElseTheWholeName)
{
    // The part after the dash is used only if it holds more than spaces. Otherwise the whole name
    // comes back unchanged, trailing spaces included.
    EXPECT_EQ(FiledCard::displayName(filedDeal("AB1234 - Mia Chen")), "Mia Chen");
    EXPECT_EQ(FiledCard::displayName(filedDeal("AB1234 Mia Chen")), "AB1234 Mia Chen");
    EXPECT_EQ(FiledCard::displayName(filedDeal("AB1234 -   ")), "AB1234 -   ");
}

TEST(FiledCard, WriteUpShowsForAnyCharacter)
{
    // The narrative is not trimmed before the check, so a single space counts as a write-up, while
    // a missing or empty one does not.
    const struct {
        std::optional<QString> narrative;
        bool shows;
    } cases[] = { { std::nullopt, false }, { QString(), false }, { QStringLiteral(" "), true },
        { QStringLiteral("Sold"), true } };
    for (const auto& c : cases) {
        SessionSummary summary;
        summary.narrative = c.narrative;
        EXPECT_EQ(FiledCard::showsWriteUp(summary), c.shows);
    }
}

TEST(FiledCard, ModelShowsTheFiledVisit)
{
    HubSpotDeal::Vehicle car(QStringLiteral("Toyota"), QStringLiteral("Corolla Ascent"), QStringLiteral("2021"),
        QUrl(QStringLiteral("https://photos.example.com/car.jpg")), std::nullopt, std::nullopt, std::nullopt);
    FiledModel model;
    model.setPortalID(QStringLiteral("777"));
    // The lower-case reference in the deal name has to come out as AB1234.
    model.setFiled(QVariant::fromValue(filed(filedDeal("ab1234 - Mia Chen", car), QStringLiteral(""), QStringLiteral("Sold"))));
    EXPECT_EQ(model.displayName(), "Mia Chen");
    EXPECT_EQ(model.description(), "2021 Toyota Corolla Ascent");
    EXPECT_EQ(model.reference(), "AB1234");
    EXPECT_TRUE(model.hasOutcome());
    EXPECT_EQ(model.outcome(), "Sold");
    EXPECT_FALSE(model.showsWriteUp());
    EXPECT_EQ(model.image(), "https://photos.example.com/car.jpg");
    // Just the end of the link is compared: it carries the portal ID 777 and the deal id 9001.
    EXPECT_TRUE(model.page().endsWith("/contacts/777/record/0-3/9001")) << model.page().toStdString();

    // A photo address that is not a web address is no photo.
    car.imageURL = QUrl(QStringLiteral("file:///etc/passwd"));
    // The first deal holds its own copy of the car, so the changed address reaches the model only
    // through a second setFiled, which must also clear the earlier outcome.
    model.setFiled(QVariant::fromValue(filed(filedDeal("AB1234", car), std::nullopt, std::nullopt)));
    EXPECT_EQ(model.image(), "");
    EXPECT_FALSE(model.hasOutcome());
    EXPECT_EQ(model.displayName(), "AB1234");
}

} // namespace
} // namespace kestrove
