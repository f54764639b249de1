/*
 * Tests the wording and limits of the customer strip through static functions alone, with no
 * bench, session or model object. Plain values and hand-built customers go in, and the exact texts
 * for a chip's title, initials, status and finish mark come out, along with the strip's count, its
 * limit and the clean-up of a typed reference.
 */
#include "customer_strip.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

// Just the name varies between these deals; the id is fixed and the optional parts stay empty.
HubSpotDeal namedDeal(const QString& name)
{
    return HubSpotDeal(
        QStringLiteral("9001"), name, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, std::nullopt);
}

TEST(CustomerChip, Initials)
{
    // The initials are the first characters of the first two words, upper-cased: "Mary Anne Lee"
    // gives MA, and the single word "A12B" gives A. Extra spaces do not count as words, and a
    // blank name gives a question mark. The exact text "New customer" gives no initials, while its
    // lower-case spelling is treated as an ordinary name.
    const struct {
        QString name;
        QString initials;
    } cases[] = {
        { QStringLiteral("Jane Smith"), QStringLiteral("JS") },
        { QStringLiteral("Mary Anne Lee"), QStringLiteral("MA") },
        { QStringLiteral("A12B"), QStringLiteral("A") },
        { QStringLiteral("  jane   smith "), QStringLiteral("JS") },
        { QString(), QStringLiteral("?") },
        { QStringLiteral("   "), QStringLiteral("?") },
        { QStringLiteral("New customer"), QString() },
        { QStringLiteral("new customer"), QStringLiteral("NC") },
        { QStringLiteral("émile zola"), QStringLiteral("ÉZ") },
        // "é" written as e and a combining accent stays one character.
        { QStringLiteral("e\u0301mile zola"), QStringLiteral("E\u0301Z") },
        // An emoji of several code points (a family) is taken whole.
        { QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467 Smith"),
            QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467S") },
        { QStringLiteral("\U0001F697"), QStringLiteral("\U0001F697") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CustomerChip::initials(c.name), c.initials) << c.name.toStdString();
}

TEST(CustomerChip, TitleFollowsWhatIsKnownOfTheCustomer)
{
    ActiveCustomer withName;
    withName.deal = namedDeal(QStringLiteral("LFCYDJ - Jane Smith"));
    ActiveCustomer dealOnly;
    dealOnly.deal = namedDeal(QStringLiteral("lfcydj"));
    ActiveCustomer typed;
    typed.reference = QStringLiteral("abc123");
    ActiveCustomer walkUp;
    walkUp.isWalkUp = true;
    ActiveCustomer finding;

    // A deal named "LFCYDJ - Jane Smith" is titled by the part after the dash; one without that
    // part shows its whole name in capitals, as a typed reference does.
    const struct {
        const char* name;
        ActiveCustomer customer;
        QString title;
        QString initials;
    } cases[] = {
        { "a deal with a customer name", withName, QStringLiteral("Jane Smith"), QStringLiteral("JS") },
        { "a deal without one", dealOnly, QStringLiteral("LFCYDJ"), QStringLiteral("L") },
        { "a typed reference", typed, QStringLiteral("ABC123"), QStringLiteral("A") },
        { "a walk-up", walkUp, QStringLiteral("Walk-up"), QString() },
        { "no deal, no reference", finding, QStringLiteral("Finding the deal…"), QString() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CustomerChip::title(c.customer), c.title);
        // The initials come from the customer's name(), not from the title. The walk-up's name is
        // "New customer", so it has no initials although its title is "Walk-up".
        EXPECT_EQ(CustomerChip::initials(c.customer.name()), c.initials);
    }
    // The finish mark names the customer as the bench does, even without a deal.
    EXPECT_EQ(CustomerChip::finishHelp(walkUp.name()), QStringLiteral("New customer has left — file this visit"));
}

TEST(CustomerChip, StatusShowsTalkTimeWhileParked)
{
    // The seconds are ignored while recording. Parked, 245 is 4 × 60 + 5 and shows as 04:05, while
    // 3725.5 gains an unpadded hour and drops its fraction.
    EXPECT_EQ(CustomerChip::status(true, 245), QStringLiteral("recording"));
    EXPECT_EQ(CustomerChip::status(false, 245), QStringLiteral("paused · 04:05"));
    EXPECT_EQ(CustomerChip::status(false, 0), QStringLiteral("paused · 00:00"));
    EXPECT_EQ(CustomerChip::status(false, 3725.5), QStringLiteral("paused · 1:02:05"));
}

TEST(CustomerStrip, CountAndLimit)
{
    // The count is not capped at the limit. canAdd takes the number already at the desk, so 4
    // leaves room for a fifth, and 6 must refuse just as 5 does.
    EXPECT_EQ(CustomerStrip::count(1), QStringLiteral("1 of 5"));
    EXPECT_EQ(CustomerStrip::count(7), QStringLiteral("7 of 5"));
    EXPECT_TRUE(CustomerStrip::canAdd(0));
    EXPECT_TRUE(CustomerStrip::canAdd(4));
    EXPECT_FALSE(CustomerStrip::canAdd(5));
    EXPECT_FALSE(CustomerStrip::canAdd(6));
}

TEST(CustomerStrip, TypedReferenceLosesSpacesAndTabsOnly)
{
    // QString::trimmed() would not do here, as it also strips the newlines that have to stay.
    // Spaces inside the text are kept too.
    EXPECT_EQ(CustomerStripModel::reference(QStringLiteral("  lfcydj\t")), QStringLiteral("lfcydj"));
    EXPECT_EQ(CustomerStripModel::reference(QStringLiteral("lf cy")), QStringLiteral("lf cy"));
    EXPECT_EQ(CustomerStripModel::reference(QStringLiteral("\nLFCYDJ\n")), QStringLiteral("\nLFCYDJ\n"));
    EXPECT_EQ(CustomerStripModel::reference(QString()), QString());
    EXPECT_EQ(CustomerStripModel::reference(QStringLiteral(" \t ")), QString());
}

} // namespace
} // namespace kestrove
