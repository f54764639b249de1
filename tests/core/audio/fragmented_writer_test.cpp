/*
 * Writes sine tones through AacWriter as fragmented files, then decodes them and compares the
 * number of frames with what went in. Counts are held to a margin, since AAC is coded in whole
 * frames of 1,024 samples. The files are looked at while still being written, once finished, after
 * being cut short, and as input to RecordingJoiner and AudioTrimmer. A path that is already taken
 * has to make the writer throw.
 */
#include "audio/aac_writer.h"
#include "audio/audio_decoder.h"
#include "audio/audio_trimmer.h"
#include "audio/recording_joiner.h"
#include "audio/trim_plan.h"
#include "synthetic_input.h"
#include "test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kestrove;
using namespace kestrove::test;

namespace {

// Writes `seconds` of tone as a fragmented file, in capture-sized buffers, and finishes it.
QString writeFragmented(const QString& name, int rate, double seconds)
{
    const QString path = inRoot(name);
    AacWriter writer(path, { rate, 1, 64000, true });
    const std::vector<float> samples = sineBuffer(std::llround(rate * seconds), rate, 0.25);
    // The last buffer is cut to what remains: 3.5 s at 44,100 Hz is 154,350 samples, so 37 full
    // buffers are followed by one of 2,798.
    for (size_t done = 0; done < samples.size(); done += 4096)
        writer.writeMono(samples.data() + done, static_cast<qint64>(std::min<size_t>(4096, samples.size() - done)));
    writer.finish();
    return path;
}

TEST(FragmentedAacWriter, AFinishedFileHoldsTheFramesWrittenWithoutThePriming)
{
    for (const int rate : { 48000, 44100 }) {
        const QString path = writeFragmented(QStringLiteral("stint-%1.m4a").arg(rate), rate, 3.5);
        AudioDecoder decoder(path);
        EXPECT_EQ(decoder.sampleRate(), rate);
        EXPECT_EQ(decoder.channelCount(), 1);
        AudioBlock block;
        std::vector<float> all;
        while (decoder.read(block, 4096) > 0)
            all.insert(all.end(), block.channels[0].begin(), block.channels[0].begin() + block.frames);
        // The file may end with the padding of the encoder's last frame, but no more.
        const auto written = static_cast<size_t>(std::llround(rate * 3.5));
        EXPECT_GE(all.size(), written) << rate;
        EXPECT_LT(all.size(), written + 1024) << rate;
        // The encoder's priming is gone: the tone is at full level from the first hundredth.
        double sum = 0;
        // Mean power from 0.01 s to 0.1 s is set against that of a sine of amplitude 0.25, which
        // is 20·log10(0.25/√2), about -15.05 dB. Silence left at the start would pull the measured
        // level down.
        for (size_t i = static_cast<size_t>(rate / 100); i < static_cast<size_t>(rate / 10); ++i)
            sum += static_cast<double>(all[i]) * all[i];
        EXPECT_NEAR(10 * std::log10(sum / (rate / 10 - rate / 100)), 20 * std::log10(0.25 / std::sqrt(2.0)), 0.5) << rate;
    }
}

TEST(FragmentedAacWriter, TheFileIsOnDiskFromTheStartAndGrowsByTheSecond)
{
    const QString path = inRoot("growing.m4a");
    AacWriter writer(path, { 48000, 1, 64000, true });
    EXPECT_TRUE(QFile::exists(path));
    const std::vector<float> second = sineBuffer(48000, 48000, 0.25);
    for (int i = 0; i < 4; ++i)
        writer.writeMono(second.data(), static_cast<qint64>(second.size()));
    // Unfinished, the file already holds all but the last fragment or so.
    const QString copy = inRoot("copy.m4a");
    // The copy is made while the writer is still open, so what it decodes to owes nothing to
    // finish().
    ASSERT_TRUE(QFile::copy(path, copy));
    EXPECT_GE(decodedFrames(copy), 2 * 48000);
    writer.finish();
    EXPECT_NEAR(static_cast<double>(decodedFrames(path)), 4 * 48000, 1024);
}

TEST(FragmentedAacWriter, AFileCutAnywhereStillDecodesUpToWhereItWasCut)
{
    const QString path = writeFragmented("whole.m4a", 48000, 6.0);
    const QByteArray bytes = readFile(path);
    ASSERT_GT(bytes.size(), 20000);
    // Cuts inside the index at the end, inside the last fragment and further in; the file is
    // almost all sound, so the share of bytes kept is about the share of time kept.
    for (const double keep : { 0.999, 0.95, 0.8, 0.5 }) {
        const qsizetype size = static_cast<qsizetype>(static_cast<double>(bytes.size()) * keep);
        const QString cut = inRoot(QStringLiteral("cut-%1.m4a").arg(size));
        QFile file(cut);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.left(size));
        file.close();
        const double seconds = static_cast<double>(decodedFrames(cut)) / 48000;
        // Half the file has to give between 2.5 and 3.05 s of sound: up to half a second may be
        // lost at the cut, but hardly anything beyond the share kept may appear.
        EXPECT_GE(seconds, 6.0 * keep - 0.5) << "kept " << keep;
        EXPECT_LE(seconds, 6.0 * keep + 0.05) << "kept " << keep;
    }
}

TEST(FragmentedAacWriter, NeverReplacesAnExistingFile)
{
    const QString path = inRoot("taken.m4a");
    {
        // The scope closes the file, which puts the buffered text on disk before the writer tries
        // the path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("an earlier stint");
    }
    try {
        AacWriter writer(path, { 48000, 1, 64000, true });
        FAIL() << "an existing file was opened for writing";
    } catch (const AudioFileError& error) {
        EXPECT_EQ(error.kind(), AudioFileError::Kind::cannotWrite);
        EXPECT_TRUE(error.userText().startsWith("Could not write to taken.m4a")) << error.userText().toStdString();
    }
    // A constructor that emptied the file before throwing would pass the checks above and fail
    // here.
    EXPECT_EQ(readFile(path), QByteArray("an earlier stint"));
}

TEST(FragmentedAacWriter, StintsAreJoinedAndTrimmedLikeAnyRecording)
{
    const QString first = writeFragmented("session-1.m4a", 48000, 2.0);
    const QString second = writeFragmented("session-2.m4a", 48000, 3.0);
    const QString visit = inRoot("visit.m4a");
    await(RecordingJoiner::join({ first, second }, visit));
    EXPECT_NEAR(static_cast<double>(decodedFrames(visit)), 5 * 48000, 2048);

    const QString trimmed = inRoot("visit-trimmed.m4a");
    await(AudioTrimmer {}.write(TrimPlan(2.0, { Gap { 0.5, 1.5 } }), first, trimmed));
    // Cutting 0.5 to 1.5 s out of 2 s leaves one second. It is counted at 44,100 Hz although the
    // stint was written at 48,000; 48,000 frames would miss the margin.
    EXPECT_NEAR(static_cast<double>(decodedFrames(trimmed)), 1.0 * 44100, 1024);
}

} // namespace
