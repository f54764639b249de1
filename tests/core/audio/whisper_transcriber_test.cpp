// The transcriber's own rules, with the engine replaced by a scripted pipeline.

#include "audio/whisper_transcriber.h"

#include "audio_fixture.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>

#include <mutex>
#include <stdexcept>

namespace kestrove {
namespace {

// Gives the same ids for every text and records each text, so a test can check both the prompt
// built from the ids and the wording that was sent in. Ids from special upwards count as special
// tokens.
class ScriptedTokenizer final : public SpeechTokenizer {
public:
    ScriptedTokenizer(std::vector<int> ids, int special) : ids_(std::move(ids)), special_(special) { }
    std::vector<int> encode(const QString& text) const override
    {
        std::lock_guard guard(lock_);
        encoded_.append(text);
        return ids_;
    }
    int specialTokenBegin() const override { return special_; }
    QStringList encoded() const
    {
        std::lock_guard guard(lock_);
        return encoded_;
    }

private:
    std::vector<int> ids_;
    int special_;
    // encode is const in the interface, so the record and its lock have to be mutable. The lock
    // lets the engine side write from another thread while a test reads.
    mutable std::mutex lock_;
    mutable QStringList encoded_;
};

// Answers each transcription with the next scripted results (the last repeats), or throws.
class ScriptedPipeline final : public SpeechPipeline {
public:
    // With fails set, the results are ignored and the call throws.
    struct Reply {
        std::vector<SpeechResult> results;
        bool fails = false;
    };

    // Fill these fields before transcribing: they are read without the lock. At least one reply is
    // needed, since with none the index below wraps round and at() throws.
    std::vector<Reply> replies;
    std::vector<int> windows; // reported as the engine's window indices during each transcription
    // At 0 the length counts as unknown, and the transcriber then reports no fraction for the
    // windows.
    double seconds = 0; // the audio's length reported with them
    // Left empty, it makes tokenizer() return null, which stands for a model without one and leads
    // to an empty prompt.
    std::unique_ptr<ScriptedTokenizer> scriptedTokenizer;

    const SpeechTokenizer* tokenizer() const override { return scriptedTokenizer.get(); }

    std::vector<SpeechResult> transcribe(const QString& path, const SpeechDecoding& decoding,
        const WindowProgress& window, std::stop_token) const override
    {
        size_t index = 0;
        {
            // Recording the call and choosing its reply under one lock gives each of two
            // simultaneous calls its own place. The lock is released before the callbacks below,
            // so a callback may use calls() without a deadlock.
            std::lock_guard guard(lock_);
            calls_.push_back({ path, decoding });
            // With two replies, the first call gets min(1, 2) - 1 = 0, the second gets 1, and so
            // does a third.
            index = std::min(calls_.size(), replies.size()) - 1;
        }
        // Windows are reported before a failure is thrown, so a failing call shows progress first.
        for (const int w : windows)
            window(w, seconds);
        if (replies.at(index).fails)
            throw std::runtime_error("engine failed");
        return replies.at(index).results;
    }

    struct Call {
        QString path;
        SpeechDecoding decoding;
    };
    // Hands out a copy, which stays valid when later calls make the list grow.
    std::vector<Call> calls() const
    {
        std::lock_guard guard(lock_);
        return calls_;
    }

private:
    mutable std::mutex lock_;
    mutable std::vector<Call> calls_;
};

// Segments last 2.5 seconds and start every 3, so two texts give 0 to 2.5 and 3 to 5.5. No texts
// give a result without segments that still has a language.
SpeechResult result(const QStringList& texts, const QString& language = QStringLiteral("en"))
{
    SpeechResult result { {}, language };
    float start = 0;
    for (const QString& text : texts) {
        result.segments.push_back({ start, start + 2.5f, text });
        start += 3;
    }
    return result;
}

// Wraps the texts in a single result. reply({}) is thus one result without segments, which is not
// the same as a Reply with no results.
ScriptedPipeline::Reply reply(const QStringList& texts)
{
    return { { result(texts) }, false };
}

// Joins a transcriber to the scripted pipeline through a loader that counts its runs. The lambdas
// hold this, so a Harness must stay where it was made. The transcriber is declared last and
// destroyed first, which keeps what its loader uses alive for as long as it needs it.
struct Harness {
    std::shared_ptr<ScriptedPipeline> pipeline = std::make_shared<ScriptedPipeline>();
    int builds = 0;
    // Looked up at each load, so a test can swap it between calls, for example from one that
    // throws to one that works.
    std::function<std::shared_ptr<SpeechPipeline>()> build = [this] { return pipeline; };
    WhisperTranscriber transcriber { QStringLiteral("small.en"), [this]() -> QCoro::Task<std::shared_ptr<SpeechPipeline>> {
                                        ++builds;
                                        co_return build();
                                    } };

    Transcript transcribe(const QString& path, QList<double>* fractions = nullptr)
    {
        // Progress may arrive on another thread, hence the lock. It can live on the stack because
        // await returns once the transcription is over.
        std::mutex lock;
        return test::await(transcriber.transcribe(path, [&](double fraction) {
            std::lock_guard guard(lock);
            if (fractions)
                fractions->append(fraction);
        }));
    }
};

QStringList segmentTexts(const Transcript& transcript)
{
    QStringList texts;
    for (const TranscriptSegment& segment : transcript.segments)
        texts.append(segment.text);
    return texts;
}

// The scripted pipeline does not open the file, so silence will do and the length has no effect on
// the replies.
QString silentFile(double seconds)
{
    return test::writeAudio(QStringLiteral("visit.wav"),
        { .sampleRate = 8000, .channels = 1, .sounds = { test::Sound::silence(seconds) }, .wavBits = 16 });
}

TEST(WhisperTranscriberRules, DegenerateResults)
{
    struct Row {
        const char* what;
        std::vector<SpeechResult> results;
        bool degenerate;
    };
    // Special tokens are taken out and the segments joined before two checks: fewer than three
    // letters is degenerate, and so is a stock phrase in a text of fewer than 60 letters. "Uh."
    // has two letters and "Yes" three. The last two rows differ by one letter, 59 against 60, to
    // fix the limit exactly.
    const Row rows[] = {
        { "no results", {}, true },
        { "no segments", { result({}) }, true },
        { "only special tokens", { result({ "<|startoftranscript|><|endoftext|>" }) }, true },
        { "two letters", { result({ "Uh." }) }, true },
        { "digits are no letters", { result({ "1 2 3 4 5 6 7 8 9 10" }) }, true },
        { "a closing credit", { result({ "Thank you for watching." }) }, true },
        { "square brackets are no special token", { result({ "[BLANK_AUDIO]" }) }, true },
        { "a subtitle credit", { result({ "Subtitles by the Amara.org community" }) }, true },
        { "across segments and results", { result({ "Thanks for" }), result({ "watching!" }) }, true },
        { "phrases are looked for once special tokens are out", { result({ "I'm<|0.00|> sorry" }) }, true },
        { "ordinary speech", { result({ "We can do the trade-in on Friday." }) }, false },
        { "three letters", { result({ "Yes" }) }, false },
        { "letters beyond ASCII count", { result({ "Ça é" }) }, false },
        { "59 letters with a stock phrase",
            { result({ "Thank you for watching, and we will see all of you again next weekend, byes" }) }, true },
        { "60 letters with a stock phrase",
            { result({ "Thank you for watching, and we will see all of you again next weekend, byess" }) }, false },
    };
    for (const Row& row : rows)
        EXPECT_EQ(WhisperTranscriber::looksDegenerate(row.results), row.degenerate) << row.what;
}

TEST(WhisperTranscriberRules, ProgressFromTheWindowIndex)
{
    // A window is 30 seconds: index 2 of 120 seconds gives 60 / 120 = 0.5. Index 5 would give 1.25
    // and is capped at 1. Without a length there is nothing to divide by, so no value comes back.
    EXPECT_EQ(WhisperTranscriber::fraction(0, 120.0), 0.0);
    EXPECT_EQ(WhisperTranscriber::fraction(2, 120.0), 0.5);
    EXPECT_EQ(WhisperTranscriber::fraction(5, 120.0), 1.0);
    EXPECT_EQ(WhisperTranscriber::fraction(1, 0.0), std::nullopt);
}

TEST(WhisperTranscriberRules, PromptKeepsTheLast160OrdinaryTokensOfTheVocabulary)
{
    // Builds 204 ids, four of them special. Filtering has to come before the cut: the last 160 of
    // the unfiltered list would include three special ids and leave 157, whereas filtering first
    // leaves 200 and a prompt of 40 to 199.
    std::vector<int> ids;
    for (int id = 0; id < 200; ++id) {
        ids.push_back(id);
        if (id % 50 == 0)
            ids.push_back(50300 + id); // special tokens in between are left out
    }
    const ScriptedTokenizer tokenizer(ids, 50256);
    const std::vector<int> prompt = WhisperTranscriber::promptTokens(&tokenizer);

    ASSERT_EQ(prompt.size(), 160u);
    EXPECT_EQ(prompt.front(), 40);
    EXPECT_EQ(prompt.back(), 199);
    // The text is encoded once, with a blank in front, so that its first word is read as one
    // inside a sentence.
    EXPECT_EQ(tokenizer.encoded(), QStringList { " " + WhisperTranscriber::dealershipVocabulary() });
    // An edit that changes the length or the number of paragraphs fails here, so these two figures
    // must be changed together with the vocabulary.
    EXPECT_EQ(WhisperTranscriber::dealershipVocabulary().size(), 869);
    EXPECT_EQ(WhisperTranscriber::dealershipVocabulary().split(QStringLiteral("\n\n")).size(), 3);

    // 50257 lies above the first special id and is dropped. Fewer than 160 tokens are kept whole,
    // and a missing tokenizer gives an empty prompt.
    const ScriptedTokenizer few({ 5, 50257, 6 }, 50256);
    EXPECT_EQ(WhisperTranscriber::promptTokens(&few), (std::vector<int> { 5, 6 }));
    EXPECT_EQ(WhisperTranscriber::promptTokens(nullptr), std::vector<int> {});
}

TEST(WhisperTranscriberRules, ADegenerateTranscriptIsTriedOnceMoreWithoutTheVocabulary)
{
    struct Row {
        const char* what;
        std::vector<ScriptedPipeline::Reply> replies;
        int calls;
        QStringList kept;
    };
    // This holds a stock phrase but has 75 letters, over the limit of 60, so it is kept without a
    // second try.
    const QString longCredit
        = QStringLiteral("Thank you for watching the whole video about trading in your Camry at our dealership today");
    // calls is the number of engine runs and kept the text that must come out. The retry replaces
    // the first transcript when it is not degenerate itself; otherwise the first one stays, as
    // "Uh." does against "Mm.".
    const Row rows[] = {
        { "a closing credit, then speech", { reply({ "Thank you for watching." }), reply({ "Hi, I'm after a Hilux." }) },
            2, { "Hi, I'm after a Hilux." } },
        { "only a blank marker, then speech", { reply({ "[BLANK_AUDIO]" }), reply({ "Morning, come on in." }) }, 2,
            { "Morning, come on in." } },
        { "a retry no better keeps the first", { reply({ "Uh." }), reply({ "Mm." }) }, 2, { "Uh." } },
        { "nothing twice", { reply({}), reply({}) }, 2, {} },
        { "a long text holding a credit is kept", { reply({ longCredit }) }, 1, { longCredit } },
        { "speech is kept", { reply({ "The trade-in is a 2019 Corolla." }) }, 1, { "The trade-in is a 2019 Corolla." } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new harness for each row starts the record of calls, and with it the choice of reply,
        // at zero.
        Harness harness;
        harness.pipeline->replies = row.replies;
        harness.pipeline->scriptedTokenizer = std::make_unique<ScriptedTokenizer>(std::vector<int> { 1, 2, 3 }, 50256);

        // The capture has to end before the checks, or their own messages could be swallowed. It
        // also proves that a run without a retry prints nothing.
        testing::internal::CaptureStderr();
        const Transcript transcript = harness.transcribe(silentFile(10));
        const std::string said = testing::internal::GetCapturedStderr();

        EXPECT_EQ(segmentTexts(transcript), row.kept);
        const auto calls = harness.pipeline->calls();
        ASSERT_EQ(int(calls.size()), row.calls);
        // The tokenizer's three ids show that the vocabulary went into the first try.
        EXPECT_EQ(calls[0].decoding.promptTokens, (std::vector<int> { 1, 2, 3 }));
        EXPECT_TRUE(calls[0].decoding.prefillPrompt);
        if (row.calls == 2) {
            // The retry must drop both the prompt tokens and the prefill, because the vocabulary
            // prompt is what it does without.
            EXPECT_EQ(calls[1].decoding.promptTokens, std::vector<int> {});
            EXPECT_FALSE(calls[1].decoding.prefillPrompt);
            EXPECT_EQ(said, "whisper: transcript came back degenerate — retrying without the vocabulary\n");
        } else {
            EXPECT_EQ(said, "");
        }
    }
}

TEST(WhisperTranscriberRules, SegmentsLoseTheirSpecialTokensAndEmptyOnesGo)
{
    Harness harness;
    // Tokens are cut out at the start, middle and end of a text, and white space is then trimmed.
    // The second segment is empty after that and goes, and its neighbours keep their own times.
    // The times are exact as floats, so they compare equal as doubles.
    SpeechResult first { { { 0.0f, 2.5f, QStringLiteral("<|startoftranscript|><|0.00|> Hello there, <|2.50|>") },
                             { 2.5f, 4.0f, QStringLiteral("<|endoftext|> \n ") },
                             { 4.0f, 6.25f, QStringLiteral("  the <|notimestamps|>Prado\n") } },
        QStringLiteral("en") };
    SpeechResult second { { { 31.5f, 33.0f, QStringLiteral("is out the back.") } }, QStringLiteral("de") };
    // One run may give several results; their segments are joined in order.
    harness.pipeline->replies = { { { first, second }, false } };

    const Transcript transcript = harness.transcribe(silentFile(40));

    const std::vector<TranscriptSegment> expected {
        { 0.0, 2.5, QStringLiteral("Hello there,") },
        { 4.0, 6.25, QStringLiteral("the Prado") },
        { 31.5, 33.0, QStringLiteral("is out the back.") },
    };
    EXPECT_EQ(transcript.segments, expected);
    EXPECT_EQ(transcript.language, "en"); // the first result's
    // What is left is ordinary speech, so there is no second run.
    EXPECT_EQ(harness.pipeline->calls().size(), 1u);
    EXPECT_EQ(harness.pipeline->calls()[0].decoding.promptTokens, std::vector<int> {}); // no tokenizer
}

TEST(WhisperTranscriberRules, ProgressFollowsTheWindowsAndAlwaysEndsAtOne)
{
    struct Row {
        const char* what;
        double seconds; // the audio's length as the engine reports it
        std::vector<int> windows;
        std::vector<ScriptedPipeline::Reply> replies;
        QList<double> fractions;
    };
    // Each window gives index * 30 / seconds, and a single 1.0 closes the whole job. In the retry
    // row both runs report 0 and 0.5, so progress falls back once, and the 1.0 comes after the
    // second run, not after each. A length of 0 gives no fractions, which leaves the closing 1.0.
    const Row rows[] = {
        { "two minutes of audio", 120, { 0, 2, 5 }, { reply({ "Right, the Ranger then." }) }, { 0.0, 0.5, 1.0, 1.0 } },
        { "a retry starts again", 60, { 0, 1 }, { reply({ "Silence." }), reply({ "Good to see you again." }) },
            { 0.0, 0.5, 0.0, 0.5, 1.0 } },
        { "no length known", 0, { 0, 1 }, { reply({ "Right, the Ranger then." }) }, { 1.0 } },
        { "no results at all", 30, {}, { { {}, false } }, { 1.0 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Harness harness;
        harness.pipeline->windows = row.windows;
        harness.pipeline->seconds = row.seconds;
        harness.pipeline->replies = row.replies;
        QList<double> fractions;
        // Some rows cause a retry, whose notice on stderr is caught here and thrown away to keep
        // the test output quiet.
        testing::internal::CaptureStderr();
        const Transcript transcript = harness.transcribe(silentFile(5), &fractions);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(fractions, row.fractions);
        // No results at all is no error: it gives an empty transcript in the default language.
        if (row.replies.front().results.empty()) {
            EXPECT_EQ(transcript, Transcript {});
            EXPECT_EQ(transcript.language, "en");
        }
    }
}

TEST(WhisperTranscriberRules, LoadingAndEngineFailures)
{
    {
        SCOPED_TRACE("a failed load is thrown unchanged and tried again next time");
        Harness harness;
        harness.build = [] () -> std::shared_ptr<SpeechPipeline> { throw std::runtime_error("no model"); };
        // The loader's own exception type has to come through, not a TranscriberError wrapped
        // around it.
        EXPECT_THROW(test::await(harness.transcriber.prepare()), std::runtime_error);
        EXPECT_FALSE(harness.transcriber.isLoaded());
        // A failed load must not be remembered, or this working loader would not be tried.
        harness.build = [&] { return harness.pipeline; };
        harness.pipeline->replies = { reply({ "Hello." }) };
        // No prepare() comes first: transcribing loads the model by itself.
        EXPECT_EQ(segmentTexts(harness.transcribe(silentFile(5))), QStringList { "Hello." });
        EXPECT_TRUE(harness.transcriber.isLoaded());
        test::await(harness.transcriber.prepare());
        // One failed load and one that worked make two; the prepare() just above found the model
        // loaded and did not build again.
        EXPECT_EQ(harness.builds, 2);
    }
    {
        SCOPED_TRACE("no pipeline after loading");
        Harness harness;
        // A loader that returns null without throwing is turned into a TranscriberError that names
        // the model.
        harness.build = [] { return nullptr; };
        try {
            harness.transcribe(silentFile(5));
            // Without this line the test would pass when nothing is thrown.
            ADD_FAILURE() << "no error";
        } catch (const TranscriberError& error) {
            EXPECT_EQ(error.kind(), TranscriberError::Kind::modelUnavailable);
            EXPECT_EQ(error.userText(), "Speech model small.en could not be loaded");
        }
    }
    {
        SCOPED_TRACE("the engine fails on the retry");
        Harness harness;
        // "Uh." is degenerate and brings on the retry, which then fails. The error reaches the
        // caller; the first transcript is not used in its place.
        harness.pipeline->replies = { reply({ "Uh." }), { {}, true } };
        testing::internal::CaptureStderr();
        EXPECT_THROW(harness.transcribe(silentFile(5)), std::runtime_error);
        testing::internal::GetCapturedStderr();
    }
}

} // namespace
} // namespace kestrove
