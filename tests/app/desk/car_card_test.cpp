/*
 * Checks how a deal becomes the display values of a car card, through CarCard::elements for the
 * whole card and CarCard::sold for the amount alone. Two helpers build a plain deal and a plain
 * vehicle, and a test then changes just the fields it is about before asking for the elements. A
 * part that must hide comes back as an absent optional, an empty address or FinanceLine::none, so
 * many checks turn on the difference between a missing value and an empty one. No state passes
 * from one test to the next.
 */
#include "car_card.h"

#include <limits>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

const QUrl grid(QStringLiteral("https://sheets.example.com/lot"));

// The arguments left at nullopt and the untouched extras are what let a test see hidden elements
// by default. The stage is the exception: it is filled in, so a test of a missing stage has to
// clear it.
HubSpotDeal deal(const QString& name, std::optional<HubSpotDeal::Vehicle> vehicle = std::nullopt)
{
    return HubSpotDeal(QStringLiteral("9001"), name, QStringLiteral("Test drive"), std::nullopt, false, std::nullopt,
        std::move(vehicle), std::nullopt);
}

// The hub has no default because absent and empty mean different things on the card: std::nullopt
// drops the site line, while QString() keeps it.
HubSpotDeal::Vehicle vehicle(std::optional<QString> hub, std::optional<QUrl> listing = std::nullopt)
{
    return HubSpotDeal::Vehicle(QStringLiteral("Mazda"), QStringLiteral("CX-5 Maxx"), QStringLiteral("2021"),
        QUrl(QStringLiteral("https://img.example.com/cx5.jpg")), std::move(listing), std::move(hub), std::nullopt);
}

TEST(CarCard, TitleIsTheCustomerElseTheWholeDealName)
{
    EXPECT_EQ(CarCard::elements(deal(QStringLiteral("LFCYDJ - Jane Smith")), grid).title, QStringLiteral("Jane Smith"));
    EXPECT_EQ(
        CarCard::elements(deal(QStringLiteral("LFCYDJ Mazda CX-5")), grid).title, QStringLiteral("LFCYDJ Mazda CX-5"));
    // With nothing after the separator there is no customer to show, so the whole name stays,
    // trailing separator included, and the title is never blank.
    EXPECT_EQ(CarCard::elements(deal(QStringLiteral("LFCYDJ - ")), grid).title, QStringLiteral("LFCYDJ - "));
}

TEST(CarCard, MissingPartsHideTheirElements)
{
    const CarCard::Elements bare = CarCard::elements(deal(QStringLiteral("lfcydj - Jane Smith")), grid);
    // The name starts with lower-case "lfcydj", so this also pins that the reference is put in
    // capitals.
    EXPECT_EQ(bare.reference, QStringLiteral("LFCYDJ"));
    EXPECT_EQ(bare.stage, QStringLiteral("Test drive"));
    EXPECT_TRUE(bare.photo.isEmpty());
    EXPECT_FALSE(bare.car);
    EXPECT_FALSE(bare.site);
    EXPECT_TRUE(bare.lotGrid.isEmpty());
    EXPECT_TRUE(bare.listing.isEmpty());
    EXPECT_FALSE(bare.bundle);
    EXPECT_FALSE(bare.sold);
    EXPECT_FALSE(bare.notSold);
    EXPECT_EQ(bare.financeLine, CarCard::FinanceLine::none);
    EXPECT_FALSE(bare.financeChip);

    HubSpotDeal noStage = deal(QStringLiteral("LFCYDJ"));
    // An empty stage hides just as a missing one does, unlike an empty hub, which still shows its
    // line.
    noStage.stage = QString();
    EXPECT_FALSE(CarCard::elements(noStage, grid).stage);
    noStage.stage.reset();
    EXPECT_FALSE(CarCard::elements(noStage, grid).stage);

    // A vehicle with no year, make or variant has no car line, but its site still shows.
    HubSpotDeal unnamedCar = deal(QStringLiteral("LFCYDJ"),
        HubSpotDeal::Vehicle(std::nullopt, QString(), std::nullopt, std::nullopt, std::nullopt,
            QStringLiteral("Moorooka"), std::nullopt));
    const CarCard::Elements unnamed = CarCard::elements(unnamedCar, grid);
    // Make and year are absent and the variant is empty, so both forms of "nothing" must yield no
    // car line, not a blank one.
    EXPECT_FALSE(unnamed.car);
    EXPECT_EQ(unnamed.site, QStringLiteral("Moorooka"));
    EXPECT_EQ(unnamed.lotGrid, grid);
    EXPECT_TRUE(unnamed.listing.isEmpty());
}

TEST(CarCard, SiteLineAndLinks)
{
    const CarCard::Elements full = CarCard::elements(
        deal(QStringLiteral("LFCYDJ - Jane"),
            vehicle(QStringLiteral("Moorooka"), QUrl(QStringLiteral("https://cars.example.com/cx5")))),
        grid);
    // The year leads the line although the vehicle takes it third, after make and variant.
    EXPECT_EQ(full.car, QStringLiteral("2021 Mazda CX-5 Maxx"));
    EXPECT_EQ(full.photo, QStringLiteral("https://img.example.com/cx5.jpg"));
    EXPECT_EQ(full.site, QStringLiteral("Moorooka"));
    EXPECT_EQ(full.lotGrid, grid);
    EXPECT_EQ(full.listing, QUrl(QStringLiteral("https://cars.example.com/cx5")));

    // A present but empty hub still shows the site line and its grid link.
    const CarCard::Elements emptyHub = CarCard::elements(deal(QStringLiteral("LFCYDJ"), vehicle(QString())), grid);
    // An optional without a value never equals a QString, so this passes only if the site is
    // present and empty.
    EXPECT_EQ(emptyHub.site, QString());
    EXPECT_EQ(emptyHub.lotGrid, grid);

    // No hub: no site line and no grid link.
    EXPECT_FALSE(CarCard::elements(deal(QStringLiteral("LFCYDJ"), vehicle(std::nullopt)), grid).site);
    EXPECT_TRUE(CarCard::elements(deal(QStringLiteral("LFCYDJ"), vehicle(std::nullopt)), grid).lotGrid.isEmpty());

    // A build without a lot grid shows the site line without the link.
    const CarCard::Elements noGrid
        = CarCard::elements(deal(QStringLiteral("LFCYDJ"), vehicle(QStringLiteral("Moorooka"))), {});
    EXPECT_EQ(noGrid.site, QStringLiteral("Moorooka"));
    EXPECT_TRUE(noGrid.lotGrid.isEmpty());

    // Addresses from the CRM that are not web addresses are neither shown nor opened.
    HubSpotDeal::Vehicle odd = vehicle(QStringLiteral("Moorooka"), QUrl(QStringLiteral("file:///etc/passwd")));
    // The listing carries a file address and the photo a script one, so the two fields are each
    // tested with a scheme that is not a web one.
    odd.imageURL = QUrl(QStringLiteral("javascript:alert(1)"));
    const CarCard::Elements unsafe = CarCard::elements(deal(QStringLiteral("LFCYDJ"), odd), grid);
    EXPECT_TRUE(unsafe.listing.isEmpty());
    EXPECT_TRUE(unsafe.photo.isEmpty());
}

TEST(CarCard, SoldAmountIsWholeDollarsAboveZero)
{
    // The amount is compared with zero before its cents are cut: 0.4 is above zero and so shows
    // "$0", while 0.0 shows nothing. Cents are dropped, not rounded, so 999.99 gives $999.
    const struct {
        std::optional<double> total;
        std::optional<QString> sold;
    } cases[] = {
        { std::nullopt, std::nullopt },
        { 0.0, std::nullopt },
        { -25.0, std::nullopt },
        { 0.4, QStringLiteral("VAS sold $0") },
        { 999.99, QStringLiteral("VAS sold $999") },
        { 1234.9, QStringLiteral("VAS sold $1,234") },
        { 2500000.0, QStringLiteral("VAS sold $2,500,000") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CarCard::sold(c.total), c.sold) << c.total.value_or(-1);
    // Not a number: no amount; beyond any real total it is still a figure, never a crash.
    EXPECT_FALSE(CarCard::sold(std::numeric_limits<double>::quiet_NaN()));
    // Only the presence of a text is checked, not its wording. A plain cast of infinity to an
    // integer is undefined in C++, so this case guards the conversion.
    EXPECT_TRUE(CarCard::sold(std::numeric_limits<double>::infinity()).has_value());
}

TEST(CarCard, FinanceChipAndLineByArrangement)
{
    using Kind = DealExtras::Finance::Kind;
    // A recorded payment takes the place of the kind's own wording: cash reads "Cash" alone but
    // "Bank transfer" with that payment, and an unknown kind gets a line only when there is a
    // payment.
    const struct {
        const char* name;
        Kind kind;
        std::optional<QString> payment;
        bool chip;
        CarCard::FinanceLine line;
        QString text;
    } cases[] = {
        { "in-house", Kind::inHouse, std::nullopt, true, CarCard::FinanceLine::mark, QString() },
        { "customer's own", Kind::bringYourOwn, std::nullopt, true, CarCard::FinanceLine::summary,
            QStringLiteral("Customer's own finance · Plenti") },
        { "cash", Kind::cash, std::nullopt, false, CarCard::FinanceLine::summary, QStringLiteral("Cash") },
        { "cash with a payment", Kind::cash, QStringLiteral("Bank transfer"), false, CarCard::FinanceLine::summary,
            QStringLiteral("Bank transfer") },
        { "unknown", Kind::unknown, std::nullopt, false, CarCard::FinanceLine::none, QString() },
        { "unknown with a payment", Kind::unknown, QStringLiteral("Deposit paid"), false, CarCard::FinanceLine::summary,
            QStringLiteral("Deposit paid") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HubSpotDeal d = deal(QStringLiteral("LFCYDJ"));
        d.extras.finance.kind = c.kind;
        // The lender is set for all rows, so the cash and unknown rows also show that it stays out
        // of their text.
        d.extras.finance.lender = QStringLiteral("Plenti");
        d.extras.payment = c.payment;
        const CarCard::Elements card = CarCard::elements(d, grid);
        EXPECT_EQ(card.financeChip, c.chip);
        EXPECT_EQ(card.financeLine, c.line);
        // The in-house row is compared with the finance's own line(), so the empty text in its
        // table entry is not read.
        if (c.line == CarCard::FinanceLine::mark)
            EXPECT_EQ(card.financeText, d.extras.finance.line());
        else
            EXPECT_EQ(card.financeText, c.text);
    }
}

TEST(CarCard, BundleAndNotSold)
{
    HubSpotDeal d = deal(QStringLiteral("LFCYDJ"));
    d.extras.bundleName = QStringLiteral("Protect Plus");
    d.extras.notSoldReason = QString();
    CarCard::Elements card = CarCard::elements(d, grid);
    EXPECT_EQ(card.bundle, QStringLiteral("Protect Plus"));
    EXPECT_FALSE(card.sold);
    // An empty reason is still a reason given, so the line appears with nothing after its dash.
    EXPECT_EQ(card.notSold, QStringLiteral("Not sold — "));

    // The same deal goes on with a total and a reason together, and neither line suppresses the
    // other.
    d.extras.total = 1450.0;
    d.extras.notSoldReason = QStringLiteral("Has own insurance");
    card = CarCard::elements(d, grid);
    EXPECT_EQ(card.sold, QStringLiteral("VAS sold $1,450"));
    EXPECT_EQ(card.notSold, QStringLiteral("Not sold — Has own insurance"));
}

} // namespace
} // namespace kestrove
