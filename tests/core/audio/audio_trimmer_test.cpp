/*
 * Trims synthetic recordings with AudioTrimmer and judges the result by decoding the written file
 * again. The first test takes the full path: AudioAnalyzer measures loudness in short steps,
 * GapDetector turns the quiet stretches into gaps, TrimPlan works out what is kept, and the
 * trimmer writes that to a new file. Other tests build the plan by hand to look at the order of
 * the stretches, stopping, failures, and recordings kept whole, which are copied packet by packet
 * when possible and encoded again otherwise.
 */
#include "audio/aac_writer.h"
#include "audio/audio_decoder.h"
#include "audio/audio_trimmer.h"
#include "audio/gap_detector.h"
#include "audio/loudness_profile.h"
#include "audio_fixture.h"
#include "synthetic_input.h"
#include "test_support.h"

#include "../notes/notes_test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>

using namespace kestrove;
using namespace kestrove::test;

namespace {

// The longest run of frames below the threshold, in frames.
qint64 longestQuietRun(const LoudnessProfile& profile, float threshold)
{
    qint64 longest = 0, run = 0;
    for (float level : profile.dbfs) {
        // A level equal to the threshold counts as sound and starts the run again.
        run = level < threshold ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

TEST(AudioTrimmer, CutsTheGapsOfAVisitAndLeavesNoDeadAir)
{
    // Ten minutes: talk, 200 s of room hush, talk, 200 s of hush, talk.
    const QString source = writeAudio("visit.m4a",
        { 16000, 1,
            { Sound::noise(60, -25), Sound::noise(200, -70), Sound::noise(60, -25), Sound::noise(200, -70),
                Sound::noise(80, -25) } });
    const LoudnessProfile profile = AudioAnalyzer::loudnessProfile(source, 0.02);
    GapDetectorSettings settings = GapDetectorSettings::defaults();
    // With a minimum of 120 s the two hushes of 200 s both count as gaps.
    settings.minimumGapDuration = 120;
    const std::vector<Gap> gaps = GapDetector::gaps(profile, settings);
    ASSERT_EQ(gaps.size(), 2u);
    // The time of the step after the last one is the length of the whole recording.
    const TrimPlan plan(profile.time(static_cast<qint64>(profile.dbfs.size())), gaps);
    EXPECT_NEAR(plan.trimmedDuration(), 204, 0.1); // 200 s of talk and 1 s kept at each cut edge

    const QString target = inRoot("visit-trimmed.m4a");
    await(AudioTrimmer { 16000, 64000 }.write(plan, source, target));

    AudioDecoder decoded(target);
    EXPECT_EQ(decoded.channelCount(), 1);
    // One AAC packet of 1024 samples is the margin allowed.
    EXPECT_NEAR(static_cast<double>(decoded.length()), plan.trimmedDuration() * 16000, 1024);
    const LoudnessProfile trimmed = AudioAnalyzer::loudnessProfile(target, 0.02);
    // Taken from the source and not from the trimmed file, so that both are measured against the
    // same line between talk and hush.
    const float threshold = GapDetector::calibratedThreshold(profile);
    // What is left of each cut is the 1 s kept on either side: no quiet longer than the hangover.
    EXPECT_LE(longestQuietRun(trimmed, threshold), 100 + 2);
    // At each join 1 s of hush from either side meets, which makes 2 s or 100 steps of 0.02 s. The
    // lower bound shows that this was kept and not cut away with the gap.
    EXPECT_GE(longestQuietRun(trimmed, threshold), 90);
}

TEST(AudioTrimmer, LaysTheKeptStretchesBackToBackInOrder)
{
    const QString source = writeAudio("steps.wav",
        { 8000, 1, { Sound::tone(2, 400, -10), Sound::silence(2), Sound::tone(2, 400, -30) } });
    const QString target = inRoot("steps-trimmed.m4a");
    // The gap is given by hand and cut exactly as it stands, with no second kept at its edges: 6 s
    // less 2 s leave 4 s, or 8 steps of 0.5 s.
    await(AudioTrimmer { 8000, 64000 }.write(TrimPlan(6, { { 2, 4 } }), source, target));
    const LoudnessProfile trimmed = AudioAnalyzer::loudnessProfile(target, 0.5);
    ASSERT_EQ(trimmed.dbfs.size(), 8u);
    // Steps 1 and 2 lie inside the loud tone, 5 and 6 inside the quiet one. The steps at the ends
    // and at the join are left out, where the encoder may blur the level.
    EXPECT_NEAR(trimmed.dbfs[1], -10, 0.5);
    EXPECT_NEAR(trimmed.dbfs[2], -10, 0.5);
    EXPECT_NEAR(trimmed.dbfs[5], -30, 0.5);
    EXPECT_NEAR(trimmed.dbfs[6], -30, 0.5);
}

TEST(AudioTrimmer, WithoutGapsReencodesTheWholeRecordingAsMonoAtItsRate)
{
    // Two channels at 48 kHz become one at 44.1 kHz; a plan running 0.02 s past the end is fine.
    const QString source = writeAudio("stereo.wav", { 48000, 2, { Sound::tone(2, 440, -12, 1) } });
    const QString target = inRoot("stereo-trimmed.m4a");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older attempt");
    }
    const AudioTrimmer trimmer;
    EXPECT_EQ(trimmer.sampleRate, 44100);
    EXPECT_EQ(trimmer.bitRate, 64000);
    await(trimmer.write(TrimPlan(2.02, {}), source, target));
    AudioDecoder decoded(target);
    EXPECT_EQ(decoded.sampleRate(), 44100);
    EXPECT_EQ(decoded.channelCount(), 1);
    // 2 s at 44100. The extra 0.02 s of the plan adds no silence: the output ends where the source
    // does.
    EXPECT_EQ(decoded.length(), 88200);
}

TEST(AudioTrimmer, AStoppedTrimLeavesAnOlderFileAsItWas)
{
    const QString source = writeAudio("visit.wav", { 48000, 1, { Sound::tone(2, 440, -12) } });
    const QString target = inRoot("visit-trimmed.m4a");
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older attempt");
    }
    std::stop_source stop;
    // Asked for before the trim starts, so the outcome does not depend on timing.
    stop.request_stop();
    // The stop reaches the caller as an exception through await, not as a quiet return that could
    // pass for a finished file.
    EXPECT_THROW(await(AudioTrimmer {}.write(TrimPlan(2.02, {}), source, target, stop.get_token())), Stopped);
    EXPECT_EQ(readFile(target), "an older attempt");
}

// A recording kept whole that is already mono AAC at the trimmer's rate and bit rate.
struct WholeKeep {
    // Becomes part of the test's name, so GoogleTest wants letters, digits and underscores only,
    // and a different one in each row.
    const char* name;
    int bitRate;      // of the recording
    bool fragmented;  // as the recorder writes a stint
    bool damaged;     // one byte of a packet flipped
    bool copied;      // whether the trimmed file holds the recording's own packets
};

class KeptWhole : public ::testing::TestWithParam<WholeKeep> { };

TEST_P(KeptWhole, IsCopiedWhenEncodedAsTheTrimmerWouldAndEveryPacketDecodes)
{
    const WholeKeep keep = GetParam();
    const QString source = inRoot(QStringLiteral("stint.m4a"));
    {
        // finish() completes the file, and the scope closes the writer before the bytes are read
        // or changed below.
        AacWriter writer(source, { 44100, 1, keep.bitRate, keep.fragmented });
        const std::vector<float> samples = sineBuffer(3 * 44100, 44100, 0.25);
        writer.writeMono(samples.data(), static_cast<qint64>(samples.size()));
        writer.finish();
    }
    if (keep.damaged) {
        QByteArray bytes = readFile(source);
        // "mdat" is the type of the MP4 box that holds the packets. Its four size bytes come
        // before it, so a position of 0 is not possible in a sound file.
        const qsizetype audio = bytes.indexOf("mdat");
        ASSERT_GT(audio, 0);
        // Skips the four letters of the type and goes 2000 bytes into the audio, then turns over
        // all eight bits of that byte. The headers stay whole, so the file still opens and only a
        // packet suffers.
        bytes[audio + 4 + 2000] = static_cast<char>(bytes[audio + 4 + 2000] ^ '\xff');
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    std::vector<float> recorded;
    {
        // The scope ends the capture, so the lines counted here belong to this decode alone. The
        // damaged file must log exactly one skip, which proves that the changed byte hit a packet.
        CapturedLog log;
        recorded = decodeMono(source, 44100);
        EXPECT_EQ(log.lines().filter(QStringLiteral("skipped undecodable audio")).size(), keep.damaged ? 1 : 0);
    }
    // The length is the number of 0.02 s steps and there are no gaps, so the plan keeps
    // everything, though its end need not fall on the last sample.
    const TrimPlan plan(AudioAnalyzer::loudnessProfile(source, 0.02).dbfs.size() * 0.02, {});
    const QString target = inRoot(QStringLiteral("stint-trimmed.m4a"));

    await(AudioTrimmer {}.write(plan, source, target));

    CapturedLog log;
    const std::vector<float> trimmed = decodeMono(target, 44100);
    // A copy decodes to the very same samples; a fresh encode to others, with nothing to skip.
    EXPECT_EQ(trimmed == recorded, keep.copied);
    EXPECT_EQ(log.lines().filter(QStringLiteral("skipped undecodable audio")).size(), 0);
    EXPECT_NEAR(static_cast<double>(trimmed.size()), static_cast<double>(recorded.size()), 1024);
    AudioDecoder decoded(target);
    EXPECT_EQ(decoded.sampleRate(), 44100);
    EXPECT_EQ(decoded.channelCount(), 1);
}

// The first two rows show that fragments alone do not prevent a copy. The other two each change
// one thing from "stint", the bit rate or a damaged packet, and either is enough for a new encode.
INSTANTIATE_TEST_SUITE_P(Recordings, KeptWhole,
    ::testing::Values(WholeKeep { "joined", 64000, false, false, true }, WholeKeep { "stint", 64000, true, false, true },
        WholeKeep { "otherBitRate", 128000, true, false, false }, WholeKeep { "damaged", 64000, true, true, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AudioTrimmer, FailuresNameTheFile)
{
    const QString source = writeAudio("tone.wav", { 8000, 1, { Sound::tone(1, 400, -10) } });
    // Catches AudioTrimmerError only. Another exception passes through and fails the test, so the
    // kind of error is checked along with its text.
    const auto failure = [](const QString& from, const QString& to) -> QString {
        try {
            await(AudioTrimmer {}.write(TrimPlan(1, {}), from, to));
        } catch (const AudioTrimmerError& error) {
            return error.userText();
        }
        return "no error";
    };
    EXPECT_EQ(failure(writeFileWithoutAudio("notes.srt"), inRoot("out.m4a")), "No audio track in notes.srt");
    EXPECT_EQ(failure(source, source + "/under-a-file.m4a"), "Could not write to under-a-file.m4a");
    EXPECT_EQ(AudioTrimmerError::encodingFailed("bad frame").userText(), "Encoding failed: bad frame");
    // A source that cannot be opened comes through as the decoder's AudioFileError, not as an
    // AudioTrimmerError.
    EXPECT_THROW(await(AudioTrimmer {}.write(TrimPlan(1, {}), inRoot("missing.m4a"), inRoot("out.m4a"))),
        AudioFileError);
    // Two of the failed trims above had this target, and neither may leave a file behind.
    EXPECT_FALSE(QFile::exists(inRoot("out.m4a")));
}

} // namespace
