/*
 * Writes short files of known tones and silence and reads them back through AudioDecoder,
 * MonoResampler and AacWriter. Lengths are compared to the exact frame, since a lost or added
 * frame would shift the times after it, while levels are compared in decibels with a small margin
 * because AAC is lossy. The writer tests also check that a target changes only when finish() has
 * run.
 */
#include "audio/aac_writer.h"
#include "audio/audio_decoder.h"
#include "audio/audio_resampler.h"
#include "audio_fixture.h"
#include "test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace kestrove;
using namespace kestrove::test;

namespace {

// Covers the samples from "from" up to but not including "to". The range must not be empty, as the
// sum is divided by its length.
double meanSquare(const std::vector<float>& samples, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(samples[i]) * samples[i];
    return sum / static_cast<double>(to - from);
}

// The factor is 10 and not 20 because the input is already squared: a mean square of 0.01 gives
// -20 dB. Silence would give minus infinity, so the tests compare its mean square with 0 instead.
double levelDb(double meanSquare)
{
    return 10.0 * std::log10(meanSquare);
}

// Every frame of a file, one list per channel.
std::vector<std::vector<float>> readAll(AudioDecoder& decoder)
{
    std::vector<std::vector<float>> all(static_cast<size_t>(decoder.channelCount()));
    AudioBlock block;
    // read() gives the number of frames and 0 at the end. The last block can be shorter than 4096,
    // which is why block.frames limits the copy.
    while (decoder.read(block, 4096) > 0) {
        for (size_t c = 0; c < all.size(); ++c)
            all[c].insert(all[c].end(), block.channels[c].begin(), block.channels[c].begin() + block.frames);
    }
    return all;
}

struct RoundTrip {
    int rate;
    double seconds;
};

class AacRoundTrip : public ::testing::TestWithParam<RoundTrip> { };

TEST_P(AacRoundTrip, DecodesExactlyTheFramesThatWereEncoded)
{
    const auto [rate, seconds] = GetParam();
    // Rounded to the nearest frame: 0.3101 s at 16000 is 4961.6, so 4962 frames are expected. None
    // of the lengths is a multiple of AAC's 1024 samples, so the padding of the last packet has to
    // be cut off as well.
    const qint64 frames = std::llround(seconds * rate);
    const QString path = writeAudio("tone.m4a", { rate, 1, { Sound::tone(seconds, 440, -20) } });

    AudioDecoder decoder(path);
    EXPECT_EQ(decoder.sampleRate(), rate);
    EXPECT_EQ(decoder.channelCount(), 1);
    EXPECT_EQ(decoder.length(), frames);
    const auto all = readAll(decoder);
    ASSERT_EQ(static_cast<qint64>(all[0].size()), frames);
    EXPECT_EQ(decoder.position(), frames);
    // The encoder's priming is gone: the tone is at full level from the first tenth of a second.
    EXPECT_NEAR(levelDb(meanSquare(all[0], rate / 100, rate / 10)), -20.0, 0.5);
    // Looks at the stretch from 200 ms to 50 ms before the end, so a tail that was lost or faded
    // would show. Both windows fit the shortest file of 0.31 s.
    EXPECT_NEAR(levelDb(meanSquare(all[0], all[0].size() - rate / 5, all[0].size() - rate / 20)), -20.0, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Rates, AacRoundTrip,
    ::testing::Values(RoundTrip { 44100, 10.0 }, RoundTrip { 16000, 10.0 }, RoundTrip { 48000, 10.0 },
        RoundTrip { 44100, 1.2345 }, RoundTrip { 16000, 0.3101 }, RoundTrip { 48000, 3.3337 }));

TEST(AudioDecoder, ReadsWavChannelsApartAndInBlocksOfAnySize)
{
    // The last argument of the tone puts it on the second channel. 0.5 s and 0.25 s at 8000 make
    // the 6000 frames expected below.
    const QString path = writeAudio("stereo.wav",
        { 8000, 2, { Sound::tone(0.5, 250, -10, 1), Sound::silence(0.25) } });
    AudioDecoder decoder(path);
    ASSERT_EQ(decoder.channelCount(), 2);
    EXPECT_EQ(decoder.length(), 6000);

    AudioBlock block;
    EXPECT_EQ(decoder.read(block, 7), 7);
    // 7 frames read and 1993 skipped leave the decoder at frame 2000, in the middle of the tone,
    // with 4000 to go.
    EXPECT_EQ(decoder.skip(1993), 1993);
    std::vector<float> left, right;
    // 999 does not divide 4000: four full blocks are followed by one of 4 frames.
    while (decoder.read(block, 999) > 0) {
        left.insert(left.end(), block.channels[0].begin(), block.channels[0].begin() + block.frames);
        right.insert(right.end(), block.channels[1].begin(), block.channels[1].begin() + block.frames);
    }
    ASSERT_EQ(right.size(), 4000u);
    // Frame 2000 onwards: the tone on the right only, then silence.
    const double amplitude = std::sqrt(2.0) * std::pow(10.0, -0.5);
    // right[1] is frame 2001 of the file, so a skip that was off by one would miss this value. The
    // level of -10 dB is an RMS value, hence the factor of √2 for the peak of the sine.
    EXPECT_FLOAT_EQ(right[1], static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * 250 * 2001 / 8000.0)));
    EXPECT_NEAR(levelDb(meanSquare(right, 0, 2000)), -10.0, 0.01);
    EXPECT_EQ(meanSquare(left, 0, 4000), 0.0);
    EXPECT_EQ(meanSquare(right, 2000, 4000), 0.0);
    EXPECT_EQ(decoder.read(block, 10), 0);
}

TEST(AudioDecoder, FailuresNameTheFile)
{
    const QString noAudio = writeFileWithoutAudio("notes.srt");
    try {
        AudioDecoder decoder(noAudio);
        FAIL() << "opened a file without audio";
    } catch (const AudioFileError& error) {
        EXPECT_EQ(error.kind(), AudioFileError::Kind::noAudioStream);
        EXPECT_EQ(error.userText(), "notes.srt has no audio");
    }
    try {
        // The colon belongs to the file name and has to come through whole in the message. Only
        // the start is compared, as the reason after it is not fixed here.
        AudioDecoder decoder(QDir(dataRoot()).filePath("missing:file.m4a"));
        FAIL() << "opened a missing file";
    } catch (const AudioFileError& error) {
        EXPECT_EQ(error.kind(), AudioFileError::Kind::cannotOpen);
        EXPECT_TRUE(error.userText().startsWith("Could not open missing:file.m4a: ")) << error.userText().toStdString();
    }
}

TEST(MonoResampler, AveragesChannelsAndGivesTheExactLength)
{
    // One second of a tone on the left only, at 48 kHz: 16 kHz mono holds it at half amplitude.
    const QString path = writeAudio("left.wav", { 48000, 2, { Sound::tone(1.0, 300, -12, 0) } });
    const std::vector<float> mono = decodeMono(path, 16000);
    ASSERT_EQ(mono.size(), 16000u);
    // Averaging with a silent channel halves the amplitude, and 20 × log10(0.5) is -6.02 dB. The
    // first and last 1000 samples are left out to keep the edges of the resampler out of the
    // level.
    EXPECT_NEAR(levelDb(meanSquare(mono, 1000, 15000)), -12.0 - 6.02, 0.1);

    // Fed in uneven pieces, the length is still round(frames × out ÷ in).
    MonoResampler resampler(44100, 16000);
    AudioBlock block { { std::vector<float>(10007, 0.25f) }, 10007 };
    std::vector<float> out;
    // push() takes a start and a count within the block: 3, 10000 and 4 frames cover all 10007
    // without a gap.
    resampler.push(block, 0, 3, out);
    resampler.push(block, 3, 10000, out);
    resampler.push(block, 10003, 4, out);
    // Gives out what the resampler still holds; the length is exact only after this.
    resampler.finish(out);
    EXPECT_EQ(out.size(), 3631u); // 10007 × 16000 ÷ 44100 = 3630.7
}

TEST(AacWriter, ReplacesTheTargetOnlyWhenComplete)
{
    const QString folder = dataRoot();
    const QString target = QDir(folder).filePath("visit.m4a");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old recording");
    }
    std::vector<float> samples(44100, 0.1f);
    {
        // Goes out of scope without finish(), which must leave neither a changed target nor a
        // part-written file.
        AacWriter abandoned(target, {});
        abandoned.writeMono(samples.data(), 44100);
        EXPECT_EQ(readFile(target), "old recording");
    }
    EXPECT_EQ(readFile(target), "old recording");
    // Hidden files are listed too, so a leftover under a dotted name would be found.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { "visit.m4a" });

    AacWriter writer(target, { 16000, 1, 64000 });
    // Buffers of any size are re-cut into encoder frames.
    qint64 at = 0;
    // The first two pieces fill exactly one packet of 1024, the third runs one sample over, and
    // the last brings the sum to 44100 after the 7049 before it.
    for (qint64 piece : { 1, 1023, 1025, 5000, 44100 - 7049 }) {
        writer.writeMono(samples.data() + at, piece);
        at += piece;
    }
    // All samples are handed over by now, yet the old file stands until finish().
    EXPECT_EQ(readFile(target), "old recording");
    writer.finish();
    EXPECT_EQ(writer.framesWritten(), 44100);
    AudioDecoder decoder(target);
    // The writer does not resample: the same 44100 samples are simply marked as 16000 per second.
    EXPECT_EQ(decoder.sampleRate(), 16000);
    EXPECT_EQ(decoder.length(), 44100);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList { "visit.m4a" });
}

TEST(AacWriter, AnUnwritableTargetIsCannotWrite)
{
    const QString blocker = QDir(dataRoot()).filePath("file");
    // Makes an ordinary file, so a path below it can never be opened, whatever rights the user
    // has.
    QFile(blocker).open(QIODevice::WriteOnly);
    try {
        // The constructor itself has to throw, before any samples are handed over.
        AacWriter writer(blocker + "/visit.m4a", {});
        FAIL() << "wrote below a file";
    } catch (const AudioFileError& error) {
        EXPECT_EQ(error.kind(), AudioFileError::Kind::cannotWrite);
        EXPECT_TRUE(error.userText().startsWith("Could not write to visit.m4a")) << error.userText().toStdString();
    }
}

} // namespace
