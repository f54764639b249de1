/*
 * Checks how a Transcript turns into plain text, stamped lines, an opening excerpt and JSON, and
 * how the scripted transcriber stands in for a speech engine. The Transcript tests build values by
 * hand and compare exact strings. The transcriber tests queue their answers first and then await
 * each call, because a call takes its reply from that queue. Tests that hold a call release it
 * from a timer set in the called signal, which works because the event loop keeps turning while
 * they wait.
 */
#include "audio/transcript.h"
#include "scripted_transcriber.h"
#include "support/error.h"
#include "support/stored_json.h"
#include "test_support.h"

#include <QTimer>

#include <gtest/gtest.h>

using namespace kestrove;
using namespace kestrove::test;

namespace {

Transcript of(std::vector<TranscriptSegment> segments)
{
    return { std::move(segments), QStringLiteral("en") };
}

TEST(Transcript, TextJoinsWithBlanksAndHalvesDoubledBlanksOnce)
{
    struct Case {
        std::vector<QString> texts;
        QString text;
    };
    // Segments are joined with one blank, doubled blanks are halved in a single pass, and the ends
    // are trimmed. "Hello" and " world" meet with two blanks, which become one; "a" and "  b" meet
    // with three, which become two and stay so.
    const std::vector<Case> cases {
        { {}, "" },
        { { "Hello", " world" }, "Hello world" },
        { { "a", "  b" }, "a  b" },
        { { "\n so ", "it goes\t" }, "so it goes" },
    };
    for (const Case& c : cases) {
        Transcript transcript;
        for (const QString& text : c.texts)
            transcript.segments.push_back({ 0, 1, text });
        EXPECT_EQ(transcript.text(), c.text);
    }
}

TEST(Transcript, TimestampedStampsEachLineWithItsRoundedStart)
{
    // Starts are rounded before they are split up: 59.5 becomes 60 and carries into the minutes,
    // and 3725.6 becomes 3726, or 01:02:06. A segment of white space keeps its stamped line, and
    // the hours grow past two digits, as 360005 = 100 * 3600 + 5 shows.
    const Transcript transcript = of({
        { 0.49, 1, "first" },
        { 59.5, 61, "second" },
        { 3600, 3601, "an hour" },
        { 3725.6, 3727, " Hi there " },
        { 3726, 3727, "\t" },
        { 360005, 360006, "line\n" },
    });
    EXPECT_EQ(transcript.timestamped(),
        "[00:00:00] first\n"
        "[00:01:00] second\n"
        "[01:00:00] an hour\n"
        "[01:02:06] Hi there\n"
        "[01:02:06] \n"
        "[100:00:05] line\n");
    EXPECT_EQ(Transcript {}.timestamped(), "");
}

TEST(Transcript, OpeningTakesEverySegmentStartingBeforeTheTime)
{
    // The start alone decides, and strictly: 89.9 is in although it ends at 95, while 90 is out.
    // The segment at 10 comes after the late one, so the scan may not stop at the first start that
    // is too late. Doubled blanks stay here, unlike in text().
    const Transcript transcript = of({
        { 0, 5, " hello " },
        { 89.9, 95, "rolls on" },
        { 90, 91, "too late" },
        { 10, 12, "listed  late" },
    });
    EXPECT_EQ(transcript.opening(90), "hello  rolls on listed  late");
    EXPECT_EQ(Transcript {}.opening(90), "");
}

TEST(Transcript, StoredAsJsonWithEveryKeyRequired)
{
    const Transcript transcript { { { 1.5, 2.25, "Hi" }, { 3, 4, "" } }, "de" };
    EXPECT_EQ(Transcript::fromJson(transcript.toJson()), transcript);
    // Unknown keys are ignored, and a default Transcript has the language en.
    EXPECT_EQ(Transcript::fromJson(props(R"({"segments": [], "language": "en", "extra": 1})")), Transcript {});

    for (const char* bad : {
             R"({"segments": []})",
             R"({"segments": [{"start": 1, "end": 2}], "language": "en"})",
             R"({"segments": [{"start": "1", "end": 2, "text": ""}], "language": "en"})",
             R"({"segments": {}, "language": "en"})",
         }) {
        EXPECT_THROW(Transcript::fromJson(props(bad)), StoredJson::FormatError) << bad;
    }
}

TEST(Transcriber, ShortFormAnswersWithoutProgress)
{
    ScriptedTranscriber transcriber;
    const Transcript scripted = of({ { 0, 1, "Hello" } });
    transcriber.answer(scripted, { 0.5, 1.0 });
    Transcriber& general = transcriber;
    EXPECT_EQ(await(general.transcribe(QStringLiteral("/nowhere/clip.m4a"))), scripted);
    ASSERT_EQ(transcriber.calls().size(), 1u);
    EXPECT_FALSE(transcriber.calls()[0].fileExisted);
}

TEST(ScriptedTranscriber, AnswersByNameThenInOrderAndHoldsUntilReleased)
{
    ScriptedTranscriber transcriber;
    transcriber.answer(of({ { 0, 1, "first" } }), { 0.25 });
    transcriber.fail(Error("engine down"));
    transcriber.answerFor("opening.m4a", of({ { 0, 1, "by name" } }));

    std::vector<double> reported;
    // A named answer is matched on the file name, not the folder, and leaves the queue alone, so
    // the next call still gets "first".
    EXPECT_EQ(await(transcriber.transcribe("/a/opening.m4a", [&](double f) { reported.push_back(f); })).text(), "by name");
    EXPECT_EQ(await(transcriber.transcribe("/a/visit.m4a", [&](double f) { reported.push_back(f); })).text(), "first");
    EXPECT_EQ(reported, std::vector<double> { 0.25 });
    EXPECT_THROW(await(transcriber.transcribe("/a/visit.m4a")), Error);
    // With the queue used up, a call answers with an empty transcript.
    EXPECT_EQ(await(transcriber.transcribe("/a/visit.m4a")), Transcript {});

    transcriber.hold();
    transcriber.answer(of({ { 0, 1, "held" } }));
    bool answered = false;
    QObject::connect(&transcriber, &ScriptedTranscriber::called, &transcriber, [&] {
        EXPECT_FALSE(answered);
        // The zero timer lets this handler return before the release comes, on a later turn of the
        // event loop.
        QTimer::singleShot(0, &transcriber, [&] { transcriber.release(); });
    });
    EXPECT_EQ(await(transcriber.transcribe("/a/later.m4a")).text(), "held");
    answered = true;
    EXPECT_EQ(transcriber.calls().size(), 5u);
}

// As the engine: a caller's stop ends that held call alone with Stopped, and the next call answers.
TEST(ScriptedTranscriber, ACallersStopEndsItsHeldCallAlone)
{
    ScriptedTranscriber transcriber;
    // The stopped call uses up this answer, which is why the call after it gets "next".
    transcriber.answer(of({ { 0, 1, "dropped" } }));
    transcriber.answer(of({ { 0, 1, "next" } }));
    transcriber.hold();
    std::stop_source stop;
    QObject::connect(&transcriber, &ScriptedTranscriber::called, &transcriber, [&] {
        QTimer::singleShot(0, &transcriber, [&] {
            // The stop has to come before the release, so that the held call finds it when it is
            // let go.
            stop.request_stop();
            transcriber.release();
        });
    });
    EXPECT_THROW(await(transcriber.transcribe("/a/opening.m4a", stop.get_token())), Stopped);
    ASSERT_EQ(transcriber.calls().size(), 1u);
    EXPECT_TRUE(transcriber.calls()[0].stop.stop_requested());
    EXPECT_EQ(await(transcriber.transcribe("/a/visit.m4a")).text(), "next");
}

} // namespace
