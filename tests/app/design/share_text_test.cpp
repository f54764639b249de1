/*
 * Pins how ShareText::percent writes a share: one decimal or none, a dash for NaN, and a decimal
 * point even under a German default locale.
 */
#include "share_text.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

namespace kestrove {
namespace {

TEST(ShareText, WholeOrOneDecimal)
{
    const struct {
        double share;
        QString text;
    } cases[] = {
        { 0.025, QStringLiteral("2.5%") },
        { 0.075, QStringLiteral("7.5%") },
        { 0.1, QStringLiteral("10%") },
        { 0.125, QStringLiteral("12.5%") },
        { 0.0333, QStringLiteral("3.3%") },
        { 0.3 - 0.2, QStringLiteral("10%") }, // a hair below 0.1
        { 0.025 + 0.025 + 0.025 + 0.025 + 0.025, QStringLiteral("12.5%") },
        { std::numeric_limits<double>::quiet_NaN(), QStringLiteral("—") },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShareText::percent(c.share), c.text) << c.share;
}

TEST(ShareText, HasAPointInEveryLocale)
{
    // Holds the default locale, which is process-wide, to put it back at the end. The check
    // between is an EXPECT, so a failure still reaches that line.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(ShareText::percent(0.025), QStringLiteral("2.5%"));
    QLocale::setDefault(before);
}

} // namespace
} // namespace kestrove
