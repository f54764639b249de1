/*
 * Records from a live PulseAudio source and checks the outcome twice: through the level the
 * recorder reports while it runs, and through the samples decoded from the finished file. The
 * recorder owns its input, so the test keeps a raw pointer to a wrapper around the microphone,
 * whose frame count tells it when enough sound has arrived. Both tests skip themselves when the
 * environment names no sine source.
 */
#include "audio/audio_decoder.h"
#include "audio/microphone_input.h"
#include "audio/session_recorder.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

using namespace kestrove;
using namespace kestrove::test;

namespace {

// The PulseAudio sine source that the test script loads, by its device id.
QByteArray sineSource()
{
    return qgetenv("KESTROVE_TEST_SINE_SOURCE");
}

// The microphone, counting the frames it hands on.
class CountingInput : public AudioInput {
public:
    explicit CountingInput(QByteArray deviceId) : microphone_(std::move(deviceId)) { }

    CaptureFormat format() override { return microphone_.format(); }
    void start(Receiver receiver, qint64 bufferFrames) override
    {
        microphone_.start(
            [this, receiver = std::move(receiver)](const float* samples, qint64 frames) {
                // The receiver runs before the count grows, so a frame that has been counted has
                // already reached the recorder.
                receiver(samples, frames);
                frames_ += frames;
            },
            bufferFrames);
    }
    void stop() override { microphone_.stop(); }

    qint64 frames() const { return frames_; }

private:
    MicrophoneInput microphone_;
    // Atomic so that the test can poll the count even while another thread delivers buffers.
    std::atomic<qint64> frames_ { 0 };
};

// Turns the event loop until `done` holds; a minute is a broken server, not a slow one.
template <class Condition> bool waitUntil(Condition done)
{
    QDeadlineTimer deadline(60000);
    while (!done()) {
        // Checked only after done() has failed, so a condition that came true during the last
        // sleep still counts.
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

TEST(Microphone, RecordsTheSineSourceChosenByItsId)
{
    if (sineSource().isEmpty())
        GTEST_SKIP() << "needs the PulseAudio server with a sine source that scripts/test starts";
    auto counting = std::make_unique<CountingInput>(sineSource());
    CountingInput* input = counting.get();
    const CaptureFormat format = input->format();
    ASSERT_GT(format.sampleRate, 0);
    ASSERT_GT(format.channelCount, 0);

    const QString folder = QDir(dataRoot()).filePath(QStringLiteral("Recordings"));
    // A clip of one second is far shorter than the three seconds waited for below, so it must be
    // full by then.
    SessionRecorder recorder(folder, 1.0, std::move(counting));
    const QString path = recorder.start();
    const auto rate = static_cast<qint64>(format.sampleRate);
    ASSERT_TRUE(waitUntil([&] { return input->frames() >= 3 * rate; })) << input->frames() << " frames";
    // The level and the clip's path are brought up to date by tick(), so it has to come before the
    // checks on them.
    recorder.tick();
    // The source plays a sine of amplitude one half: about -9 dBFS.
    const double sineLevel = 20 * std::log10(0.5 / std::sqrt(2.0));
    EXPECT_NEAR(recorder.level(), sineLevel, 0.5);
    EXPECT_FALSE(recorder.openingClipURL().isEmpty());
    EXPECT_EQ(recorder.stop(), path);

    AudioDecoder decoder(path);
    EXPECT_EQ(decoder.sampleRate(), rate);
    EXPECT_EQ(decoder.channelCount(), 1);
    std::vector<float> samples;
    AudioBlock block;
    while (decoder.read(block, rate) > 0)
        samples.insert(samples.end(), block.channels[0].begin(), block.channels[0].begin() + block.frames);
    EXPECT_GE(static_cast<qint64>(samples.size()), 3 * rate);
    // The margin of 1024 frames is one AAC frame, the most that padding at the end may add.
    EXPECT_LT(static_cast<qint64>(samples.size()), input->frames() + 1024);
    double sum = 0;
    // Leaves out a tenth of a second at each end, where the tone may not be steady. At 48 kHz that
    // is 4,800 samples twice, which is why the mean below divides by the size less rate / 5, or
    // 9,600.
    for (size_t i = static_cast<size_t>(rate / 10); i < samples.size() - static_cast<size_t>(rate / 10); ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    EXPECT_NEAR(10 * std::log10(sum / static_cast<double>(samples.size() - rate / 5)), sineLevel, 0.5);
}

TEST(Microphone, AnIdThatNamesNoDeviceIsNoInput)
{
    if (sineSource().isEmpty())
        GTEST_SKIP() << "needs the PulseAudio server with a sine source that scripts/test starts";
    SessionRecorder recorder(QDir(dataRoot()).filePath(QStringLiteral("Recordings")), 45,
        std::make_unique<MicrophoneInput>(QByteArrayLiteral("no-such-source")));
    try {
        recorder.start();
        // FAIL returns from the test, so the check after the catch is reached only when start()
        // has thrown.
        FAIL() << "recording started on a missing device";
    } catch (const SessionRecorder::RecorderError& error) {
        EXPECT_EQ(error.kind(), SessionRecorder::RecorderError::Kind::noInput);
    }
    EXPECT_FALSE(recorder.isRecording());
}

} // namespace
