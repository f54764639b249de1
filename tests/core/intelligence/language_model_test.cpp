#include "intelligence/language_model.h"
#include "support/stored_json.h"
#include "test_support.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace kestrove {
namespace {

struct FirstObjectCase {
    const char* name;
    QString reply;
    std::optional<QString> expected;
};

void PrintTo(const FirstObjectCase& reply, std::ostream* out)
{
    *out << reply.name;
}

class FirstJSONObject : public ::testing::TestWithParam<FirstObjectCase> { };

TEST_P(FirstJSONObject, CutsTheFirstObjectOutOfAReply)
{
    EXPECT_EQ(LanguageModel::firstJSONObject(GetParam().reply), GetParam().expected);
}

const QString kDeal = QStringLiteral(R"({"deal_reference": "48213", "confidence": 0.92})");

INSTANTIATE_TEST_SUITE_P(ModelReplies, FirstJSONObject,
    ::testing::Values(
        FirstObjectCase { "ProseAround",
            QStringLiteral("Sure! Here is what I found:\n") + kDeal + QStringLiteral("\nLet me know if you need more."),
            kDeal },
        FirstObjectCase { "CodeFence",
            QStringLiteral("```json\n{\n  \"vehicles\": [\"Corolla\", \"RAV4\"],\n  \"count\": 2\n}\n```"),
            QStringLiteral("{\n  \"vehicles\": [\"Corolla\", \"RAV4\"],\n  \"count\": 2\n}") },
        FirstObjectCase { "ThinkingWithBraces",
            QStringLiteral("<think>\nThe rep said {\"deal\": 1}? No, the format is {\n</think>\n\n") + kDeal, kDeal },
        FirstObjectCase { "TwoThinkingBlocks",
            QStringLiteral("<think>first {</think> <think>second }</think>{\"a\": 1}"), QStringLiteral("{\"a\": 1}") },
        FirstObjectCase { "EmptyThinkingThenFence",
            QStringLiteral("<think>\n\n</think>\n\n```json\n") + kDeal + QStringLiteral("\n```"), kDeal },
        FirstObjectCase { "UnfinishedThinkingIsKept", QStringLiteral("<think>Maybe {\"guess\": true} fits"),
            QStringLiteral("{\"guess\": true}") },
        FirstObjectCase {
            "ClosingThinkBeforeOpening", QStringLiteral("</think>{\"a\": 1}<think>"), QStringLiteral("{\"a\": 1}") },
        FirstObjectCase { "NestedObjects",
            QStringLiteral("Result: {\"deal\": {\"id\": \"7\", \"stage\": {\"name\": \"won\"}}, \"ok\": true} done"),
            QStringLiteral("{\"deal\": {\"id\": \"7\", \"stage\": {\"name\": \"won\"}}, \"ok\": true}") },
        FirstObjectCase { "BraceInsideString",
            QStringLiteral("{\"note\": \"customer drew }{ on the form\", \"n\": 1} tail"),
            QStringLiteral("{\"note\": \"customer drew }{ on the form\", \"n\": 1}") },
        FirstObjectCase { "EscapedQuoteInsideString", QStringLiteral(R"({"quote": "he said \"no }\" twice", "n": 2})"),
            QStringLiteral(R"({"quote": "he said \"no }\" twice", "n": 2})") },
        FirstObjectCase { "OnlyTheFirstOfTwo", QStringLiteral("{\"a\": 1}\n{\"b\": 2}"), QStringLiteral("{\"a\": 1}") },
        FirstObjectCase { "StrayClosingBraceFirst", QStringLiteral("Oops } {\"a\": 1}"), std::nullopt },
        FirstObjectCase { "QuotedProseWithBrace", QStringLiteral("The rep typed \"use {braces\" here: {\"a\": 1}"),
            QStringLiteral("{\"a\": 1}") },
        FirstObjectCase { "TopLevelArray", QStringLiteral("[\"Corolla\", \"Camry\"]"), std::nullopt },
        FirstObjectCase { "ArrayInsideObject", QStringLiteral("{\"parts\": [1, [2], {\"x\": \"y\"}]}"),
            QStringLiteral("{\"parts\": [1, [2], {\"x\": \"y\"}]}") },
        FirstObjectCase { "Unclosed", QStringLiteral("{\"a\": {\"b\": 1}"), std::nullopt },
        FirstObjectCase { "Empty", QString(), std::nullopt },
        FirstObjectCase { "OnlyThinking", QStringLiteral("<think>{\"a\": 1}</think>"), std::nullopt },
        // A brace carrying a combining mark is another character, so the object never closes.
        FirstObjectCase { "BraceWithCombiningMark", QStringLiteral("{\"a\": 1}\u0301"), std::nullopt }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WithoutThinking, TakesOutTheFirstPairAgainAndAgain)
{
    const std::pair<QString, QString> cases[] = {
        // A cut can put a new tag together out of the text on either side of it.
        { "<thi<think>x</think>nk>a</think>b{}", "b{}" },
        { "<<think>think></think>>c</think>d", "<>c</think>d" },
        { "</think><think>{\"a\":1}", "</think><think>{\"a\":1}" },
        { "<think>x</think><think>y</think>z<think>w", "z<think>w" },
    };
    for (const auto& [reply, left] : cases)
        EXPECT_EQ(LanguageModel::withoutThinking(reply), left) << reply.toStdString();
}

// A model that replays scripted answers or errors and remembers what it was asked.
class ScriptedModel final : public LanguageModel {
public:
    mutable std::deque<std::function<QString()>> answers;
    mutable std::vector<bool> expectsJSON;

    QCoro::Task<QString> complete(QString, QString, bool json) const override
    {
        expectsJSON.push_back(json);
        auto answer = answers.front();
        answers.pop_front();
        co_return answer();
    }
};

struct Routing {
    QString dealReference;
    static Routing fromJson(const QJsonObject& object)
    {
        return { StoredJson::required<QString>(object, QStringLiteral("deal_reference")) };
    }
};

LanguageModelError decodeFailure(const ScriptedModel& model)
{
    try {
        test::await(model.decodeJSON<Routing>(QStringLiteral("system"), QStringLiteral("user")));
    } catch (const LanguageModelError& error) {
        return error;
    }
    ADD_FAILURE() << "decodeJSON did not throw";
    return LanguageModelError::unparseable({});
}

TEST(DecodeJSON, AsksForJSONAndDecodesTheFirstObject)
{
    ScriptedModel model;
    model.answers.push_back([] { return QStringLiteral("<think>{}</think>Answer: {\"deal_reference\": \"48213\"}"); });
    const Routing routing = test::await(model.decodeJSON<Routing>(QStringLiteral("s"), QStringLiteral("u")));
    EXPECT_EQ(routing.dealReference, QStringLiteral("48213"));
    EXPECT_EQ(model.expectsJSON, std::vector<bool> { true });
}

TEST(DecodeJSON, AReplyWithoutAnObjectCarriesTheWholeReply)
{
    ScriptedModel model;
    const QString reply = QStringLiteral("<think>hmm</think>I could not find a reference.");
    model.answers.push_back([&] { return reply; });
    const LanguageModelError error = decodeFailure(model);
    EXPECT_EQ(error.kind(), LanguageModelError::Kind::unparseable);
    EXPECT_EQ(error.userText(), QStringLiteral("Could not read JSON from the model: ") + reply);
}

TEST(DecodeJSON, AnObjectThatDoesNotFitCarriesTheObjectAlone)
{
    for (const QString& object : { QStringLiteral("{\"reference\": \"48213\"}"),
             QStringLiteral("{\"deal_reference\": }"), QStringLiteral("{\"deal_reference\": 48213}") }) {
        ScriptedModel model;
        model.answers.push_back([&] { return QStringLiteral("Here: ") + object + QStringLiteral(" ok?"); });
        const LanguageModelError error = decodeFailure(model);
        EXPECT_EQ(error.kind(), LanguageModelError::Kind::unparseable);
        EXPECT_EQ(error.payload(), object);
    }
}

TEST(DecodeJSON, ErrorsOfTheModelPassUnchanged)
{
    ScriptedModel model;
    model.answers.push_back([]() -> QString { throw LanguageModelError::badResponse(QStringLiteral("overloaded")); });
    const LanguageModelError error = decodeFailure(model);
    EXPECT_EQ(error.kind(), LanguageModelError::Kind::badResponse);
    EXPECT_EQ(error.userText(), QStringLiteral("Model returned an error: overloaded"));
}

TEST(LanguageModelError, TextsAppendThePayloadUnchanged)
{
    EXPECT_EQ(
        LanguageModelError::unreachable(QStringLiteral(" x ")).userText(), QStringLiteral("Model unreachable:  x "));
    EXPECT_EQ(LanguageModelError::badResponse({}).userText(), QStringLiteral("Model returned an error: "));
    EXPECT_STREQ(LanguageModelError::unparseable(QStringLiteral("é")).what(), "Could not read JSON from the model: é");
}

} // namespace
} // namespace kestrove
