#include "notes/summary_generator.h"
#include "notes/vehicle_roster.h"
#include "notes_test_support.h"
#include "scripted_model.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using fakes::ModelCall;
using fakes::ModelReply;
using fakes::ScriptedModel;

QByteArray sha256(const QString& text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex();
}

TEST(ExtractionPrompts, AreTheFixedTexts)
{
    EXPECT_EQ(sha256(ExtractionPasses::extractionPrompt()),
        QByteArray("903bb3e505cecdc4805b1a098f0509aef1e8d3aa9e4eab2eec1ea7a1220d818e"));
    EXPECT_EQ(ExtractionPasses::extractionPrompt().count(QStringLiteral("CUSTOMER_LINE")), 1);
    EXPECT_EQ(sha256(ExtractionPasses::moneyPrompt()),
        QByteArray("e7dfc6f5e738ac166781202ab1be03f7bace92a1f912812c3a89d000182e233c"));
    EXPECT_EQ(sha256(ExtractionPasses::promisePrompt()),
        QByteArray("a2b7515eac00c32ca673791998f0a165b16281dca08179beb96d7eeea5c8bb7c"));
}

TEST(ExtractionMerge, FoldsThePartsRecords)
{
    const std::vector<SessionSummary> parts {
        { .narrative = QStringLiteral("part one"), .vehicleOfInterest = QStringLiteral("RAV4"),
            .needs = { QStringLiteral("Needs a tow bar"), QStringLiteral("  ") },
            .vasNotPitched = { QStringLiteral("Tint") }, .timeline = QStringLiteral("soon"),
            .nextSteps = { QStringLiteral("ring Friday") }, .promises = { QStringLiteral("a full tank") } },
        { .vehicleOfInterest = QStringLiteral("Corolla"), .partExchange = QStringLiteral("Golf"),
            .needs = { QStringLiteral(" needs a TOW BAR "), QStringLiteral("economy") },
            .moneyTaken = QStringLiteral("$500 by card"), .nextSteps = { QStringLiteral("send finance forms") } },
        { .timeline = QStringLiteral("next month"), .moneyTaken = QStringLiteral("$900 cash"),
            .outcome = QStringLiteral("Still deciding"), .nextSteps = { QStringLiteral("Ring Friday ") } },
    };
    const SessionSummary expected { .vehicleOfInterest = QStringLiteral("RAV4"),
        .partExchange = QStringLiteral("Golf"), .needs = { QStringLiteral("Needs a tow bar"), QStringLiteral("economy") },
        .timeline = QStringLiteral("next month"), .moneyTaken = QStringLiteral("$500 by card"),
        .outcome = QStringLiteral("Still deciding"),
        // The last part's steps lead.
        .nextSteps = { QStringLiteral("Ring Friday "), QStringLiteral("send finance forms") } };
    EXPECT_EQ(ExtractionPasses::merge(parts), expected);
    EXPECT_EQ(ExtractionPasses::merge({}), SessionSummary {});
}

struct Passes : ::testing::Test {
    std::shared_ptr<ScriptedModel> model = std::make_shared<ScriptedModel>();
    SummaryGenerator writer { model, 20000, { QStringLiteral("Tint"), QStringLiteral("Gold") } };
};

TEST_F(Passes, OnePartIsAskedWithTheBriefsAndTheCustomer)
{
    model->script({}, R"({"account": "They came for a RAV4.", "vehicle_of_interest": " RAV4 ", "needs": 3})");
    writer.customer = QStringLiteral("Ana Ruiz");
    const SummaryGenerator::Settled settled { { QStringLiteral("$500 tint") } };
    const QString roster = ExtractionPasses::rosterBrief({ { QStringLiteral("RAV4"), Vehicle::Role::considering } });
    const QString text = QStringLiteral("Hi. We want the RAV4. ");
    const auto extraction = test::await(writer.extractParts(text, settled, roster));

    const auto calls = model->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].system,
        QString(ExtractionPasses::extractionPrompt())
            .replace(QStringLiteral("CUSTOMER_LINE"),
                QStringLiteral("This visit is with Ana Ruiz. Nobody else is the customer here.")));
    EXPECT_TRUE(calls[0].system.contains(QStringLiteral("\n- This visit is with Ana Ruiz. Nobody else")));
    EXPECT_EQ(calls[0].user,
        settled.brief()
            + QStringLiteral("The cars in this visit, already worked out. Use these exact descriptions:\n"
                             "- RAV4 — considering\n\n"
                             "Value-added products this dealership sells:\n"
                             "Tint — also called: window tint, tinting the windows\nGold\n\n"
                             "Transcript:\n\nHi. We want the RAV4. "));
    EXPECT_TRUE(calls[0].expectsJSON);

    ASSERT_EQ(extraction.parts.size(), 1u);
    EXPECT_EQ(extraction.parts[0], SessionSummary { .vehicleOfInterest = QStringLiteral("RAV4") });
    EXPECT_EQ(extraction.accounts, QStringList { QStringLiteral("They came for a RAV4.") });
    EXPECT_FALSE(extraction.moneyTaken);
}

TEST_F(Passes, AnUnnamedCustomerAndNoBriefs)
{
    model->script({}, "{}");
    test::await(writer.extractParts(QStringLiteral("Hello."), {}, {}));
    const auto calls = model->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].system.contains(QStringLiteral("\n- You are not told the customer's name.\n")));
    EXPECT_TRUE(calls[0].user.startsWith(QStringLiteral("\n\nValue-added products this dealership sells:\nTint")));
}

TEST_F(Passes, ThreePartsWithMoneyOnlyInTheSecond)
{
    test::CapturedLog log;
    model->script({}, { R"({"account": "First bit.", "needs": ["economy"]})",
                          R"({"account": "Second bit.", "money_taken": " $500 by card "})",
                          R"({"account": null, "money_taken": "$900 cash"})" });
    writer.chunkCharacters = 30;
    const auto extraction = test::await(
        writer.extractParts(QStringLiteral("Part one talk here. Part two talk here. Part three talk."), {}, {}));

    const auto calls = model->calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_TRUE(calls[1].user.endsWith(QStringLiteral("\n\nTranscript, part 2 of 3:\n\nPart two talk here. ")));
    EXPECT_TRUE(calls[2].user.endsWith(QStringLiteral("\n\nTranscript, part 3 of 3:\n\nPart three talk. ")));
    ASSERT_EQ(extraction.parts.size(), 3u);
    EXPECT_EQ(extraction.parts[2].moneyTaken, QStringLiteral("$900 cash"));
    EXPECT_EQ(extraction.accounts,
        (QStringList { QStringLiteral("Part 1:\nFirst bit."), QStringLiteral("Part 2:\nSecond bit.") }));
    EXPECT_EQ(extraction.moneyTaken, QStringLiteral("$500 by card"));
    EXPECT_EQ(log.lines(), QStringList { QStringLiteral("money taken: $500 by card") });
}

TEST_F(Passes, AFailingPartEndsTheExtraction)
{
    model->script({}, { R"({"account": "ok"})", "Sorry, I can't help with that.", R"({"account": "never"})" });
    writer.chunkCharacters = 10;
    try {
        test::await(writer.extractParts(QStringLiteral("One two three. Four five six. Seven eight."), {}, {}));
        ADD_FAILURE() << "no error";
    } catch (const LanguageModelError& error) {
        EXPECT_EQ(error.kind(), LanguageModelError::Kind::unparseable);
    }
    EXPECT_EQ(model->count(), 2);
}

TEST_F(Passes, NoPartsNoQuestions)
{
    writer.chunkCharacters = 2;
    const auto extraction = test::await(writer.extractParts(QStringLiteral(". . ."), {}, {}));
    EXPECT_TRUE(extraction.parts.empty());
    EXPECT_EQ(model->count(), 0);
}

struct MoneyCase {
    const char* name;
    ModelReply reply;
    std::optional<QString> expected;
    QStringList lines;
};

void PrintTo(const MoneyCase& c, std::ostream* out)
{
    *out << c.name;
}

class MoneyPass : public ::testing::TestWithParam<MoneyCase> { };

TEST_P(MoneyPass, BelievesOnlyEvidenceFoundInTheTranscript)
{
    auto model = std::make_shared<ScriptedModel>();
    model->script({}, GetParam().reply);
    // Shown only the end of the transcript; the evidence is looked for in all of it.
    const SummaryGenerator writer { model, 20, {} };
    const QString transcript = QStringLiteral("Okay so I'll put it on the card, it's $500. Great, all done.");
    test::CapturedLog log;
    EXPECT_EQ(test::await(writer.moneyPass(transcript)), GetParam().expected);
    EXPECT_EQ(log.lines(), GetParam().lines);
    ASSERT_EQ(model->count(), 1);
    EXPECT_EQ(model->calls()[0].user, QStringLiteral("Transcript:\n\n00. Great, all done."));
    EXPECT_EQ(model->calls()[0].system, ExtractionPasses::moneyPrompt());
}

INSTANTIATE_TEST_SUITE_P(Replies, MoneyPass,
    ::testing::Values(MoneyCase { "NoneInAnyCase", R"({"money_taken": " NONE ", "evidence": null})", {}, {} },
        MoneyCase { "Null", R"({"money_taken": "null"})", {}, {} }, MoneyCase { "Absent", "{}", {}, {} },
        MoneyCase { "ShortEvidence", R"({"money_taken": "$500 by card", "evidence": "on the card"})", {},
            { QStringLiteral("money claim dropped, not in the transcript: $500 by card") } },
        MoneyCase { "EvidenceNeverSaid", R"({"money_taken": "$500 cash", "evidence": "here is five hundred cash"})", {},
            { QStringLiteral("money claim dropped, not in the transcript: $500 cash") } },
        MoneyCase { "OnlyPunctuationIsNoEvidence", R"({"money_taken": "$500", "evidence": "............"})", {},
            { QStringLiteral("money claim dropped, not in the transcript: $500") } },
        MoneyCase { "FoundInMatchingForm",
            R"({"money_taken": " $500 by card ", "evidence": "I’LL PUT IT ON THE CARD!!"})",
            QStringLiteral("$500 by card"), { QStringLiteral("money found on the second pass: $500 by card") } },
        MoneyCase { "WrongTypeFailsQuietly", R"({"money_taken": 500})", {}, {} },
        MoneyCase { "ModelFailureIsQuiet", ModelReply::unreachable(), {}, {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Passes, PromisesNeedTheirQuoteInTheTranscript)
{
    model->script({}, R"({"promises": [
        {"promise": "Full tank", "said": "throw in a full tank of fuel"},
        {"promise": "full tank!", "said": "a full tank of fuel for you"},
        {"promise": "Free tint", "said": "we'll tint the windows for free"},
        {"promise": "Ring Friday", "said": "ring you"},
        {"promise": "  ", "said": "I'll ring you Friday"},
        {"promise": null, "said": "I'll ring you Friday"},
        {"promise": " Call Friday ", "said": "I’ll ring you Friday about the finance"}
    ]})");
    writer.chunkCharacters = 20;
    const QString transcript = QStringLiteral(
        "I'll throw in a full tank of fuel for you. And I'll ring you Friday about the finance.");
    test::CapturedLog log;
    EXPECT_EQ(test::await(writer.promisePass(transcript)),
        (QStringList { QStringLiteral("Full tank"), QStringLiteral("Call Friday") }));
    EXPECT_EQ(log.lines(),
        (QStringList { QStringLiteral("promise dropped, not in the transcript: Free tint"),
            QStringLiteral("promised: Full tank; Call Friday") }));
    const auto calls = model->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].system, ExtractionPasses::promisePrompt());
    EXPECT_EQ(calls[0].user, QStringLiteral("Transcript:\n\n") + transcript.first(40));
}

TEST_F(Passes, NoPromisesWriteNoLine)
{
    const QString transcript = QStringLiteral("Nothing promised here at all.");
    for (const ModelReply& reply : { ModelReply(R"({"promises": []})"), ModelReply(R"({"promises": null})"),
             ModelReply(R"({"promises": [{"promise": 1, "said": "Nothing promised here"}]})"),
             ModelReply(R"({"promises": {}})"), ModelReply::badResponse() }) {
        model->script({}, reply);
        test::CapturedLog log;
        EXPECT_TRUE(test::await(writer.promisePass(transcript)).isEmpty());
        EXPECT_TRUE(log.lines().isEmpty());
    }
    EXPECT_EQ(model->count(), 5);
}

TEST_F(Passes, VasOutcomesOneQuestionPerProduct)
{
    model->handle({}, [](const ModelCall& call) {
        if (call.user.startsWith(QStringLiteral("Product: Tint\n")))
            return ModelReply(R"({"outcome": "  "})");
        if (call.user.startsWith(QStringLiteral("Product: Paint\n")))
            return ModelReply::unreachable();
        if (call.user.startsWith(QStringLiteral("Product: Roadside\n")))
            return ModelReply(R"({"outcome": 3})");
        return ModelReply(R"({"outcome": " declined, too dear\n"})");
    });
    const std::vector<VasOutcomePass::VASMention> mentions {
        { QStringLiteral("Tint"), { QStringLiteral("the tint"), QStringLiteral("tint again") } },
        { QStringLiteral("Paint"), { QStringLiteral("paint") } },
        { QStringLiteral("Roadside"), { QStringLiteral("roadside") } },
        { QStringLiteral("Warranty"), { QStringLiteral("the warranty") } },
    };
    test::CapturedLog log;
    EXPECT_EQ(test::await(writer.vasOutcomes(mentions)), QStringList { QStringLiteral("Warranty: declined, too dear") });
    EXPECT_EQ(log.lines(),
        (QStringList { QStringLiteral("Tint: came up but was never offered"), QStringLiteral("VAS call failed for Paint"),
            QStringLiteral("VAS call failed for Roadside") }));
    const auto calls = model->calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].system, VasOutcomePass::vasPrompt());
    EXPECT_EQ(calls[0].user, QStringLiteral("Product: Tint\n\nEvery mention of it:\n\n…the tint…\n\n…tint again…"));

    EXPECT_TRUE(test::await(writer.vasOutcomes({})).isEmpty());
    EXPECT_EQ(model->count(), 4);
}

} // namespace
} // namespace kestrove
