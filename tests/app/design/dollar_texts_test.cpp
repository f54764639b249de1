#include "dollar_texts.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <limits>

namespace kestrove {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The test main fixes the locale (English, Australia).
TEST(DollarTexts, GroupedAndPlain)
{
    const struct {
        double amount;
        QString grouped;
        QString plain;
    } cases[] = {
        { 41990.50, QStringLiteral("$41,990"), QStringLiteral("$41990") },
        { 0, QStringLiteral("$0"), QStringLiteral("$0") },
        { -1234.9, QStringLiteral("$-1,234"), QStringLiteral("$-1234") },
        { 1234.99, QStringLiteral("$1,234"), QStringLiteral("$1234") },
        { notANumber, QStringLiteral("—"), QStringLiteral("—") },
        { infinity, QStringLiteral("—"), QStringLiteral("—") },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DollarTexts::dollars(c.amount), c.grouped) << c.amount;
        EXPECT_EQ(DollarTexts::plainDollars(c.amount), c.plain) << c.amount;
    }
}

} // namespace
} // namespace kestrove
