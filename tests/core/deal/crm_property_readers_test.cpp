/*
 * Reads loosely typed property values out of a JSON object and checks what counts as a usable
 * text, number or opt-in. Each table pairs a small JSON object with the expected result, and a
 * value of the wrong kind gives nothing, or false, instead of an error. The first-of readers go
 * through several names in order, and firstNumber is stricter there than the single reader.
 */
#include "deal/crm_property_readers.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace kestrove;

namespace {

struct TextCase {
    const char* json;
    std::optional<QString> expected;
};

TEST(CrmProperties, TextIsTrimmedOfBlanksOnlyAndNeverEmpty)
{
    // Spaces, tabs and the no-break space are trimmed, but a line break stays. A text with nothing
    // left counts as missing, and numbers or booleans are not turned into text.
    const TextCase cases[] = {
        { R"({"p": "  Acme Bank\t"})", QStringLiteral("Acme Bank") },
        { R"({"p": "\u00a0Approved "})", QStringLiteral("Approved") },
        { R"({"p": "Weekly\n"})", QStringLiteral("Weekly\n") },
        { R"({"p": " \t "})", std::nullopt },
        { R"({"p": ""})", std::nullopt },
        { R"({"p": 25990})", std::nullopt },
        { R"({"p": true})", std::nullopt },
        { R"({"p": null})", std::nullopt },
        { R"({"p": ["Acme"]})", std::nullopt },
        { R"({"other": "Acme"})", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CrmProperties::text(test::props(c.json), "p"), c.expected) << c.json;
}

// An empty `expected` means no number at all, which is not the same as 0: "0" must give 0 and
// "N/A" nothing.
struct NumberCase {
    const char* json;
    std::optional<double> expected;
};

TEST(CrmProperties, NumberTakesJsonNumbersAsTheyAreAndFiltersTexts)
{
    const NumberCase cases[] = {
        { R"({"p": 1299})", 1299 },
        { R"({"p": -250})", -250 },
        { R"({"p": 0})", 0 },
        { R"({"p": "$25,990.00"})", 25990 },
        { R"({"p": "$1,299.50"})", 1299.5 },
        { R"({"p": "$2,490"})", 2490 },
        { R"({"p": "-250"})", 250 },
        { R"({"p": " 189.99 per week"})", 189.99 },
        { R"({"p": ".5"})", 0.5 },
        { R"({"p": "0"})", 0 },
        { R"({"p": "-"})", std::nullopt },
        { R"({"p": "1.2.3"})", std::nullopt },
        { R"({"p": "N/A"})", std::nullopt },
        { R"({"p": ""})", std::nullopt },
        { R"({"p": "\u0661\u0662\u0663"})", std::nullopt },
        { R"({"p": "12\u0663"})", std::nullopt },
        { R"({"p": true})", std::nullopt },
        { R"({"p": null})", std::nullopt },
        { R"({"p": {"value": 5}})", std::nullopt },
        { R"({})", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CrmProperties::number(test::props(c.json), "p"), c.expected) << c.json;
}

TEST(CrmProperties, NumberGivesNothingForATextTooLongToBeAnAmount)
{
    QJsonObject properties;
    // 400 nines are beyond the largest double, about 1.8e308, so the result must be nothing, not
    // infinity.
    properties["p"] = QString(400, u'9');
    EXPECT_EQ(CrmProperties::number(properties, "p"), std::nullopt);
}

TEST(CrmProperties, FirstTextAndFirstNumberTakeTheFirstUsableNameInOrder)
{
    const QJsonObject properties = test::props(
        R"({"blank": "  ", "zero": "0", "negative": -40, "price": "$395", "later": 500, "name": "Acme"})");
    // "0" is a usable text like any other. The next case passes over -40 because it is a JSON
    // number, not a text.
    EXPECT_EQ(CrmProperties::firstText(properties, { "missing", "blank", "zero", "name" }), QStringLiteral("0"));
    EXPECT_EQ(CrmProperties::firstText(properties, { "blank", "negative", "name" }), QStringLiteral("Acme"));
    EXPECT_EQ(CrmProperties::firstText(properties, { "blank", "missing" }), std::nullopt);
    // number() would return 0 and -40 for the first two names, but here a value must be above zero
    // to be taken. "price" then wins over "later" because it is named first.
    EXPECT_EQ(CrmProperties::firstNumber(properties, { "zero", "negative", "blank", "price", "later" }), 395);
    EXPECT_EQ(CrmProperties::firstNumber(properties, { "zero", "negative" }), std::nullopt);
    EXPECT_EQ(CrmProperties::firstNumber(properties, {}), std::nullopt);
}

TEST(CrmProperties, OptedIsAnyTextButTheNoWords)
{
    // The whole trimmed text is compared, in any case, so "not opted yet" is not one of the no
    // words and counts as opted. JSON true and 1 are not texts and give false, unlike "true" and
    // "1".
    const std::pair<const char*, bool> cases[] = {
        { R"({"p": " No "})", false },
        { R"({"p": "NONE"})", false },
        { R"({"p": "false"})", false },
        { R"({"p": "\t0"})", false },
        { R"({"p": "Not Opted"})", false },
        { R"({"p": "Yes"})", true },
        { R"({"p": "true"})", true },
        { R"({"p": "Opted"})", true },
        { R"({"p": "1"})", true },
        { R"({"p": "not opted yet"})", true },
        { R"({"p": true})", false },
        { R"({"p": 1})", false },
        { R"({"p": null})", false },
        { R"({"p": "   "})", false },
        { R"({})", false },
    };
    for (const auto& [json, expected] : cases)
        EXPECT_EQ(CrmProperties::opted(test::props(json), "p"), expected) << json;
}

} // namespace
