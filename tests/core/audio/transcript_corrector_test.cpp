/*
 * Runs TranscriptCorrector over short transcripts with a scripted model, and checks the corrected
 * text, the number of corrections and the questions asked. Corrections come in two kinds: plain
 * fixes, made without the model, and confusions such as camera for Camry, which need car talk
 * nearby and a yes from the model. lines() builds the input, Corrector runs it and keeps the
 * model, and texts() and asked() reduce the outcome to string lists. Replies have to be scripted
 * before correct() is called.
 */
#include "audio/transcript_corrector.h"

#include "scripted_model.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using fakes::ModelReply;
using fakes::ScriptedModel;

// A phrase from the system prompt that a test below spells out in full; scripted replies are tied
// to it, so a rewording of the prompt has to be carried over here.
const QString kMarker = QStringLiteral("Speech recognition often mishears a car's name");

// Segments last 4 s and start 5 s apart, so two texts get 0–4 s and 5–9 s.
Transcript lines(const QStringList& texts)
{
    Transcript transcript;
    double start = 0;
    for (const QString& text : texts) {
        transcript.segments.push_back({ start, start + 4, text });
        start += 5;
    }
    return transcript;
}

QStringList texts(const Transcript& transcript)
{
    QStringList texts;
    for (const TranscriptSegment& segment : transcript.segments)
        texts.append(segment.text);
    return texts;
}

// The heard word of each question asked, in order.
QStringList asked(const ScriptedModel& model)
{
    QStringList words;
    for (const fakes::ModelCall& call : model.calls()) {
        // The question opens with a line such as: Highlighted word: "prada". Splitting that line
        // at the quotes makes field 1 the bare word.
        const QString first = call.user.section(QLatin1Char('\n'), 0, 0);
        words.append(first.section(QLatin1Char('"'), 1, 1));
    }
    return words;
}

// Keeps the model outside the corrector so that a test can script it first and read its calls
// afterwards. A new Corrector for each row starts the call count from zero.
struct Corrector {
    std::shared_ptr<ScriptedModel> model = std::make_shared<ScriptedModel>();

    TranscriptCorrector::Result correct(const Transcript& transcript, int maximum = 40)
    {
        const TranscriptCorrector corrector { model, maximum };
        return test::await(corrector.corrected(transcript));
    }
};

TEST(TranscriptCorrector, PlainFixesNeedNoQuestion)
{
    struct Row {
        QString line;
        QString fixed;
        int corrections;
    };
    // Matching ignores case and the replacement brings its own, so PART EXCHANGE THE CAMERA turns
    // into lower case with a capital Camry. A phrase counts as one correction however many words
    // it changes; TNT and tent in one line are two.
    const Row rows[] = {
        { "We'll get the window tent done", "We'll get the window tint done", 1 },
        { "PART EXCHANGE THE CAMERA today", "part exchange the Camry today", 1 },
        { "She got TNT protection and the tent before", "She got interior protection and the tint before", 2 },
        { "He's monster traded in, toys for towing", "He's wants to trade it in, tows", 2 },
        { "driving to cannes on Friday", "driving to Cairns on Friday", 1 }, // row 19 comes first
        { "tented windows", "tinted windows", 1 },
        // A heard text inside a longer word is no match.
        { "I'm contented and the price is right", "I'm contented and the price is right", 0 },
        { "The attention to detail", "The attention to detail", 0 },
        { "Nothing to fix here.", "Nothing to fix here.", 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line.toStdString());
        Corrector run;
        const Transcript transcript = lines({ row.line });
        const TranscriptCorrector::Result result = run.correct(transcript);
        EXPECT_EQ(texts(result.transcript), QStringList { row.fixed });
        EXPECT_EQ(result.corrections, row.corrections);
        EXPECT_EQ(result.transcript.segments[0].start, transcript.segments[0].start);
        // No reply is scripted here. The camera in the second row is already a Camry through its
        // plain phrase fix, so it must not lead to a question either.
        EXPECT_EQ(run.model->count(), 0);
    }
}

TEST(TranscriptCorrector, ConfusionsAreAskedOnlyInCarTalkAndChangedOnlyOnAYes)
{
    // The reply is the model's answer, questions lists the heard words it must be asked about in
    // order, and an empty list means that it must not be called.
    struct Row {
        const char* what;
        QStringList transcript;
        QString reply;
        QStringList questions;
        QStringList corrected;
        int corrections;
    };
    const Row rows[] = {
        { "a yes near car talk", { "We looked at the trade-in value.", "The camera is a 2019." }, R"({"is_car": true})",
            { "camera" }, { "We looked at the trade-in value.", "The Camry is a 2019." }, 1 },
        { "a no", { "The reversing camera on the wagon is great." }, R"({"is_car": false})", { "camera" },
            { "The reversing camera on the wagon is great." }, 0 },
        { "no car talk within two lines",
            { "Lovely weather.", "Kids are good.", "I bought a camera.", "Yes.", "Sure.", "We can trade it in." },
            R"({"is_car": true})", {}, { "Lovely weather.", "Kids are good.", "I bought a camera.", "Yes.", "Sure.",
                "We can trade it in." }, 0 },
        { "every occurrence in the line, counted once",
            { "We can trade it in.", "the ranger was parked by the RANGER station" }, R"({"is_car": true})",
            { "ranger" }, { "We can trade it in.", "the Ranger was parked by the Ranger station" }, 1 },
        { "a heard word inside a longer one is left alone", { "Strangers came to trade the car." }, R"({"is_car": true})",
            {}, { "Strangers came to trade the car." }, 0 },
        { "cameras is its own row", { "Both cameras have low mileage." }, R"({"is_car": true})", { "cameras" },
            { "Both Camrys have low mileage." }, 1 },
        { "a reply that is no answer", { "The camera has 40,000 k's." }, R"({})", { "camera" },
            { "The camera has 40,000 k's." }, 0 },
        { "a reply that does not decode", { "The camera has 40,000 k's." }, R"({"is_car": "yes"})", { "camera" },
            { "The camera has 40,000 k's." }, 0 },
        { "a reply without JSON", { "The camera has 40,000 k's." }, "It is a car.", { "camera" },
            { "The camera has 40,000 k's." }, 0 },
        { "a phrase and a single word in one line", { "The high lux and the prada are both on the clock." },
            R"({"is_car": true})", { "high lux", "prada" }, { "The Hilux and the Prado are both on the clock." }, 2 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Corrector run;
        // A single scripted reply serves every question of the row; the last row asks two and
        // expects a yes to both.
        run.model->script(kMarker, ModelReply(row.reply));
        const TranscriptCorrector::Result result = run.correct(lines(row.transcript));
        EXPECT_EQ(asked(*run.model), row.questions);
        EXPECT_EQ(texts(result.transcript), row.corrected);
        EXPECT_EQ(result.corrections, row.corrections);
    }
}

TEST(TranscriptCorrector, TheQuestionCarriesTheRowAndTheLinesAround)
{
    Corrector run;
    run.model->script(kMarker, ModelReply(R"({"is_car": true})"));
    // The match is at index 2, so two lines either side give "one" to "five", and "six" must stay
    // out of the question. "two trade" supplies the car talk. The question names the word as
    // "prada" although the line has a capital.
    run.correct(lines({ "one", "two trade", "Prada three", "four", "five", "six" }));

    // Stops the test here if nothing was asked, as front() on an empty list is undefined.
    ASSERT_EQ(run.model->count(), 1);
    const fakes::ModelCall call = run.model->calls().front();
    EXPECT_TRUE(call.expectsJSON);
    EXPECT_EQ(call.system,
        "You are reading one line from a conversation recorded in a car dealership. Speech recognition often mishears "
        "a car's name as an everyday word.\n\nSay which the highlighted word means here.\n\nAnswer from what the "
        "sentence is about. Talk of trading it in, valuing it, its mileage, its age, its price, driving it or bringing "
        "it down to the dealership means a car. Talk of seeing, reversing, screens, clarity, or something fitted to a "
        "car means the object.\n\nReply with JSON only: {\"is_car\": true or false}");
    EXPECT_EQ(call.user,
        "Highlighted word: \"prada\"\nDoes it mean a Toyota Prado (a four-wheel drive), or the fashion brand?\n\nThe "
        "conversation:\n\n    one\n    two trade\n>>> Prada three\n    four\n    five");
}

TEST(TranscriptCorrector, LaterLinesSeeEarlierCorrectionsAndTheSnapshotHoldsWithinALine)
{
    Corrector run;
    run.model->script(kMarker, ModelReply(R"({"is_car": true})"));
    // "holden" is tried against the line as it was, so the Holden that "hold-in" became is not
    // asked about again.
    const auto result = run.correct(lines({ "Is the hold-in a good drive?", "The camera is outside." }));
    EXPECT_EQ(asked(*run.model), (QStringList { "hold-in", "camera" }));
    EXPECT_EQ(texts(result.transcript), (QStringList { "Is the Holden a good drive?", "The Camry is outside." }));
    // The second question quotes the first line with Holden already in it, so lines are corrected
    // in order and later context is built from the result.
    EXPECT_TRUE(run.model->calls()[1].user.endsWith("    Is the Holden a good drive?\n>>> The camera is outside."));
    EXPECT_EQ(result.corrections, 2);
}

TEST(TranscriptCorrector, TheLimitStopsQuestionsNotPlainFixes)
{
    {
        Corrector run;
        run.model->script(kMarker, ModelReply(R"({"is_car": true})"));
        // The three plain fixes use up the limit of 3, so the camera is not asked about even with
        // "car" in its line.
        const auto result = run.correct(lines({ "window tent, tented, tenting", "camera on the car" }), 3);
        EXPECT_EQ(result.corrections, 3);
        EXPECT_EQ(run.model->count(), 0);
    }
    {
        Corrector run;
        run.model->script(kMarker, ModelReply(R"({"is_car": true})"));
        // Two yes answers reach the limit of 2, and the golf in the third line is left without a
        // question.
        const auto result
            = run.correct(lines({ "the camera for the trade", "the prada for the trade", "the golf for the trade" }), 2);
        EXPECT_EQ(asked(*run.model), (QStringList { "camera", "prada" }));
        EXPECT_EQ(result.corrections, 2);
    }
    {
        // Answers of no do not count towards the limit.
        Corrector run;
        // Replies are used in order. After the no, the count is still 0 of 1, so the prada is
        // asked about and its yes is the one correction.
        run.model->script(kMarker, { ModelReply(R"({"is_car": false})"), ModelReply(R"({"is_car": true})") });
        const auto result = run.correct(lines({ "the camera for the trade", "the prada for the trade" }), 1);
        EXPECT_EQ(asked(*run.model), (QStringList { "camera", "prada" }));
        EXPECT_EQ(result.corrections, 1);
    }
}

TEST(TranscriptCorrector, AModelThatFailsCountsAsNo)
{
    Corrector run;
    // The failure must neither throw out of correct() nor end the pass: the next line is still
    // asked about and corrected.
    run.model->script(kMarker, { ModelReply::unreachable(), ModelReply(R"({"is_car": true})") });
    const auto result = run.correct(lines({ "the camera for the trade", "the prada for the trade" }));
    EXPECT_EQ(texts(result.transcript), (QStringList { "the camera for the trade", "the Prado for the trade" }));
    EXPECT_EQ(result.corrections, 1);
}

TEST(TranscriptCorrector, AnEmptyTranscriptComesBackAsItWas)
{
    Corrector run;
    Transcript empty;
    // Gives the transcript something to lose besides its segments, so a result built afresh
    // without the language would differ.
    empty.language = QStringLiteral("de");
    const auto result = run.correct(empty);
    EXPECT_EQ(result.transcript, empty);
    EXPECT_EQ(result.corrections, 0);
    EXPECT_EQ(run.model->count(), 0);
}

TEST(TranscriptCorrector, Replacing)
{
    struct Row {
        QString heard, meant, line, result;
    };
    // A match has to end at a word boundary: the apostrophe in ranger's is one, the s in rangers
    // is not. In the second row each of two matches becomes two words, giving four.
    const Row rows[] = {
        { "ranger", "Ranger", "RANGER, ranger's and rangers", "Ranger, Ranger's and rangers" },
        { "camera", "camera camera", "camera camera", "camera camera camera camera" }, // never searched again
        { "d max", "D-Max", "a d max.", "a D-Max." },
        { "golf", "Golf", "golfing", "golfing" },
        { "golf", "Golf", "", "" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(TranscriptCorrector::replacing(row.heard, row.meant, row.line), row.result) << row.line.toStdString();
}

TEST(TranscriptCorrector, ContextAndCarTalk)
{
    const std::vector<TranscriptSegment> segments = lines({ "a", "b", "c" }).segments;
    // The window is clipped at the ends of the transcript: index 0 has no lines before it and
    // index 2 none after. The marker and the indent are both four characters wide, so the texts
    // line up.
    EXPECT_EQ(TranscriptCorrector::context(0, segments, 2), ">>> a\n    b\n    c");
    EXPECT_EQ(TranscriptCorrector::context(2, segments, 1), "    b\n>>> c");
    EXPECT_TRUE(TranscriptCorrector::looksAutomotive("It has 80 K'S ON it"));
    // A year is enough to count as car talk, with no car word in the line.
    EXPECT_TRUE(TranscriptCorrector::looksAutomotive("back in 2021"));
    EXPECT_FALSE(TranscriptCorrector::looksAutomotive("Lovely weather today."));
}

} // namespace
} // namespace kestrove
