#include "notes/routing_extractor.h"
#include "notes/spoken_reference.h"
#include "scripted_model.h"
#include "test_support.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using fakes::ModelReply;
using fakes::ScriptedModel;

struct Routing : ::testing::Test {
    std::shared_ptr<ScriptedModel> model = std::make_shared<ScriptedModel>();

    RoutingExtraction extract(const QString& opening, int characters = 700)
    {
        return test::await(RoutingExtractor { model, characters }.extract(opening));
    }
};

RoutingExtraction reference(const QString& code, QStringList candidates, double confidence, const QString& heard)
{
    RoutingExtraction extraction;
    extraction.dealReference = code;
    extraction.referenceCandidates = std::move(candidates);
    extraction.confidence = confidence;
    extraction.heard = heard;
    return extraction;
}

TEST(RoutingPrompt, IsTheFixedText)
{
    const QString& prompt = RoutingExtractor::prompt();
    EXPECT_TRUE(prompt.startsWith(QStringLiteral("You read the opening of a transcript")));
    EXPECT_TRUE(prompt.contains(QStringLiteral("before     any real conversation")));
    EXPECT_FALSE(prompt.endsWith(u'\n'));
    EXPECT_EQ(QCryptographicHash::hash(prompt.toUtf8(), QCryptographicHash::Sha256).toHex(),
        QByteArray("0ee831eef4426c92fdd36d8a214ab8691169ffb6ad36d5ff433fced1561d6624"));
}

TEST_F(Routing, BlankOpeningIsEmptyWithoutAsking)
{
    EXPECT_EQ(extract(QStringLiteral("  \n\t \n")), RoutingExtraction {});
    EXPECT_EQ(extract(QString()), RoutingExtraction {});
    EXPECT_EQ(model->count(), 0);
}

TEST_F(Routing, WrittenReferencesNeedNoModel)
{
    struct Case {
        QString opening;
        RoutingExtraction expected;
    };
    const QString b8 = QStringLiteral("B8FNSA");
    const std::vector<Case> cases {
        { QStringLiteral("Okay, recording. Deal B8FNSA. Right, take a seat."),
            reference(b8, SpokenReference::candidates(b8, 40), 0.95, b8) },
        { QStringLiteral("Order ID LFC YDJ. I've got the white one here."),
            reference(QStringLiteral("LFCYDJ"), SpokenReference::candidates(QStringLiteral("LFCYDJ"), 40), 0.95,
                QStringLiteral("LFC YDJ")) },
        // Filler words after the label are dropped; a hyphen reads as a blank.
        { QStringLiteral("Right, the deal is the AB-12-CD, Sam."),
            reference(QStringLiteral("AB12CD"), SpokenReference::candidates(QStringLiteral("AB12CD"), 40), 0.95,
                QStringLiteral("AB 12 CD")) },
        { QStringLiteral("deal AB123. Please sit."),
            reference(QStringLiteral("AB123"), { QStringLiteral("AB123") }, 0.5, QStringLiteral("AB123")) },
        // Bare references: a lower-case token with a digit, an all-capitals word, split tokens near the start.
        { QStringLiteral("b8fnsa, take a seat"), reference(b8, SpokenReference::candidates(b8, 40), 0.95,
                                                      QStringLiteral("b8fnsa")) },
        { QStringLiteral("Hi there, NISSAN is it?"),
            reference(QStringLiteral("NISSAN"), SpokenReference::candidates(QStringLiteral("NISSAN"), 40), 0.95,
                QStringLiteral("NISSAN")) },
        // Time marks are not tokens: "00 01 AB" would join to a code.
        { QStringLiteral("[00:00:01] AB 12 CD right"),
            reference(QStringLiteral("AB12CD"), SpokenReference::candidates(QStringLiteral("AB12CD"), 40), 0.95,
                QStringLiteral("AB12CD")) },
        // The eighth token (position 7) still starts a join.
        { QStringLiteral("one two three four five six seven AB 12 CD"),
            reference(QStringLiteral("AB12CD"), SpokenReference::candidates(QStringLiteral("AB12CD"), 40), 0.95,
                QStringLiteral("AB12CD")) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(extract(c.opening), c.expected) << c.opening.toStdString();
    EXPECT_EQ(model->count(), 0);
}

TEST_F(Routing, LabelInsideAWordStillStopsTheBareSearchAndAsksTheModel)
{
    // "record" in "Recording" gives the phrase "ing now", which spells nothing; "NISSAN"
    // further on is never tried as a bare reference.
    model->script({}, R"({"reference_phrase": null, "deal_phrase": null,
        "phone_phrase": "triple eight, two two two, one one one one", "confidence": 0.9})");
    const QString opening
        = QStringLiteral("Recording now. His number's triple eight, two two two, one one one one. NISSAN.");
    RoutingExtraction expected;
    expected.phone = QStringLiteral("8882221111");
    expected.confidence = 0.9;
    expected.heard = QStringLiteral("triple eight, two two two, one one one one");
    EXPECT_EQ(extract(opening), expected);

    const auto calls = model->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].system, RoutingExtractor::prompt());
    EXPECT_EQ(calls[0].user, QStringLiteral("Transcript opening:\n\n") + opening);
    EXPECT_TRUE(calls[0].expectsJSON);
}

TEST_F(Routing, SpokenReferenceFromTheModel)
{
    model->script({}, R"(<think>hm</think>{"reference_phrase": "bee eight eff en ess ay", "deal_phrase": "null",
        "phone_phrase": 7, "confidence": 0.85})");
    const QString opening = QStringLiteral("We're on. Deal number bee eight eff en ess ay. So what brings you in?");
    const QString b8 = QStringLiteral("B8FNSA");
    EXPECT_EQ(extract(opening),
        reference(b8, SpokenReference::candidates(b8, 40), 0.85, QStringLiteral("bee eight eff en ess ay")));
}

TEST_F(Routing, OnlyTheOpeningIsRead)
{
    model->script({}, R"({"reference_phrase": null, "deal_phrase": null, "phone_phrase": null, "confidence": 0})");
    // The written reference lies beyond the opening, so the model is asked about the first part alone.
    const QString opening = QStringLiteral("So what brings you in today? ");
    EXPECT_TRUE(extract(opening + QStringLiteral("Deal B8FNSA."), int(opening.size())).isEmpty());
    ASSERT_EQ(model->count(), 1);
    EXPECT_EQ(model->calls()[0].user, QStringLiteral("Transcript opening:\n\n") + opening);
}

TEST_F(Routing, BareTokensJoinOnlyNearTheStart)
{
    model->script({}, R"({"confidence": 0.7})");
    // Eight tokens come before "AB": past the eighth position nothing starts a join.
    EXPECT_TRUE(extract(QStringLiteral("one two three four five six seven eight AB 12 CD")).isEmpty());
    // A mixed-case word is no reference, even of six letters.
    EXPECT_TRUE(extract(QStringLiteral("Nissan Patrol please")).isEmpty());
    EXPECT_EQ(model->count(), 2);
}

struct ModelCase {
    const char* name;
    const char* opening;
    const char* reply;
    RoutingExtraction expected;
};

void PrintTo(const ModelCase& c, std::ostream* out)
{
    *out << c.name;
}

RoutingExtraction values(std::optional<QString> dealID, std::optional<QString> phone, double confidence,
    std::optional<QString> heard)
{
    RoutingExtraction extraction;
    extraction.dealID = std::move(dealID);
    extraction.phone = std::move(phone);
    extraction.confidence = confidence;
    extraction.heard = std::move(heard);
    return extraction;
}

class ModelReplies : public ::testing::TestWithParam<ModelCase> { };

TEST_P(ModelReplies, AreGroundedAndResolved)
{
    auto model = std::make_shared<ScriptedModel>();
    model->script({}, GetParam().reply);
    const RoutingExtraction got
        = test::await(RoutingExtractor { model, 700 }.extract(QString::fromUtf8(GetParam().opening)));
    EXPECT_EQ(got, GetParam().expected);
    EXPECT_EQ(model->count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Routing, ModelReplies,
    ::testing::Values(
        ModelCase { "PhraseNotInOpening", "hello, this is Sam, how are you going",
            R"({"reference_phrase": "bee eight eff en ess ay", "deal_phrase": null, "phone_phrase": null,
               "confidence": 0.9})",
            RoutingExtraction {} },
        ModelCase { "PhraseMatchesOnceFlattened", "Um, number's four eight, two one three. OK",
            R"({"deal_phrase": "Four-eight two one THREE", "confidence": 0.9})",
            values(QStringLiteral("48213"), std::nullopt, 0.9, QStringLiteral("Four-eight two one THREE")) },
        ModelCase { "DealNumberOfFourDigits", "deal 1234 thanks", R"({"deal_phrase": "1234", "confidence": 0.8})",
            values(QStringLiteral("1234"), std::nullopt, 0.8, QStringLiteral("1234")) },
        ModelCase { "DealNumberOfFifteenDigits", "it's 123456789012345 ok",
            R"({"deal_phrase": "123456789012345", "confidence": 0.8})",
            values(QStringLiteral("123456789012345"), std::nullopt, 0.8, QStringLiteral("123456789012345")) },
        ModelCase { "DealNumberOfSixteenDigitsIsNothing", "it's 1234567890123456 ok",
            R"({"deal_phrase": "1234567890123456", "confidence": 0.8})", RoutingExtraction {} },
        ModelCase { "ShortDealNumberCapsThePhoneConfidence", "deal 123, phone oh four one two three four five six",
            R"({"deal_phrase": "123", "phone_phrase": "oh four one two three four five six", "confidence": 0.9})",
            values(std::nullopt, QStringLiteral("04123456"), 0.4,
                QStringLiteral("oh four one two three four five six")) },
        ModelCase { "PhoneKeepsItsPlus", "mobile is +61 412 345 678",
            R"({"phone_phrase": " +61 412 345 678", "confidence": 0.9})",
            values(std::nullopt, QStringLiteral("+61412345678"), 0.9, QStringLiteral("+61 412 345 678")) },
        ModelCase { "PhoneOfSixDigitsIsNothing", "mobile is 412 345",
            R"({"phone_phrase": "412 345", "confidence": 0.9})", RoutingExtraction {} },
        ModelCase { "DealNumberKeepsTheHeardPhoneAside", "deal 4821, phone 0412 345 678",
            R"({"deal_phrase": "4821", "phone_phrase": "0412 345 678", "confidence": 0.7})",
            values(QStringLiteral("4821"), QStringLiteral("0412345678"), 0.7, QStringLiteral("4821")) },
        ModelCase { "SearchableReferenceIsCappedAtHalf", "it's the alpha bravo one two one",
            R"({"reference_phrase": "alpha bravo one two", "confidence": 0.9})",
            reference(QStringLiteral("AB12"), { QStringLiteral("AB12") }, 0.5, QStringLiteral("alpha bravo one two")) },
        ModelCase { "MissingConfidenceReadsAsZero", "deal 4821", R"({"deal_phrase": "4821"})",
            values(QStringLiteral("4821"), std::nullopt, 0, QStringLiteral("4821")) },
        // A deal number is ASCII digits: other number signs are no digits at all.
        ModelCase { "CircledNumbersAreNoDealNumber", "deal ①②③④ thanks",
            R"({"deal_phrase": "①②③④", "confidence": 0.9})", RoutingExtraction {} },
        ModelCase { "FractionsAndPowersAreNoDealNumber", "deal ½²³¹ thanks",
            R"({"deal_phrase": "½²³¹", "confidence": 0.9})", RoutingExtraction {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Routing, ModelErrorsPassThrough)
{
    model->script({}, { "I could not find any number.", ModelReply::unreachable() });
    const QString opening = QStringLiteral("hello there");
    try {
        extract(opening);
        ADD_FAILURE() << "no error";
    } catch (const LanguageModelError& error) {
        EXPECT_EQ(error.kind(), LanguageModelError::Kind::unparseable);
        EXPECT_EQ(error.payload(), QStringLiteral("I could not find any number."));
    }
    EXPECT_THROW(extract(opening), LanguageModelError);
}

TEST(RoutingExtraction, StoredFormLeavesAbsentValuesOut)
{
    RoutingExtraction extraction;
    extraction.phone = QStringLiteral("+61412345678");
    extraction.confidence = 0.4;
    const QJsonObject object = extraction.toJson();
    EXPECT_EQ(object, test::props(R"({"referenceCandidates": [], "phone": "+61412345678", "confidence": 0.4})"));
    EXPECT_EQ(RoutingExtraction::fromJson(object), extraction);

    const RoutingExtraction full = reference(QStringLiteral("B8FNSA"), { QStringLiteral("B8FNSA"), QStringLiteral("D8FNSA") },
        0.95, QStringLiteral("bee eight"));
    EXPECT_EQ(RoutingExtraction::fromJson(full.toJson()), full);
    EXPECT_FALSE(full.isEmpty());
    EXPECT_TRUE(RoutingExtraction {}.isEmpty());
}

} // namespace
} // namespace kestrove
