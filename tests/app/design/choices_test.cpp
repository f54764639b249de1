#include "choices.h"

#include "test_support.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

QVariant choice(const QString& label, const QVariant& value)
{
    return QVariantMap { { QStringLiteral("label"), label }, { QStringLiteral("value"), value } };
}

TEST(Choices, LabelsAndValuesOfTextsAndObjects)
{
    EXPECT_EQ(Choices::label(QStringLiteral("QLD")), "QLD");
    EXPECT_EQ(Choices::value(QStringLiteral("QLD")), QVariant(QStringLiteral("QLD")));
    EXPECT_EQ(Choices::label(choice("Compare", true)), "Compare");
    EXPECT_EQ(Choices::value(choice("Compare", true)), QVariant(true));
    EXPECT_EQ(Choices::value(choice("None", QVariant::fromValue(nullptr))).metaType(), QMetaType::fromType<std::nullptr_t>());
}

TEST(Choices, IndexOfTheChosenValue)
{
    const QVariantList modes { choice("Single", false), choice("Compare", true) };
    const QVariantList sites { QStringLiteral("QLD"), QStringLiteral("VIC"), QStringLiteral("NSW"), QStringLiteral("CEO") };
    const QVariantList terms { choice("None", QVariant()), choice("3 years", 3), choice("5 years", 5.0) };
    const QVariantList appearance { choice("System", 0), choice("Light", 1), choice("Dark", 2) };
    const struct {
        const char* what;
        QVariantList choices;
        QVariant value;
        int index;
    } cases[] = {
        { "flag", modes, true, 1 },
        { "other flag", modes, false, 0 },
        { "a number is not a flag", modes, 1, -1 },
        { "text", sites, QStringLiteral("NSW"), 2 },
        { "text differing in case", sites, QStringLiteral("nsw"), -1 },
        { "null chooses none", terms, QVariant::fromValue(nullptr), 0 },
        { "undefined chooses none", terms, QVariant(), 0 },
        { "whole number against a double", terms, 5, 2 },
        { "double against a whole number", terms, 3.0, 1 },
        { "digits are not a number", terms, QStringLiteral("3"), -1 },
        { "unsigned enumeration value", appearance, 2u, 2 },
        { "missing value", appearance, 7, -1 },
        { "no choices", QVariantList(), QStringLiteral("QLD"), -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Choices::indexOf(c.choices, c.value), c.index) << c.what;
}

TEST(Choices, TheFirstOfTwoEqualValuesIsChosen)
{
    const QVariantList choices { choice("Work it out for me", QString()), choice("Nowhere", QString()) };
    EXPECT_EQ(Choices::indexOf(choices, QString()), 0);
}

} // namespace
} // namespace kestrove
