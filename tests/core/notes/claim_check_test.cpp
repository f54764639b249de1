/*
 * Checks how the summary writer tests a note against its recording, with a scripted model
 * answering the questions. Sentences that hold a figure or a check word are put to the model one
 * at a time, up to a limit, and those it explicitly denies are taken out of the text. The numbers
 * asked and cut then decide the cut rate and the standing of the note. Results are compared as
 * counts, remaining text and log lines.
 */
#include "notes/summary_generator.h"

#include "notes_test_support.h"
#include "scripted_model.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace kestrove;
using namespace kestrove::test;
using fakes::ModelCall;
using fakes::ModelReply;
using fakes::ScriptedModel;

namespace {


struct ClaimCheck : ::testing::Test {
    // Declared before the writer because members are initialised in that order. Sharing it lets a
    // test script and inspect the same model the writer asks.
    std::shared_ptr<ScriptedModel> model = std::make_shared<ScriptedModel>();
    SummaryGenerator writer { model, 20000, {} };

    // The default transcript suits tests where its words don't matter, since the scripted answers
    // depend on the sentence alone.
    SummaryGenerator::Checked check(const QString& text, const QString& transcript = QStringLiteral("the recording"))
    {
        return test::await(writer.checking(text, transcript));
    }

    // Answers by the sentence asked about: the reply scripted for the first key the sentence holds,
    // else supported.
    void answer(std::vector<std::pair<QString, ModelReply>> byKey)
    {
        // The pairs are captured by value because the handler is called after answer() has
        // returned.
        model->handle(claimMarker, [byKey](const ModelCall& call) -> ModelReply {
            for (const auto& [key, reply] : byKey) {
                // The prompt begins "Sentence:", then the sentence on its own line, so section 1
                // is that line. A key that occurs only in the transcript does not match.
                if (call.user.section(QLatin1Char('\n'), 1, 1).contains(key))
                    return reply;
            }
            return QStringLiteral(R"({"supported": true, "why": "said"})");
        });
    }

    QStringList askedSentences() const
    {
        QStringList sentences;
        for (const ModelCall& call : model->calls(claimMarker))
            sentences << call.user.section(QLatin1Char('\n'), 1, 1);
        return sentences;
    }
};

} // namespace

TEST_F(ClaimCheck, SentencesWithoutFiguresOrCheckWordsCostNoQuestion)
{
    test::CapturedLog log;
    // Headings gain a full stop and other end marks become one, while blank lines stay as they
    // are, even one of two spaces.
    const auto checked = check("Still deciding\n\nThe visit\nThey liked the colour! Who knows?\n  \n");
    EXPECT_EQ(model->count(), 0);
    EXPECT_EQ(checked, (SummaryGenerator::Checked { 0, 0,
                           "Still deciding.\n\nThe visit.\nThey liked the colour. Who knows.\n  \n" }));
    EXPECT_EQ(checked.standing(), SessionSummary::Standing::sound);
    // With nothing asked the rate is 0 divided by 0 and has to come out as 0.0.
    EXPECT_EQ(checked.cutRate(), 0.0);
    EXPECT_EQ(log.lines(), QStringList({ "checked 0 claims against the recording, cut 0" }));
}

TEST_F(ClaimCheck, AsksWithTheWholeTranscriptAndTheExactPrompt)
{
    answer({});
    check("The car is $32,990 drive away. Nice colour.", "Line one.\nLine two, 32,990 drive away.");
    const auto calls = model->calls();
    // "Nice colour." holds nothing to check, so two sentences lead to one question.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].expectsJSON);
    EXPECT_EQ(calls[0].user,
        "Sentence:\nThe car is $32,990 drive away.\n\nThe recording:\nLine one.\nLine two, 32,990 drive away.");
    // Pins the system prompt by its SHA-256: changing one character of it fails here, and the
    // digest has to be renewed along with it.
    EXPECT_EQ(QCryptographicHash::hash(calls[0].system.toUtf8(), QCryptographicHash::Sha256).toHex(),
        "61f390473ca6c8ab2873f54a89a12599d0055d968b5a8dbe52cfe747ee0f4571");
}

TEST_F(ClaimCheck, OnlyTheFirstFourteenWorthCheckingSentencesAreAsked)
{
    answer({});
    QStringList sentences;
    for (int i = 1; i <= 20; ++i)
        sentences << QStringLiteral("Figure %1 was quoted.").arg(i * 100);
    // The break after the tenth sentence shows that the limit runs across paragraphs: ten are
    // asked from the first and four from the second. The heading has no figure and uses up none of
    // the fourteen.
    const QString text = "Heading\n" + sentences.mid(0, 10).join(' ') + "\n\n" + sentences.mid(10).join(' ');
    const auto checked = check(text);
    EXPECT_EQ(model->count(claimMarker), 14);
    EXPECT_EQ(askedSentences(), sentences.mid(0, 14));
    EXPECT_EQ(checked.asked, 14);
    // Sentences 15 to 20 are kept although nobody asked about them.
    EXPECT_EQ(checked.narrative, "Heading.\n" + sentences.mid(0, 10).join(' ') + "\n\n" + sentences.mid(10).join(' '));
}

TEST_F(ClaimCheck, OnlyAnExplicitNoCuts)
{
    // Only the two replies with a boolean false cut. Null, the string "false", an unreachable
    // model and plain text leave their sentences in, yet all six count as asked.
    answer({
        { "$500", QStringLiteral(R"({"supported": false, "why": "no amount was said"})") },
        { "deposit", QStringLiteral(R"({"supported": false})") },
        { "signed", QStringLiteral(R"({"supported": null, "why": "unsure"})") },
        { "approved", QStringLiteral(R"({"supported": "false"})") }, // unreadable: a failed question
        { "monthly", ModelReply::unreachable() },
        { "decision", QStringLiteral("no JSON here") },
    });
    test::CapturedLog log;
    const auto checked = check("They paid $500 today! They left a deposit.\n\nThey signed. Finance approved.\n"
                               "The monthly figure came up. A decision is due. They like red.");
    EXPECT_EQ(checked.asked, 6);
    EXPECT_EQ(checked.cut, 2);
    // Both sentences of the first paragraph are gone but its line breaks remain, so the text
    // starts with two of them.
    EXPECT_EQ(checked.narrative,
        "\n\nThey signed. Finance approved.\nThe monthly figure came up. A decision is due. They like red.");
    // Cuts are logged in sentence order ahead of the tally, with "unsupported" where the reply
    // gave no reason. The sentence is quoted after its "!" became a full stop.
    EXPECT_EQ(log.lines(),
        QStringList({ "cut — no amount was said: They paid $500 today.", "cut — unsupported: They left a deposit.",
            "checked 6 claims against the recording, cut 2" }));
}

TEST(ClaimCheckStanding, FollowsTheCutRateFromSixClaims)
{
    struct Case {
        int asked;
        int cut;
        SessionSummary::Standing standing;
    };
    // Both limits are inclusive: 2 of 8 is 0.25 and trimmed, 6 of 10 is 0.6 and unusable. Just
    // inside them, 1 of 6 is about 0.17 and sound, 3 of 6 is 0.5 and trimmed.
    const Case cases[] = {
        { 0, 0, SessionSummary::Standing::sound },
        { 5, 5, SessionSummary::Standing::sound }, // fewer than six asked never marks a note
        { 6, 1, SessionSummary::Standing::sound },
        { 6, 2, SessionSummary::Standing::trimmed },
        { 8, 2, SessionSummary::Standing::trimmed }, // exactly a quarter
        { 6, 3, SessionSummary::Standing::trimmed },
        { 6, 4, SessionSummary::Standing::unusable },
        { 10, 6, SessionSummary::Standing::unusable }, // exactly six in ten
        { 14, 14, SessionSummary::Standing::unusable },
    };
    for (const Case& c : cases) {
        const SummaryGenerator::Checked checked { c.asked, c.cut, {} };
        EXPECT_EQ(checked.standing(), c.standing) << c.asked << " asked, " << c.cut << " cut";
    }
    // Division of whole numbers would give 0 here.
    EXPECT_DOUBLE_EQ((SummaryGenerator::Checked { 6, 2, {} }).cutRate(), 2.0 / 6.0);
}

TEST_F(ClaimCheck, VerifyingGivesTheCheckedText)
{
    answer({ { "$500", QStringLiteral(R"({"supported": false})") } });
    // The space that followed the cut sentence goes with it, so the text starts cleanly at the
    // next one.
    EXPECT_EQ(test::await(writer.verifying("They paid $500. They liked it.", "hi")), "They liked it.");
}
