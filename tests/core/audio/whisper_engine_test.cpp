// The transcriber on the real speech engine, with a tiny generated model.

#include "audio/whisper_pipeline.h"
#include "audio/whisper_transcriber.h"
#include "support/background.h"

#include "audio_fixture.h"
#include "fake_bucket.h"
#include "test_support.h"
#include "whisper_test_model.h"

#include <QCryptographicHash>
#include <QDir>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kestrove {
namespace {

const QString kModelName = QStringLiteral("tiny.test");

QString modelFolder()
{
    return QDir(test::dataRoot()).filePath(QStringLiteral("Models"));
}

QString modelPath()
{
    return QDir(modelFolder()).filePath(QStringLiteral("ggml-tiny.test.bin"));
}

QString placeModel(const QStringList& words)
{
    QDir().mkpath(modelFolder());
    EXPECT_TRUE(test::writeTinyWhisperModel(modelPath(), words));
    return modelPath();
}

// A tone of `seconds`, as the desk records it (AAC in .m4a).
QString recording(double seconds)
{
    return test::writeAudio(QStringLiteral("visit.m4a"),
        { .sampleRate = 44100, .channels = 1, .sounds = { test::Sound::tone(seconds, 440, -20) } });
}

Transcript transcribe(WhisperTranscriber& transcriber, const QString& path, QList<double>* fractions)
{
    std::mutex lock;
    return test::await(transcriber.transcribe(path, [&](double fraction) {
        std::lock_guard guard(lock);
        fractions->append(fraction);
    }));
}

TEST(WhisperEngine, TranscribesARecordingIntoTimedSegmentsInOrder)
{
    placeModel({ " Morning", ",", " how", " are", " you", "?" });
    WhisperTranscriber transcriber(kModelName, SpeechModelStore::Source { {}, modelFolder(), {} });
    EXPECT_FALSE(transcriber.isLoaded());

    QList<double> fractions;
    const Transcript transcript = transcribe(transcriber, recording(75), &fractions);

    // The tiny model hears the same words at the start of each 30-second window.
    const std::vector<TranscriptSegment> expected {
        { 0.0, 1.0, QStringLiteral("Morning, how are you?") },
        { 30.0, 31.0, QStringLiteral("Morning, how are you?") },
        { 60.0, 61.0, QStringLiteral("Morning, how are you?") },
    };
    EXPECT_EQ(transcript.segments, expected);
    EXPECT_EQ(transcript.language, "en");
    EXPECT_TRUE(transcriber.isLoaded());
    EXPECT_EQ(fractions, (QList<double> { 0.0, 0.4, 0.8, 1.0 }));
}

TEST(WhisperEngine, AStopEndsTheTranscriptionUnderWayAndRefusesTheNext)
{
    placeModel({ " Morning", ",", " how", " are", " you", "?" });
    WhisperTranscriber transcriber(kModelName, SpeechModelStore::Source { {}, modelFolder(), {} });
    test::await(transcriber.prepare());
    const QString visit = recording(300); // ten windows

    // Stopped, from the engine's own thread, as it starts on the first window.
    std::mutex lock;
    QList<double> fractions;
    const auto stopAtOnce = [&](double fraction) {
        std::lock_guard guard(lock);
        fractions.append(fraction);
        transcriber.stop();
    };
    EXPECT_THROW(test::await(transcriber.transcribe(visit, stopAtOnce)), Stopped);
    EXPECT_EQ(fractions, QList<double> { 0.0 }) << "the engine went on past the window it was stopped in";

    fractions.clear();
    EXPECT_THROW(test::await(transcriber.transcribe(visit, stopAtOnce)), Stopped);
    EXPECT_TRUE(fractions.isEmpty());
}

// Holds each of two transcriptions at its first progress report until the other has reached its
// own, so that both are inside the engine at the same time.
class Meeting {
public:
    Transcriber::Progress arrival()
    {
        auto first = std::make_shared<std::once_flag>();
        return [this, first](double) { std::call_once(*first, [this] { arrive(); }); };
    }

    bool met() const
    {
        std::lock_guard guard(lock_);
        return arrived_ == 2;
    }

private:
    void arrive()
    {
        std::unique_lock guard(lock_);
        ++arrived_;
        bothHere_.notify_all();
        // Only a bound on a broken run: the other transcription is already under way.
        bothHere_.wait_for(guard, std::chrono::minutes(2), [this] { return arrived_ == 2; });
    }

    mutable std::mutex lock_;
    std::condition_variable bothHere_;
    int arrived_ = 0;
};

// Loaded models are counted once the background pool has let go of its finished work, which releases
// its results on the pool's own threads.
int loadedModels()
{
    backgroundPool().waitForDone();
    return WhisperPipeline::loadedCount();
}

TEST(WhisperEngine, TranscribersOfOneModelShareOneLoadedCopy)
{
    placeModel({ " Morning", ",", " how", " are", " you", "?" });
    const SpeechModelStore::Source source { {}, modelFolder(), {} };
    const QString longer = recording(50);
    const QString shorter = test::writeAudio(QStringLiteral("clip.m4a"),
        { .sampleRate = 48000, .channels = 1, .sounds = { test::Sound::tone(20, 300, -20) } });
    ASSERT_EQ(loadedModels(), 0);

    // What a transcriber makes of each file with the model to itself.
    Transcript aloneLonger, aloneShorter;
    {
        WhisperTranscriber only(kModelName, source);
        aloneLonger = test::await(only.transcribe(longer));
        aloneShorter = test::await(only.transcribe(shorter));
        ASSERT_EQ(aloneLonger.segments.size(), 2u);
        ASSERT_EQ(aloneShorter.segments.size(), 1u);
    }
    EXPECT_EQ(loadedModels(), 0);

    // The desk's and the processor's, as the application has them.
    auto desk = std::make_unique<WhisperTranscriber>(kModelName, source);
    auto processor = std::make_unique<WhisperTranscriber>(kModelName, source);
    test::await(desk->prepare());
    test::await(processor->prepare());
    EXPECT_EQ(loadedModels(), 1);

    EXPECT_EQ(test::await(desk->transcribe(shorter)), aloneShorter);
    EXPECT_EQ(test::await(processor->transcribe(longer)), aloneLonger);

    {
        SCOPED_TRACE("at once");
        Meeting meeting;
        QCoro::Task<Transcript> visit = processor->transcribe(longer, meeting.arrival());
        QCoro::Task<Transcript> clip = desk->transcribe(shorter, meeting.arrival());
        EXPECT_EQ(test::await(std::move(visit)), aloneLonger);
        EXPECT_EQ(test::await(std::move(clip)), aloneShorter);
        EXPECT_TRUE(meeting.met());
    }
    EXPECT_EQ(loadedModels(), 1);

    desk.reset();
    EXPECT_EQ(loadedModels(), 1);
    EXPECT_EQ(test::await(processor->transcribe(shorter)), aloneShorter);
    processor.reset();
    EXPECT_EQ(loadedModels(), 0);

    // Gone for good: the next transcriber loads the model afresh.
    WhisperTranscriber later(kModelName, source);
    EXPECT_EQ(test::await(later.transcribe(shorter)), aloneShorter);
    EXPECT_EQ(loadedModels(), 1);
}

// The desk's transcriber may be the very one that transcribes visits: a stop of one transcription
// ends that one alone.
TEST(WhisperEngine, ACallersStopEndsItsTranscriptionAloneAndTheTranscriberServesOn)
{
    placeModel({ " Morning", ",", " how", " are", " you", "?" });
    WhisperTranscriber transcriber(kModelName, SpeechModelStore::Source { {}, modelFolder(), {} });
    test::await(transcriber.prepare());
    const QString visit = recording(50);
    const QString clip = test::writeAudio(QStringLiteral("clip.m4a"),
        { .sampleRate = 48000, .channels = 1, .sounds = { test::Sound::tone(300, 300, -20) } });
    const Transcript wholeVisit = test::await(transcriber.transcribe(visit));
    ASSERT_EQ(wholeVisit.segments.size(), 2u);

    // Both inside the engine; then the clip's caller stops it, from the engine's thread, as the
    // clip starts on its first window.
    Meeting meeting;
    std::stop_source clipStop;
    std::mutex lock;
    QList<double> clipFractions;
    const Transcriber::Progress clipArrives = meeting.arrival();
    const auto clipProgress = [&](double fraction) {
        clipArrives(fraction);
        std::lock_guard guard(lock);
        clipFractions.append(fraction);
        clipStop.request_stop();
    };
    QCoro::Task<Transcript> visitTask = transcriber.transcribe(visit, meeting.arrival());
    QCoro::Task<Transcript> clipTask = transcriber.transcribe(clip, clipProgress, clipStop.get_token());
    EXPECT_THROW(test::await(std::move(clipTask)), Stopped);
    EXPECT_EQ(test::await(std::move(visitTask)), wholeVisit);
    EXPECT_TRUE(meeting.met());
    EXPECT_EQ(clipFractions, QList<double> { 0.0 }) << "the engine went on past the window it was stopped in";

    // The next transcription runs to its end.
    EXPECT_EQ(test::await(transcriber.transcribe(visit)), wholeVisit);
}

TEST(WhisperEngine, ThePromptIsTheLast160OrdinaryTokensOfTheVocabulary)
{
    const std::shared_ptr<SpeechPipeline> pipeline = WhisperPipeline::load(placeModel({ " hello" }));
    ASSERT_TRUE(pipeline);
    const SpeechTokenizer* tokenizer = pipeline->tokenizer();
    ASSERT_TRUE(tokenizer);
    EXPECT_EQ(tokenizer->specialTokenBegin(), 50256);

    const std::vector<int> all = tokenizer->encode(QLatin1Char(' ') + WhisperTranscriber::dealershipVocabulary());
    ASSERT_GT(all.size(), 160u); // the vocabulary is longer than the prompt may be
    const std::vector<int> prompt = WhisperTranscriber::promptTokens(tokenizer);
    ASSERT_EQ(prompt.size(), 160u);
    EXPECT_TRUE(std::equal(prompt.begin(), prompt.end(), all.end() - 160));
    EXPECT_TRUE(std::all_of(prompt.begin(), prompt.end(), [](int token) { return token >= 0 && token < 50256; }));
    // The real token list: " Toyota" is one token of it.
    EXPECT_EQ(tokenizer->encode(QStringLiteral(" Toyota")).size(), 1u);
}

TEST(WhisperEngine, AModelTheEngineCannotLoadIsReportedByName)
{
    QDir().mkpath(modelFolder());
    QFile file(modelPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a model");
    file.close();

    WhisperTranscriber transcriber(kModelName, SpeechModelStore::Source { {}, modelFolder(), {} });
    try {
        test::await(transcriber.prepare());
        ADD_FAILURE() << "no error";
    } catch (const TranscriberError& error) {
        EXPECT_EQ(error.userText(), "Speech model tiny.test could not be loaded");
    }
    EXPECT_FALSE(transcriber.isLoaded());
}

TEST(WhisperEngine, DownloadsTheModelOnFirstUse)
{
    const QByteArray model = test::tinyWhisperModel({ " Hello", "." });
    test::FakeBucket bucket;
    bucket.put(QStringLiteral("ggml-tiny.test.bin"), model);
    const SpeechModelStore::Source source {
        bucket.base(), modelFolder(), QCryptographicHash::hash(model, QCryptographicHash::Sha1).toHex()
    };

    {
        SCOPED_TRACE("a damaged download is not kept");
        bucket.cutShort(QStringLiteral("ggml-tiny.test.bin"), model.size() / 2);
        WhisperTranscriber transcriber(kModelName, source);
        EXPECT_THROW(test::await(transcriber.prepare()), Error);
        EXPECT_FALSE(transcriber.isLoaded());
        EXPECT_FALSE(QFileInfo::exists(modelPath()));
        bucket.cutShort(QStringLiteral("ggml-tiny.test.bin"), model.size());
    }

    WhisperTranscriber transcriber(kModelName, source);
    QList<double> downloaded;
    test::await(transcriber.prepare([&](double fraction) { downloaded.append(fraction); }));
    EXPECT_TRUE(transcriber.isLoaded());
    ASSERT_FALSE(downloaded.isEmpty());
    EXPECT_EQ(downloaded.last(), 1.0);
    EXPECT_EQ(test::readFile(modelPath()), model);

    // Another transcriber finds the model in place. (Requests are counted from here: after a
    // dropped connection the network layer may send the same request again on its own.)
    const qsizetype requested = bucket.requested().size();
    WhisperTranscriber second(kModelName, source);
    QList<double> fractions;
    EXPECT_EQ(transcribe(second, recording(5), &fractions).text(), "Hello.");
    EXPECT_EQ(bucket.requested().size(), requested);
}

} // namespace
} // namespace kestrove
