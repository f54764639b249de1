/*
 * Measures generated audio files with AudioAnalyzer::loudnessProfile and checks the levels, frame
 * boundaries, percentiles and errors that come back. One test decodes the same file whole and
 * works out each level itself, as a reference for the block-wise reading. The last one bounds
 * memory with HeapPeak, which has two builds behind the same interface. HeapPeak takes its
 * baseline when constructed, so it has to be made after the input file is written and read before
 * anything else allocates much.
 */
#include "audio/audio_decoder.h"
#include "audio/loudness_profile.h"
#include "audio_fixture.h"
#include "test_support.h"

#include <QFile>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>

using namespace kestrove;
using namespace kestrove::test;

namespace {

// The most heap held at once while it is alive, above what was held when it was made. Under
// AddressSanitizer freed blocks stay resident for a while, so there the allocator's own hooks count
// live bytes; elsewhere the kernel's peak resident size serves.
#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*onMalloc)(const volatile void*, size_t), void (*onFree)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* block);

// The hooks are plain functions without a context argument, so the counters are static and shared
// by all instances; making a new one resets the peak for the others. The live count leaves out
// blocks from before the hooks went in and can drop below zero when those are freed, so only
// differences from start_ mean anything.
class HeapPeak {
public:
    HeapPeak()
    {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&allocated, &freed) != 0;
        EXPECT_TRUE(installed);
        start_ = live().load();
        peak().store(start_);
    }
    qint64 grownKiB() const { return (peak().load() - start_) / 1024; }

private:
    static std::atomic<qint64>& live()
    {
        static std::atomic<qint64> bytes { 0 };
        return bytes;
    }
    static std::atomic<qint64>& peak()
    {
        static std::atomic<qint64> bytes { 0 };
        return bytes;
    }
    static void allocated(const volatile void*, size_t size)
    {
        const qint64 now = live() += static_cast<qint64>(size);
        qint64 seen = peak().load();
        // A failed exchange reloads seen with the current peak. If this thread has 500 and another
        // raises the peak from 400 to 600 meanwhile, the loop ends and 600 stands.
        while (now > seen && !peak().compare_exchange_weak(seen, now)) { }
    }
    static void freed(const volatile void* block)
    {
        live() -= static_cast<qint64>(__sanitizer_get_allocated_size(block));
    }
    qint64 start_ = 0;
};
#else
class HeapPeak {
public:
    HeapPeak()
    {
        QFile refs("/proc/self/clear_refs");
        // Writing 5 makes the kernel reset the peak resident size to the current one. QFile
        // buffers the byte, so the close below has to come before the baseline is read.
        EXPECT_TRUE(refs.open(QIODevice::WriteOnly) && refs.write("5") == 1);
        refs.close();
        start_ = peakResidentKiB();
    }
    qint64 grownKiB() const { return peakResidentKiB() - start_; }

private:
    static qint64 peakResidentKiB()
    {
        QFile status("/proc/self/status");
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& line : status.readAll().split('\n')) {
            // The line has the form "VmHWM:   12345 kB"; dropping the six-character label and the
            // padding leaves the number as the first field.
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong();
        }
        return -1;
    }
    qint64 start_ = 0;
};
#endif

TEST(LoudnessProfile, FramesAreRoundedSampleCountsAndTheLastIsMeasuredOverItsOwnSamples)
{
    // 0.02 s at 11,025 Hz is 220.5 samples, rounded to 221: silence, tone, then 100 samples of tone.
    const QString path = writeAudio("odd.wav",
        { 11025, 1, { Sound::silence(221 / 11025.0), Sound::tone(321 / 11025.0, 1000, -20) } });
    const LoudnessProfile profile = AudioAnalyzer::loudnessProfile(path, 0.02);
    EXPECT_EQ(profile.frameDuration, 0.02);
    EXPECT_EQ(profile.sampleRate, 11025);
    ASSERT_EQ(profile.dbfs.size(), 3u);
    EXPECT_EQ(profile.dbfs[0], LoudnessProfile::floorDB);
    EXPECT_NEAR(profile.dbfs[1], -20, 0.1);
    EXPECT_NEAR(profile.dbfs[2], -20, 0.5); // over 100 samples, not padded to 221
    // Times follow the nominal 0.02 s, not the rounded frame: two frames of 221 samples would end
    // at about 0.0401 s.
    EXPECT_DOUBLE_EQ(profile.time(2), 0.04);

    // A file shorter than one frame gives one level; a zero frame length, one sample per frame.
    const QString shortFile = writeAudio("short.wav", { 8000, 1, { Sound::tone(0.001, 500, -6) } });
    EXPECT_EQ(AudioAnalyzer::loudnessProfile(shortFile, 1.0).dbfs.size(), 1u);
    EXPECT_EQ(AudioAnalyzer::loudnessProfile(shortFile, 0).dbfs.size(), 8u);
    // At 8,000 Hz this length rounds to zero samples and is raised to one, so the 8-sample file
    // gives 8 levels.
    EXPECT_EQ(AudioAnalyzer::loudnessProfile(shortFile, 1e-9).dbfs.size(), 8u);
}

TEST(LoudnessProfile, FramesAcrossReadBlocksMatchFramesMeasuredWhole)
{
    // 25 s read in 10 s blocks, 266-sample frames: some frames straddle two blocks.
    const QString path = writeAudio("long.wav",
        { 8000, 2, { Sound::noise(9.99, -30), Sound::tone(6, 700, -12, 1), Sound::silence(3), Sound::noise(6.01, -45) } });
    const LoudnessProfile profile = AudioAnalyzer::loudnessProfile(path, 0.0333);

    AudioDecoder decoder(path);
    AudioBlock all;
    ASSERT_EQ(decoder.read(all, decoder.length()), 200000);
    const qint64 n = 266;
    // Rounded up, this is 752 frames, the last holding 234 samples. The first 10 s block ends at
    // sample 80,000, inside frame 300, which runs from 79,800 to 80,066.
    ASSERT_EQ(profile.dbfs.size(), static_cast<size_t>((200000 + n - 1) / n));
    for (size_t frame = 0; frame < profile.dbfs.size(); ++frame) {
        const qint64 from = static_cast<qint64>(frame) * n;
        const qint64 to = std::min<qint64>(from + n, 200000);
        double power = 0;
        for (const auto& channel : all.channels) {
            for (qint64 i = from; i < to; ++i)
                power += static_cast<double>(channel[i]) * channel[i] / 2.0;
        }
        ASSERT_NEAR(profile.dbfs[frame], AudioAnalyzer::level(power / static_cast<double>(to - from)), 1e-3)
            << "frame " << frame;
    }
}

TEST(LoudnessProfile, ChannelsAreMergedByPower)
{
    const QString both = writeAudio("both.wav", { 44100, 2, { Sound::tone(1, 500, -20) } });
    const QString oneSide = writeAudio("one.wav", { 44100, 2, { Sound::tone(1, 500, -20, 0) } });
    const float full = AudioAnalyzer::loudnessProfile(both, 0.02).speechLevel();
    const float half = AudioAnalyzer::loudnessProfile(oneSide, 0.02).speechLevel();
    // One silent channel of two halves the power, and 10·log10(2) is 3.01 dB. Averaging the
    // amplitudes instead would give about 6 dB.
    EXPECT_NEAR(full - half, 3.01, 0.01);
    EXPECT_NEAR(full, -20, 0.05);
}

TEST(LoudnessProfile, PercentileRoundsItsIndexHalvesUp)
{
    const LoudnessProfile profile { 0.02, 44100, { -10, -60, -30, -50, -20, -40 } };
    // Sorted, the levels run from -60 to -10 and the index is the fraction times 5. Rounding
    // halves to even would pick index 2 here and give -40. Fractions outside 0 to 1 are clamped,
    // NaN gives the lowest level and an empty profile the floor.
    EXPECT_EQ(profile.percentile(0.5), -30);  // index 2.5 → 3
    EXPECT_EQ(profile.percentile(0.1), -50);  // index 0.5 → 1
    EXPECT_EQ(profile.noiseFloor(), -50);
    EXPECT_EQ(profile.speechLevel(), -10);    // index 4.5 → 5
    EXPECT_EQ(profile.percentile(-1), -60);
    EXPECT_EQ(profile.percentile(2), -10);
    EXPECT_EQ(profile.percentile(std::nan("")), -60);
    EXPECT_EQ(LoudnessProfile {}.percentile(0.5), LoudnessProfile::floorDB);
}

TEST(LoudnessProfile, ErrorsNameTheFile)
{
    const QString empty = writeAudio("empty.wav", { 44100, 1, {} });
    try {
        AudioAnalyzer::loudnessProfile(empty, 0.02);
        FAIL() << "measured an empty file";
    } catch (const AudioAnalyzerError& error) {
        EXPECT_EQ(error.kind(), AudioAnalyzerError::Kind::empty);
        EXPECT_EQ(error.userText(), "empty.wav contains no audio");
    }
    const QString tone = writeAudio("tone.wav", { 8000, 1, { Sound::tone(1, 500, -6) } });
    try {
        AudioAnalyzer::loudnessProfile(tone, std::numeric_limits<double>::infinity());
        FAIL() << "measured frames of endless length";
    } catch (const AudioAnalyzerError& error) {
        EXPECT_EQ(error.kind(), AudioAnalyzerError::Kind::unreadable);
        EXPECT_EQ(error.userText(), "Could not read audio from tone.wav");
    }
    EXPECT_THROW(AudioAnalyzer::loudnessProfile(writeFileWithoutAudio("notes.srt"), 0.02), AudioFileError);
}

TEST(LoudnessProfile, MeasuresAnHourWithoutHoldingIt)
{
    // An hour at 8 kHz decodes to 115 MB of float samples; the profile is 180,000 levels.
    AudioFixture fixture { 8000, 1, {}, 16 };
    for (int i = 0; i < 6; ++i) {
        fixture.sounds.push_back(Sound::tone(300, 300, -20));
        fixture.sounds.push_back(Sound::silence(300));
    }
    const QString path = writeAudio("hour.wav", fixture);

    // Made only now, so that the memory used to write the fixture is not counted as growth.
    const HeapPeak heap;
    const LoudnessProfile profile = AudioAnalyzer::loudnessProfile(path, 0.02);
    const qint64 grown = heap.grownKiB();

    ASSERT_EQ(profile.dbfs.size(), 180000u);
    EXPECT_NEAR(profile.dbfs[0], -20, 0.1);
    EXPECT_EQ(profile.dbfs[15000], LoudnessProfile::floorDB);
    // The last silence fills frames 165,000 to 179,999, so this is the final frame of the last
    // tone, just as 15,000 is the first frame of the first silence.
    EXPECT_NEAR(profile.dbfs[179999 - 15000], -20, 0.1);
    EXPECT_LT(grown, 40 * 1024) << "KiB";
}

} // namespace
