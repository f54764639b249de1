/*
 * Runs whole visits through SessionProcessor, with a scripted transcriber and language model
 * behind it, and checks the result, the files written and the questions the model was sent. The
 * fixture records a visit; run() hands the recording to process() and waits for the
 * ProcessedSession, and the fakes keep their calls for inspection afterwards. Replies have to be
 * scripted before run(), since it returns only when processing has ended. rewritten() is tested
 * from an earlier result instead of a recording.
 */
#include "pipeline/session_processor.h"

#include "audio/audio_decoder.h"
#include "worker_test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using Line = QueuedSession::WorksheetLine;
using StageKind = SessionStage::Kind;

class SessionProcessorTest : public test::WorkerTest {
protected:
    // Half a minute of talk, a minute of dead air, half a minute of talk; gaps of 20 s or more are cut.
    QString recording = test::recordVisit(QStringLiteral("visit-7"), true);
    QString into = QDir(root).filePath(QStringLiteral("Processed/deep"));

    // Changes a copy of what processor() gives, so the shorter gap limit holds only in the tests
    // that ask for it. The minute of dead air is well over 20 s and is cut.
    SessionProcessor cutting() const
    {
        SessionProcessor made = processor();
        made.gapSettings.minimumGapDuration = 20;
        return made;
    }

    // Blocks until process() has finished. An Error raised on the way comes out of this call,
    // which the test of failing steps relies on.
    ProcessedSession run(const SessionProcessor& with, std::vector<Line> settled = {},
        SessionProcessor::Progress progress = {})
    {
        return test::await(with.process(recording, into, std::nullopt, QStringLiteral("Sam Rep"), std::move(settled),
            std::move(progress)));
    }
};

TEST_F(SessionProcessorTest, AVisitIsTrimmedTranscribedRoutedAndWrittenUpInItsThreeFiles)
{
    Transcript heard = test::visitTranscript();
    // The transcriber's times are times of the trimmed audio, where the cut falls at about 30 s.
    // Starting the third line at 40 puts it clearly behind the cut, so the marker must land
    // between the second and third lines, at index 2.
    heard.segments[2].start = 40; // after the cut
    // The fake reports only 0.5 and 1.0. The transcribing(0) expected below comes from the
    // processor itself as the step begins.
    transcriber->answer(heard, { 0.5, 1.0 });
    std::vector<SessionStage> stages;
    const ProcessedSession processed = run(cutting(), {}, [&](SessionStage stage) { stages.push_back(stage); });

    EXPECT_EQ(stages,
        (std::vector<SessionStage> { SessionStage::of(StageKind::analysing), SessionStage::of(StageKind::trimming),
            SessionStage::transcribing(0), SessionStage::transcribing(0.5), SessionStage::transcribing(1),
            SessionStage::of(StageKind::reading), SessionStage::of(StageKind::summarising) }));

    // The listing is compared whole, so a working file left behind fails the test just as a
    // missing one does.
    QStringList files = QDir(into).entryList(QDir::Files);
    files.sort();
    EXPECT_EQ(files, (QStringList { "visit-7-transcript.txt", "visit-7-trimmed.m4a", "visit-7-writeup.txt" }));
    EXPECT_EQ(processed.rawURL, recording);
    EXPECT_EQ(processed.trimmedURL, QDir(into).filePath("visit-7-trimmed.m4a"));
    EXPECT_EQ(processed.writeUpURL, QDir(into).filePath("visit-7-writeup.txt"));

    // The dead air is cut, and the transcriber heard the trimmed file.
    ASSERT_EQ(processed.plan.gaps.size(), 1u);
    ASSERT_EQ(transcriber->calls().size(), 1u);
    EXPECT_EQ(transcriber->calls()[0].path, processed.trimmedURL);
    EXPECT_TRUE(transcriber->calls()[0].fileExisted);
    AudioDecoder trimmed(processed.trimmedURL);
    // Length divided by sample rate gives seconds, which shows that the file itself was cut as the
    // plan says, to within 0.05 s.
    EXPECT_NEAR(static_cast<double>(trimmed.length()) / trimmed.sampleRate(), processed.plan.trimmedDuration(), 0.05);
    // The recording lasts about 120 s. Taking out the minute of dead air leaves about 60 s, and
    // the limit of 70 allows for some silence kept around the cut.
    EXPECT_LT(processed.plan.trimmedDuration(), 70);

    // The transcript file holds the transcript with the cut marked where it was.
    ASSERT_EQ(processed.transcript.segments.size(), 5u);
    EXPECT_EQ(processed.transcript.segments[2].text, processed.plan.gaps[0].marker());
    EXPECT_EQ(test::readFile(processed.transcriptURL), processed.transcript.timestamped().toUtf8());

    EXPECT_EQ(processed.routing.dealReference, QStringLiteral("B8FNSA"));
    EXPECT_EQ(processed.summary.needs, (QStringList { "Tint", "Mats" }));
    EXPECT_EQ(test::readFile(*processed.writeUpURL), SessionProcessor::readable(processed.summary.noteHTML()).toUtf8());
}

TEST_F(SessionProcessorTest, OnlyWorksheetLinesWithAnAmountReachTheNoteWriter)
{
    transcriber->answer(test::visitTranscript());
    run(processor(), { Line { QStringLiteral("Tint"), 350, false }, Line { QStringLiteral("Zebra stripes"), 0, false } });
    const auto asked = model->calls(test::extractionPrompt);
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(asked[0].user.contains(QStringLiteral("$350 tint"))) << asked[0].user.toStdString();
    // A line is put to the model as readable() words it, with Tint turned into tint, so the
    // unwanted label is looked for in lower case too. All calls are searched, not just the
    // extraction ones.
    for (const fakes::ModelCall& call : model->calls())
        EXPECT_FALSE(call.user.contains(QStringLiteral("zebra stripes"))) << call.user.toStdString();
}

TEST_F(SessionProcessorTest, TheNoteIsWrittenAgainOnlyWhenTheLinesItReadChange)
{
    // The reply depends on the exact worksheet line in the prompt, so a changed summary proves
    // that the new amount got there. Both $350 and no lines at all take the second reply.
    model->handle(test::extractionPrompt, [](const fakes::ModelCall& call) {
        const bool dearer = call.user.contains(QStringLiteral("- $400 tint\n"));
        return fakes::ModelReply(dearer ? R"({"account": "Jo wants tint and mats.", "needs": ["Tint", "Mats"]})"
                                        : R"({"account": "Jo wants tint.", "needs": ["Tint"]})");
    });
    transcriber->answer(test::visitTranscript());
    const ProcessedSession processed = run(processor(), { Line { QStringLiteral("Tint"), 350, false } });
    ASSERT_TRUE(processed.groundwork);
    ASSERT_EQ(processed.summary.needs, QStringList { "Tint" });
    // The size of a full run, which a rewriting must stay below.
    const int asked = model->count();

    struct Case {
        const char* name;
        std::vector<Line> confirmed;
        bool writtenAgain;
    };
    const std::vector<Case> cases {
        { "the same", { Line { "Tint", 350, false } }, false },
        // The note writer never reads a line without an amount, nor whether a line is a credit.
        { "a line without an amount added", { Line { "Tint", 350, false }, Line { "Mats", 0, false } }, false },
        { "a credit of the same amount", { Line { "Tint", 350, true } }, false },
        { "another amount", { Line { "Tint", 400, false } }, true },
        { "no lines", {}, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->clearCalls();
        // Each case starts from the first result, not from the case before it, so their order does
        // not matter.
        const ProcessedSession again
            = test::await(processor().rewritten(processed, std::nullopt, QStringLiteral("Sam Rep"), c.confirmed));
        if (!c.writtenAgain) {
            EXPECT_EQ(model->count(), 0);
            EXPECT_EQ(again.summary, processed.summary);
            continue;
        }
        // Only the questions the lines reach: the parts, and the write-up and claim check after them.
        EXPECT_EQ(model->count(test::extractionPrompt), 1);
        EXPECT_EQ(model->count(test::writeUpPrompt), 1);
        EXPECT_EQ(model->count(QStringLiteral("List every vehicle that comes up")), 0);
        EXPECT_EQ(model->count(QStringLiteral("what did the rep say they or the dealership would do")), 0);
        EXPECT_LT(model->count(), asked);
        // With no lines the model gives the same needs as before, so in that case only the call
        // counts show that the note was written again.
        EXPECT_EQ(again.summary.needs,
            c.confirmed.empty() ? QStringList { "Tint" } : QStringList({ "Tint", "Mats" }));
        EXPECT_EQ(again.groundwork->settled.lines.size(), c.confirmed.size());
        // The write-up file beside the working files says the record as written now.
        ASSERT_TRUE(again.writeUpURL);
        EXPECT_EQ(*again.writeUpURL, *processed.writeUpURL);
        EXPECT_EQ(test::readFile(*again.writeUpURL), SessionProcessor::readable(again.summary.noteHTML()).toUtf8());
    }
}

TEST_F(SessionProcessorTest, MisheardCarNamesAreCorrectedOnlyWhenAsked)
{
    Transcript heard = test::visitTranscript();
    // One wrong word in one line lets the test check that a single question is asked and that the
    // rest of the sentence is left alone.
    heard.segments[1].text = QStringLiteral("We drove the camera, a lovely car with low kilometres.");
    const QString corrector = QStringLiteral("Speech recognition often mishears a car's name");
    model->script(corrector, fakes::ModelReply(R"({"is_car": true})"));

    SessionProcessor asIs = processor();
    asIs.correctsMisheardModels = false;
    transcriber->answer(heard);
    EXPECT_EQ(run(asIs).transcript, heard);
    EXPECT_EQ(model->count(corrector), 0);

    // The log line checked below is wanted only in this run. The variable is unset afterwards
    // because the environment lasts for the whole test process.
    qputenv("KESTROVE_VERBOSE", "1");
    testing::internal::CaptureStderr();
    transcriber->answer(heard);
    const ProcessedSession corrected = run(processor());
    const std::string log = testing::internal::GetCapturedStderr();
    qunsetenv("KESTROVE_VERBOSE");
    EXPECT_EQ(model->count(corrector), 1);
    EXPECT_EQ(corrected.transcript.segments[1].text, "We drove the Camry, a lovely car with low kilometres.");
    EXPECT_TRUE(test::readFile(corrected.transcriptURL).contains("We drove the Camry"));
    EXPECT_NE(log.find("[summary] corrected 1 misheard car name(s)\n"), std::string::npos) << log;
}

TEST_F(SessionProcessorTest, DistantSpeechIsLeftOutOfTheWriteUpButNotOutOfTheTranscript)
{
    // Desk talk, dead air that is cut, talk from the next desk, desk talk again. The transcript's
    // times are times of the trimmed audio; each line is judged where it lies in the recording.
    test::AudioFixture desk;
    // 140 s in all: near talk at 0 to 40, silence at 40 to 80, the next desk at 80 to 100, near
    // talk at 100 to 140. The next desk stands out by its level, -45 against -20.
    desk.sounds = { test::Sound::tone(40, 440, -20), test::Sound::silence(40), test::Sound::tone(20, 300, -45),
        test::Sound::tone(40, 440, -20) };
    recording = test::writeAudio(QStringLiteral("Recordings/desk.m4a"), desk);
    Transcript heard = test::visitTranscript();
    const QString later = heard.segments[2].text + u' ' + heard.segments[3].text;
    // With 38 s removed, 43 to 61 in the trimmed audio is 81 to 99 in the recording, inside the
    // faint tone, and 63 to 101 is 101 to 139, inside the near one. Without that shift the next
    // desk's line would be looked for in the dead air at 40 to 80.
    heard.segments = { { 1, 12, heard.segments[0].text }, { 13, 26, heard.segments[1].text },
        { 27, 39, QStringLiteral("It has the tow bar you asked about and a full service history.") },
        // 38 s of dead air cut here
        { 43, 61, QStringLiteral("Table four wants the bill.") }, { 63, 101, later } };
    transcriber->answer(heard);
    SessionProcessor listening = cutting();
    // Lies below the -45 of the next desk, so that talk counts as sound when gaps are found and
    // just the silence is cut. Otherwise it could go with the dead air and never reach the filter.
    listening.gapSettings.thresholdDBFS = -70;
    listening.filtersDistantSpeech = true;
    const ProcessedSession processed = run(listening);

    ASSERT_EQ(processed.plan.gaps.size(), 1u);
    ASSERT_NEAR(processed.plan.removedDuration(), 38, 0.5);
    EXPECT_EQ(processed.transcript.segments.size(), 6u); // every line, and the cut marked
    EXPECT_TRUE(test::readFile(processed.transcriptURL).contains("Table four wants the bill."));
    ASSERT_FALSE(model->calls().empty());
    // Guards against a filter that drops too much: the desk talk after the cut must still reach
    // the model.
    bool heardLater = false;
    for (const fakes::ModelCall& call : model->calls()) {
        EXPECT_FALSE(call.user.contains(QStringLiteral("Table four"))) << call.user.toStdString();
        heardLater = heardLater || call.user.contains(QStringLiteral("Really good, it was quiet"));
    }
    EXPECT_TRUE(heardLater);
}

TEST_F(SessionProcessorTest, AFailingStepEndsProcessingWithItsOwnError)
{
    transcriber->fail(Error(QStringLiteral("The speech model is missing.")));
    try {
        run(processor());
        // ADD_FAILURE records the failure without throwing, so the catch below sees only what
        // run() threw.
        ADD_FAILURE() << "processing went on";
    } catch (const Error& error) {
        EXPECT_EQ(error.userText(), QStringLiteral("The speech model is missing."));
    }
    recording = QDir(root).filePath(QStringLiteral("Recordings/none.m4a"));
    EXPECT_THROW(run(processor()), Error);
}

} // namespace
} // namespace kestrove
