#include "amount_text.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kestrove {
namespace {

TEST(AmountText, Reading)
{
    const struct {
        QString text;
        double value;
    } cases[] = {
        { QStringLiteral("$1,234.50"), 1234.5 },
        { QStringLiteral(""), 0 },
        { QStringLiteral("abc"), 0 },
        { QStringLiteral("1.2.3"), 0 },
        { QStringLiteral("-"), 0 },
        { QStringLiteral("5-3"), 0 },
        { QStringLiteral("-300"), -300 },
        { QStringLiteral(" 12 "), 12 },
        { QStringLiteral(".5"), 0.5 },
        { QStringLiteral("1,2"), 12 },
        { QStringLiteral("1e3"), 13 }, // the letter is dropped, not read as an exponent
        { QStringLiteral("½"), 0 }, // numeric, but not a digit the C locale reads
        { QStringLiteral("\u0663"), 0 }, // an Arabic-Indic three
    };
    for (const auto& c : cases)
        EXPECT_EQ(AmountText::reading(c.text), c.value) << c.text.toStdString();
}

TEST(AmountText, Writing)
{
    const struct {
        double value;
        QString text;
    } cases[] = {
        { 1500, QStringLiteral("1500") },
        { -300, QStringLiteral("-300") },
        { 12.5, QStringLiteral("12.50") },
        { 0.005, QStringLiteral("0.01") },
        { 0, QStringLiteral("0") },
        { 1e20, QStringLiteral("100000000000000000000") }, // whole, past a 64-bit integer
        { -1e19, QStringLiteral("-10000000000000000000") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AmountText::written(c.value), c.text) << c.value;
    // Values a field can be bound to by mistake still give some text.
    EXPECT_FALSE(AmountText::written(std::numeric_limits<double>::infinity()).isEmpty());
    EXPECT_FALSE(AmountText::written(std::numeric_limits<double>::quiet_NaN()).isEmpty());
}

TEST(AmountText, AppearingShowsTheWrittenAmountOrThePlaceholder)
{
    AmountText zero;
    zero.appear(0);
    EXPECT_EQ(zero.typed(), QString());
    AmountText some;
    some.appear(1500);
    EXPECT_EQ(some.typed(), "1500");
}

TEST(AmountText, TypingKeepsTheTextAndOnlyOutsideChangesRewriteIt)
{
    AmountText field;
    field.appear(0);
    field.setFocused(true);
    EXPECT_EQ(field.type(QStringLiteral("1,2")), 12);
    field.follow(12); // the bound number catching up with the key
    EXPECT_EQ(field.typed(), "1,2");
    field.follow(99); // a change while focused never touches the text
    EXPECT_EQ(field.typed(), "1,2");

    field.setFocused(false); // losing focus rewrites nothing
    EXPECT_EQ(field.typed(), "1,2");
    field.follow(12);
    EXPECT_EQ(field.typed(), "1,2"); // already says 12
    field.follow(40);
    EXPECT_EQ(field.typed(), "40");
    field.follow(0);
    EXPECT_EQ(field.typed(), QString());
}

TEST(AmountText, ClearingTheFieldMeansZero)
{
    AmountText field;
    field.appear(250);
    field.setFocused(true);
    QSignalSpy typed(&field, &AmountText::typedChanged);
    EXPECT_EQ(field.type(QString()), 0);
    EXPECT_EQ(typed.count(), 1);
    EXPECT_EQ(field.typed(), QString());
}

} // namespace
} // namespace kestrove
