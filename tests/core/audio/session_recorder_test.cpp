/*
 * Drives the recorder with synthetic buffers and a clock set by hand, so that file names, elapsed
 * times and file lengths can be checked exactly. Pushed buffers go to the stint's file and, until
 * it is full, to the opening clip. Elapsed time, level, clip path and write problems reach
 * observers through tick(), so the tests push, move the clock and tick before they look. Others
 * provoke failures: an input that falls silent or cannot start, an unusable format, a blocked
 * folder and a limit on file size.
 */
#include "audio/audio_decoder.h"
#include "audio/session_recorder.h"
#include "synthetic_input.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <functional>
#include <limits>
#include <memory>

#include <sys/resource.h>

using namespace kestrove;
using namespace kestrove::test;

namespace {

using RecorderError = SessionRecorder::RecorderError;

// Frames in a pushed buffer, about 85 ms at 48 kHz. The first test checks that the recorder asks
// its input for the same size.
constexpr qint64 kBuffer = 4096;

// The level of a whole file in dBFS. Ten times the logarithm of the mean square equals twenty
// times that of the RMS. A file without samples gives NaN, which fails an EXPECT_NEAR.
double decodedLevel(const QString& path)
{
    const std::vector<float> samples = decodeMono(path, 16000);
    double sum = 0;
    for (const float sample : samples)
        sum += static_cast<double>(sample) * sample;
    return 10 * std::log10(sum / static_cast<double>(samples.size()));
}

// Counts a signal's emissions.
template <class Signal> std::shared_ptr<int> counting(SessionRecorder* recorder, Signal signal)
{
    // Shared by the caller and the connection, so the count stays valid whichever of them goes
    // first.
    auto count = std::make_shared<int>(0);
    QObject::connect(recorder, signal, recorder, [count] { ++*count; });
    return count;
}

// AAC files read back whole: the frames written, give or take the encoder's last padding.
void expectFrames(const QString& path, qint64 written)
{
    const qint64 frames = decodedFrames(path);
    EXPECT_GE(frames, written) << path.toStdString();
    // Strictly less, so a whole extra AAC frame of 1,024 samples already fails.
    EXPECT_LT(frames, written + 1024) << path.toStdString();
}

// Fixture whose recorder and input are null until make() runs, so each test calls that first. The
// clock stands still unless a test moves it.
class SessionRecorderTest : public ::testing::Test {
protected:
    QDateTime clock { QDate(2025, 3, 1), QTime(4, 5, 6), QTimeZone::utc() };
    // Borrowed from the recorder, which owns it, so it is valid only as long as that recorder
    // lives.
    SyntheticInput* input = nullptr;
    // Declared after the clock and so destroyed before it, because the recorder's time function
    // reads the clock through the fixture.
    std::unique_ptr<SessionRecorder> recorder;
    // Frames pushed so far over all stints, handed to sineBuffer so that the tone carries on from
    // one buffer to the next.
    qint64 pushed = 0;

    QString folder() const { return dataRoot() + QStringLiteral("/Recordings"); }
    QString inFolder(const QString& name) const { return QDir(folder()).filePath(name); }

    void make(double openingSeconds = 45, CaptureFormat format = { 48000, 1 })
    {
        auto synthetic = std::make_unique<SyntheticInput>(format);
        input = synthetic.get();
        // The function captures the fixture, not a copy of the time, so changing the clock member
        // moves the recorder's time at once.
        recorder = std::make_unique<SessionRecorder>(folder(), openingSeconds, std::move(synthetic), [this] { return clock; });
    }

    // Buffers of a 440 Hz tone, as the microphone would hand them over.
    void pushBuffers(int count, double amplitude = 0.5)
    {
        for (int i = 0; i < count; ++i) {
            input->push(sineBuffer(kBuffer, input->format_.sampleRate, amplitude, input->format_.channelCount, pushed));
            pushed += kBuffer;
        }
    }
};

TEST_F(SessionRecorderTest, RecordsAStintIntoTheFileThatStartAndStopName)
{
    make();
    // Connected before start(), so the 2 expected below is one change for the start and one for
    // the stop.
    const auto recording = counting(recorder.get(), &SessionRecorder::isRecordingChanged);
    const QString path = recorder->start();
    EXPECT_EQ(path, inFolder("session-2025-03-01T04-05-06Z.m4a"));
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_EQ(recorder->currentURL(), path);
    EXPECT_EQ(input->bufferFrames(), kBuffer);
    EXPECT_EQ(recorder->elapsed(), 0);

    // 36 buffers are 147,456 frames, or 3.07 s. The clock moves by 3.1 s instead, which shows that
    // elapsed() follows the clock and not the frames.
    pushBuffers(36);
    clock = clock.addMSecs(3100);
    recorder->tick();
    EXPECT_DOUBLE_EQ(recorder->elapsed(), 3.1);
    EXPECT_NEAR(recorder->level(), 20 * std::log10(0.5 / std::sqrt(2.0)), 0.05);

    EXPECT_EQ(recorder->stop(), path);
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(input->isRunning());
    // Stopping drops the level to its floor of -60 dBFS but keeps the elapsed time.
    EXPECT_EQ(recorder->level(), -60.0f);
    EXPECT_DOUBLE_EQ(recorder->elapsed(), 3.1);
    EXPECT_EQ(*recording, 2);
    expectFrames(path, 36 * kBuffer);
    EXPECT_NEAR(decodedLevel(path), 20 * std::log10(0.5 / std::sqrt(2.0)), 0.3);

    // Stopping again does nothing; the next stint starts its clock afresh.
    clock = clock.addSecs(2);
    EXPECT_EQ(recorder->stop(), std::nullopt);
    recorder->tick();
    EXPECT_DOUBLE_EQ(recorder->elapsed(), 3.1);
    EXPECT_EQ(*recording, 2);
    recorder->start();
    EXPECT_EQ(recorder->elapsed(), 0);
    // 04:05:06 plus 3.1 s and 2 s is 04:05:11.1, and the name keeps whole seconds only.
    EXPECT_EQ(recorder->currentURL(), inFolder("session-2025-03-01T04-05-11Z.m4a"));
}

struct ClipCase {
    // May fall inside a buffer, but the clip takes whole ones: 8,193 frames are one more than two
    // buffers hold, so a third is needed and the clip ends up with 12,288 frames.
    double openingSeconds;
    int buffersToFill; // whole buffers the clip holds once full
};

class OpeningClip : public SessionRecorderTest, public ::testing::WithParamInterface<ClipCase> { };

TEST_P(OpeningClip, IsFullAfterTheBufferThatReachesItsLengthAndPublishedAtTheNextTick)
{
    const auto [seconds, buffersToFill] = GetParam();
    make(seconds);
    recorder->start();
    // One buffer short of full, which is none at all in the cases that need a single buffer.
    pushBuffers(buffersToFill - 1);
    recorder->tick();
    EXPECT_EQ(recorder->openingClipURL(), QString());

    pushBuffers(1);
    // Filling the clip does not publish it, the next tick does.
    EXPECT_EQ(recorder->openingClipURL(), QString());
    recorder->tick();
    const QString clip = inFolder("opening-2025-03-01T04-05-06Z.m4a");
    EXPECT_EQ(recorder->openingClipURL(), clip);
    // Closed when published: later buffers go to the stint only.
    pushBuffers(3);
    // Read while the stint still runs, so the clip must already be a finished file here.
    expectFrames(clip, buffersToFill * kBuffer);
    recorder->stop();
    expectFrames(clip, buffersToFill * kBuffer);
    // currentURL() still names the stint after the stop.
    expectFrames(recorder->currentURL(), (buffersToFill + 3) * kBuffer);
    EXPECT_EQ(recorder->openingClipURL(), clip);
}

// At 48 kHz one second is 11.7 buffers of 4,096 frames; a length of 0 or below is full at once.
INSTANTIATE_TEST_SUITE_P(Lengths, OpeningClip,
    ::testing::Values(ClipCase { 1.0, 12 }, ClipCase { 4096.0 / 48000, 1 }, ClipCase { 8193.0 / 48000, 3 },
        ClipCase { 0.0, 1 }, ClipCase { -5.0, 1 }));

TEST_F(SessionRecorderTest, AShortStintKeepsItsShortClipButNeverPublishesIt)
{
    // 45 s need 2,160,000 frames, while the ten buffers below bring 40,960, so the clip never
    // fills.
    make(45);
    const auto published = counting(recorder.get(), &SessionRecorder::openingClipURLChanged);
    recorder->start();
    pushBuffers(10);
    recorder->tick();
    recorder->stop();
    recorder->tick();
    EXPECT_EQ(recorder->openingClipURL(), QString());
    EXPECT_EQ(*published, 0);
    // Stopping closes the unfilled clip as a readable file with everything it was given.
    expectFrames(inFolder("opening-2025-03-01T04-05-06Z.m4a"), 10 * kBuffer);
}

TEST_F(SessionRecorderTest, EveryStartClearsTheClipAndMakesANewOne)
{
    // Half a second is 24,000 frames, or 5.86 buffers, so the sixth one fills the clip.
    make(0.5);
    recorder->start();
    pushBuffers(6);
    recorder->tick();
    const QString first = recorder->openingClipURL();
    EXPECT_EQ(first, inFolder("opening-2025-03-01T04-05-06Z.m4a"));
    recorder->stop();
    EXPECT_EQ(recorder->openingClipURL(), first);

    clock = clock.addSecs(60);
    recorder->start();
    // Stopping kept the old path. It is the new start that clears it, before any buffer comes.
    EXPECT_EQ(recorder->openingClipURL(), QString());
    pushBuffers(6);
    recorder->tick();
    EXPECT_EQ(recorder->openingClipURL(), inFolder("opening-2025-03-01T04-06-06Z.m4a"));
    EXPECT_TRUE(QFileInfo::exists(first));
}

// An observer of one of the refresh's changes that stops the recording there and then.
struct StoppingObserver {
    const char* name;
    // Connects to one signal of the recorder and calls the given function at each emission.
    std::function<void(SessionRecorder*, std::function<void()>)> watch;
};

// Wraps a signal in a std::function, because signals with different signatures have different
// types and could not otherwise share one list of parameters.
template <class Signal> std::function<void(SessionRecorder*, std::function<void()>)> watching(Signal signal)
{
    return [signal](SessionRecorder* recorder, std::function<void()> react) {
        QObject::connect(recorder, signal, recorder, [react] { react(); });
    };
}

class StoppedByAnObserver : public SessionRecorderTest, public ::testing::WithParamInterface<StoppingObserver> { };

TEST_P(StoppedByAnObserver, EndsTheRefreshWithTheStint)
{
    // With a length of 0 the first buffer fills the clip, so a single tick has elapsed time, level
    // and clip to announce, and each of the three observers gets its turn.
    make(0);
    const QString path = recorder->start();
    pushBuffers(3);
    clock = clock.addSecs(1);
    std::optional<QString> stopped;
    // The reaction runs inside tick(), so stop() is called while the refresh is still under way.
    GetParam().watch(recorder.get(), [&] {
        // Keeps the path of the first successful stop. A later emission would stop an idle
        // recorder and overwrite the path with nullopt.
        if (!stopped)
            stopped = recorder->stop();
    });
    recorder->tick();
    EXPECT_EQ(stopped, path);
    EXPECT_FALSE(recorder->isRecording());
    // A refresh that carried on after the stop could put the buffers' level back in place of the
    // floor.
    EXPECT_EQ(recorder->level(), -60.0f);
    expectFrames(path, 3 * kBuffer);
    recorder->tick();
    EXPECT_FALSE(recorder->isRecording());
}

INSTANTIATE_TEST_SUITE_P(Changes, StoppedByAnObserver,
    ::testing::Values(StoppingObserver { "elapsed", watching(&SessionRecorder::elapsedChanged) },
        StoppingObserver { "level", watching(&SessionRecorder::levelChanged) },
        StoppingObserver { "opening_clip", watching(&SessionRecorder::openingClipURLChanged) }),
    [](const auto& info) { return std::string(info.param.name); });

struct LevelCase {
    const char* name;
    int channels;
    std::vector<float> samples; // interleaved
    float dbfs;
};

// Repeats one frame's samples, or a short run of them. Two values 2,048 times make 4,096 mono
// frames, or 2,048 frames in stereo.
std::vector<float> repeated(std::initializer_list<float> pattern, int times)
{
    std::vector<float> samples;
    for (int i = 0; i < times; ++i)
        samples.insert(samples.end(), pattern);
    return samples;
}

class InputLevel : public SessionRecorderTest, public ::testing::WithParamInterface<LevelCase> { };

TEST_P(InputLevel, IsTheFirstChannelsLevelOfTheLatestBuffer)
{
    const LevelCase& level = GetParam();
    make(45, { 48000, level.channels });
    recorder->start();
    // Loud buffers come first, so that a reading of -60 below has to come from the new buffer and
    // cannot be left over from the start.
    pushBuffers(2);
    recorder->tick();
    ASSERT_GT(recorder->level(), -20.0f);
    input->push(level.samples);
    recorder->tick();
    EXPECT_NEAR(recorder->level(), level.dbfs, 0.02) << level.name;
}

// The level has a floor but no ceiling: 1e-4 would be -80 dBFS and reads as -60, while 2.0 reads
// as +6.02. An empty buffer counts as silence.
INSTANTIATE_TEST_SUITE_P(Buffers, InputLevel,
    ::testing::Values(LevelCase { "silence", 1, std::vector<float>(4096, 0.0f), -60.0f },
        LevelCase { "no frames", 1, {}, -60.0f },
        LevelCase { "full-scale square", 1, repeated({ 1.0f, -1.0f }, 2048), 0.0f },
        LevelCase { "full-scale sine", 1, sineBuffer(4800, 48000, 1.0), -3.01f },
        LevelCase { "below the floor", 1, std::vector<float>(4096, 1e-4f), -60.0f },
        LevelCase { "past full scale", 1, std::vector<float>(4096, 2.0f), 6.02f },
        LevelCase { "only the second channel sounds", 2, repeated({ 0.0f, 1.0f }, 2048), -60.0f },
        LevelCase { "first of three channels", 3, repeated({ 0.5f, 0.0f, 1.0f }, 2048), -6.02f }),
    [](const auto& info) {
        std::string name = info.param.name;
        // GoogleTest allows only letters, digits and underscores in these names, so "full-scale
        // sine" becomes "full_scale_sine". The cast is needed because isalnum is undefined for
        // negative char values.
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

TEST_F(SessionRecorderTest, DownMixingKeepsTheFirstChannel)
{
    make(45, { 44100, 2 });
    const QString path = recorder->start();
    // The first channel carries a tone, the second a louder square wave.
    for (int i = 0; i < 20; ++i) {
        std::vector<float> buffer = sineBuffer(kBuffer, 44100, 0.25, 2, pushed);
        // Overwrites the second channel, whose sample for frame f stands at f * 2 + 1. The square
        // wave is at about -0.9 dBFS and the tone at -15.05, so mixing in even a part of it would
        // break the level check at the end.
        for (qint64 f = 0; f < kBuffer; ++f)
            buffer[static_cast<size_t>(f * 2 + 1)] = f % 2 ? 0.9f : -0.9f;
        input->push(buffer);
        pushed += kBuffer;
    }
    recorder->stop();
    AudioDecoder decoder(path);
    EXPECT_EQ(decoder.channelCount(), 1);
    EXPECT_EQ(decoder.sampleRate(), 44100);
    expectFrames(path, 20 * kBuffer);
    EXPECT_NEAR(decodedLevel(path), 20 * std::log10(0.25 / std::sqrt(2.0)), 0.3);
}

TEST_F(SessionRecorderTest, SamplesThatAreNotNumbersOrPastFullScaleNeverEndTheStint)
{
    make(1.0); // the clip is full after 12 buffers: the odd one is in it too
    const QString path = recorder->start();
    pushBuffers(10);
    std::vector<float> damaged = sineBuffer(kBuffer, 48000, 0.5, 1, pushed);
    damaged[100] = std::numeric_limits<float>::quiet_NaN();
    damaged[200] = std::numeric_limits<float>::infinity();
    damaged[300] = -std::numeric_limits<float>::infinity();
    damaged[400] = 3.0f;
    // The eleventh buffer, while the clip still takes sound, so both files have to cope with it.
    input->push(damaged);
    pushed += kBuffer;
    pushBuffers(20);
    recorder->tick();
    EXPECT_EQ(recorder->problem(), QString());
    EXPECT_EQ(recorder->stop(), path);

    // 10 + 1 + 20 buffers: the damaged one is written at full length, not dropped.
    expectFrames(path, 31 * kBuffer);
    expectFrames(recorder->openingClipURL(), 12 * kBuffer);
    const std::vector<float> samples = decodeMono(path, 48000);
    // A NaN fails this comparison as well, so it also shows that none got through. The bound is
    // above 1 to leave room for overshoot from the lossy codec.
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](float sample) { return std::abs(sample) < 1.5f; }));
    EXPECT_NEAR(decodedLevel(path), 20 * std::log10(0.5 / std::sqrt(2.0)), 0.3);
}

TEST_F(SessionRecorderTest, AnInputThatHandsOverNothingForFiveSecondsIsSaidToHaveStoppedOnce)
{
    make();
    const auto stopped = counting(recorder.get(), &SessionRecorder::inputStopped);
    const QString path = recorder->start();
    // Buffers keep it alive however long the stint runs, quiet ones too.
    for (int second = 0; second < 8; ++second) {
        input->push(std::vector<float>(kBuffer, 0.0f));
        clock = clock.addSecs(1);
        recorder->tick();
    }
    // The clock stands still here, so the silence measured below starts at this moment.
    pushBuffers(12);
    recorder->tick();
    EXPECT_EQ(*stopped, 0);

    // Then nothing more comes.
    clock = clock.addMSecs(SessionRecorder::kInputTimeoutMilliseconds - 1);
    // One millisecond short of the limit is still in time.
    recorder->tick();
    EXPECT_EQ(*stopped, 0);
    clock = clock.addMSecs(1);
    // Exactly at the limit counts as stopped.
    recorder->tick();
    EXPECT_EQ(*stopped, 1);
    clock = clock.addSecs(30);
    recorder->tick();
    EXPECT_EQ(*stopped, 1);
    // A silent input is only reported. Ending the stint is left to the caller.
    EXPECT_TRUE(recorder->isRecording());
    EXPECT_EQ(recorder->stop(), path);
    expectFrames(path, 20 * kBuffer);

    // A new stint is watched afresh, from its start.
    recorder->start();
    // No buffer has come in this stint, so the time is counted from its start. The total of 2 is
    // one report for each stint.
    clock = clock.addMSecs(SessionRecorder::kInputTimeoutMilliseconds);
    recorder->tick();
    EXPECT_EQ(*stopped, 2);
}

TEST_F(SessionRecorderTest, StartingWhileRecordingFailsAndTheStintRecordsOn)
{
    make();
    const QString path = recorder->start();
    pushBuffers(5);
    try {
        recorder->start();
        FAIL() << "a second start while recording succeeded";
    } catch (const RecorderError& error) {
        EXPECT_EQ(error.kind(), RecorderError::Kind::cannotWrite);
        EXPECT_EQ(error.userText(), QStringLiteral("Could not start recording: already recording"));
    }
    EXPECT_TRUE(recorder->isRecording());
    // The refused start must not replace the path of the running stint.
    EXPECT_EQ(recorder->currentURL(), path);
    pushBuffers(5);
    EXPECT_EQ(recorder->stop(), path);
    expectFrames(path, 10 * kBuffer);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files).size(), 2); // the stint and its clip
}

class WithoutInput : public SessionRecorderTest, public ::testing::WithParamInterface<CaptureFormat> { };

TEST_P(WithoutInput, NoMicrophoneIsAvailable)
{
    make(45, GetParam());
    try {
        recorder->start();
        FAIL() << "recording started without an input";
    } catch (const RecorderError& error) {
        EXPECT_EQ(error.kind(), RecorderError::Kind::noInput);
        EXPECT_EQ(error.userText(), QStringLiteral("No microphone is available."));
    }
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(input->isRunning());
    EXPECT_EQ(recorder->currentURL(), QString());
    // A refused format leaves neither a stint file nor a clip behind.
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());
}

// Rate and channel count must both be above zero, and the rate must be a whole number: 44100.5 is
// refused although it is positive.
INSTANTIATE_TEST_SUITE_P(Formats, WithoutInput,
    ::testing::Values(CaptureFormat { 0, 1 }, CaptureFormat { -48000, 1 }, CaptureFormat { 48000, 0 },
        CaptureFormat { 44100.5, 1 }));

TEST_F(SessionRecorderTest, AnInputThatCannotStartLeavesTheRecorderIdleAndItsFileInPlace)
{
    make();
    input->startFailure = QStringLiteral("the audio input could not be opened");
    try {
        recorder->start();
        FAIL() << "recording started on a failed input";
    } catch (const RecorderError& error) {
        EXPECT_EQ(error.kind(), RecorderError::Kind::cannotWrite);
        EXPECT_EQ(error.userText(), QStringLiteral("Could not start recording: the audio input could not be opened"));
    }
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(recorder->stop(), std::nullopt);
    // The stint's file is made before the input starts, and a failed start does not remove it.
    EXPECT_TRUE(QFileInfo::exists(inFolder("session-2025-03-01T04-05-06Z.m4a")));

    // The next start in the same second does not take the failed start's name.
    input->startFailure.reset();
    EXPECT_EQ(recorder->start(), inFolder("session-2025-03-01T04-05-06Z_2.m4a"));
}

TEST_F(SessionRecorderTest, TwoStintsStartedInOneSecondKeepTwoFiles)
{
    // 0.05 s are 2,400 frames, so the first buffer fills the clip.
    make(0.05);
    const QString first = recorder->start();
    pushBuffers(12);
    recorder->tick();
    const QString firstClip = recorder->openingClipURL();
    recorder->stop();
    const QString second = recorder->start();
    pushBuffers(24);
    recorder->tick();
    const QString secondClip = recorder->openingClipURL();
    recorder->stop();
    // A stint without any buffers still takes a file name of its own.
    const QString third = recorder->start();
    recorder->stop();

    EXPECT_EQ(first, inFolder("session-2025-03-01T04-05-06Z.m4a"));
    EXPECT_EQ(second, inFolder("session-2025-03-01T04-05-06Z_2.m4a"));
    EXPECT_EQ(third, inFolder("session-2025-03-01T04-05-06Z_3.m4a"));
    EXPECT_EQ(firstClip, inFolder("opening-2025-03-01T04-05-06Z.m4a"));
    EXPECT_EQ(secondClip, inFolder("opening-2025-03-01T04-05-06Z_2.m4a"));
    expectFrames(first, 12 * kBuffer);
    expectFrames(second, 24 * kBuffer);
    expectFrames(firstClip, kBuffer);
}

TEST_F(SessionRecorderTest, AFolderThatCannotBeMadeIsAFileError)
{
    // An ordinary file under the folder's name, so that the directory cannot be created.
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    make();
    try {
        recorder->start();
        FAIL() << "recording started without its folder";
    } catch (const AudioFileError& error) {
        EXPECT_EQ(error.kind(), AudioFileError::Kind::cannotWrite);
        EXPECT_TRUE(error.userText().startsWith("Could not write to Recordings")) << error.userText().toStdString();
    }
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(input->isRunning());
}

// Holds the process's file-size limit at `bytes` (files stop growing there) while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default this signal ends the process. Ignored, it lets the write past the limit fail
        // with an error, so it must be set before the limit is lowered.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard one stays, so the destructor may raise the soft
        // limit again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The limit goes back before the signal's handler, so there is no moment when a write
        // could hit the low limit and end the process.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_ {};
    void (*previous_)(int) = nullptr;
};

TEST_F(SessionRecorderTest, AFailedWriteShowsAsTheProblemOnceAndTheRestGoesOn)
{
    // 0.2 s are 9,600 frames, or 2.34 buffers, so the clip is full after three.
    make(0.2);
    const QString path = recorder->start();
    const auto problems = counting(recorder.get(), &SessionRecorder::problemChanged);
    testing::internal::CaptureStderr();
    {
        // About two seconds of sound fit; the clip is far smaller.
        const FileSizeLimit limit(18000);
        // 60 buffers are 5.12 s of sound, well past what fits, so the write fails during these
        // pushes. The problem still shows only at the next tick.
        pushBuffers(60);
        EXPECT_EQ(recorder->problem(), QString());
        recorder->tick();
        // More sound after the failure must not raise the problem a second time.
        pushBuffers(10);
        recorder->tick();
        EXPECT_TRUE(recorder->isRecording());
        clock = clock.addSecs(6);
        recorder->tick();
        // Elapsed time and level go on although the stint's file no longer grows.
        EXPECT_DOUBLE_EQ(recorder->elapsed(), 6);
        EXPECT_GT(recorder->level(), -20.0f);
        recorder->stop();
    }
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_TRUE(recorder->problem().startsWith("Could not write to session-2025-03-01T04-05-06Z.m4a"))
        << recorder->problem().toStdString();
    EXPECT_EQ(*problems, 1);
    // Compares everything written to stderr, so a second line about the same failure would show.
    EXPECT_EQ(log, "[recorder] " + recorder->problem().toStdString() + "\n");
    EXPECT_EQ(recorder->openingClipURL(), inFolder("opening-2025-03-01T04-05-06Z.m4a"));
    expectFrames(recorder->openingClipURL(), 3 * kBuffer);
    // What reached the stint file before the failure is still there.
    EXPECT_GT(decodedFrames(path), 48000);

    // The next stint starts with a clean slate.
    recorder->start();
    EXPECT_EQ(recorder->problem(), QString());
}

} // namespace
