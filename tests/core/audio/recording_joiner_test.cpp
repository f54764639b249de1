/*
 * Joins short tones of known length and level, then decodes the result to see what ended up where.
 * Different levels tell the stints apart, and the frame count shows whether anything was lost or
 * added at the seams. A join of several recordings gives back the target's path, while a single
 * recording is given back as it is and nothing is written. Recordings without readable audio are
 * left out, and the join fails only when no audio remains.
 */
#include "audio/audio_decoder.h"
#include "audio/audio_trimmer.h"
#include "audio/loudness_profile.h"
#include "audio/recording_joiner.h"
#include "audio_fixture.h"
#include "test_support.h"

#include "../notes/notes_test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace kestrove;
using namespace kestrove::test;

namespace {

TEST(RecordingJoiner, LaysStintsBackToBackAndSkipsOnesWithoutAudio)
{
    const QString first = writeAudio("stint-1.m4a", { 16000, 1, { Sound::tone(10, 300, -10) } });
    const QString none = writeFileWithoutAudio("stint-2.srt");
    const QString second = writeAudio("stint-3.m4a", { 16000, 1, { Sound::tone(20, 300, -30) } });
    const QString target = inRoot("visit-A1.m4a");
    {
        // Something already lies at the target, so the join has to replace it.
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an earlier join");
    }

    EXPECT_EQ(await(RecordingJoiner::join({ first, none, second }, target)), target);

    AudioDecoder joined(target);
    EXPECT_EQ(joined.sampleRate(), 16000);
    EXPECT_EQ(joined.channelCount(), 1);
    // 10 s and 20 s at 16,000 frames a second make 480,000 frames, give or take one AAC frame of
    // 1,024.
    EXPECT_NEAR(static_cast<double>(joined.length()), 30 * 16000, 1024);
    // First stint first, and no silence where they meet.
    const LoudnessProfile profile = AudioAnalyzer::loudnessProfile(target, 0.1);
    // 30 s in windows of 0.1 s gives 300 values. This is an ASSERT because the fixed indices below
    // would otherwise read past the end.
    ASSERT_EQ(profile.dbfs.size(), 300u);
    EXPECT_NEAR(profile.dbfs[5], -10, 0.5);
    // The stints meet at 10 s, between windows 99 and 100. Windows 98 and 101 stand one further
    // out on each side, so a slight blur at the seam does not disturb them.
    EXPECT_NEAR(profile.dbfs[98], -10, 0.5);
    EXPECT_NEAR(profile.dbfs[101], -30, 0.5);
    EXPECT_NEAR(profile.dbfs[294], -30, 0.5);
    // A silent gap would fall far below the quieter tone's -30 dBFS. The last window is left out
    // because it can run into padding.
    EXPECT_GT(*std::min_element(profile.dbfs.begin(), profile.dbfs.end() - 1), -32);
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_TRUE(QFile::exists(second));
}

TEST(RecordingJoiner, StintsOfOtherRatesAndChannelsJoinAtTheFirstOnesRate)
{
    const QString first = writeAudio("a.wav", { 8000, 1, { Sound::tone(1, 300, -10) } });
    const QString second = writeAudio("b.wav", { 48000, 2, { Sound::tone(2, 300, -10) } });
    const QString target = inRoot("visit-B2.m4a");
    await(RecordingJoiner::join({ first, second, first }, target));
    AudioDecoder joined(target);
    EXPECT_EQ(joined.sampleRate(), 8000);
    // 1 + 2 + 1 seconds at the first recording's 8,000 Hz make 32,000 frames, even though the
    // middle one has 48,000 Hz and two channels.
    EXPECT_EQ(joined.length(), 4 * 8000);
}

TEST(RecordingJoiner, OneRecordingIsItselfAndNoneIsAnError)
{
    const QString only = writeAudio("only.m4a", { 16000, 1, { Sound::tone(1, 300, -10) } });
    const QString target = inRoot("visit-C3.m4a");
    EXPECT_EQ(await(RecordingJoiner::join({ only }, target)), only);
    EXPECT_FALSE(QFile::exists(target));

    // Returns the error's text, or "no error" when the join succeeds, so that an unexpected
    // success shows up as a mismatch.
    const auto failure = [&](const QStringList& recordings) -> QString {
        try {
            await(RecordingJoiner::join(recordings, target));
        } catch (const AudioTrimmerError& error) {
            return error.userText();
        }
        return "no error";
    };
    // The message names the target, since there is no single recording to blame.
    EXPECT_EQ(failure({}), "No audio track in visit-C3.m4a");
    EXPECT_EQ(failure({ writeFileWithoutAudio("x.srt"), writeFileWithoutAudio("y.srt") }), "No audio track in visit-C3.m4a");
    EXPECT_FALSE(QFile::exists(target));
    // The same file twice gives its audio twice.
    EXPECT_EQ(await(RecordingJoiner::join({ only, only }, target)), target);
    EXPECT_EQ(AudioDecoder(target).length(), 2 * 16000);
}

TEST(RecordingJoiner, AStintWithoutReadableAudioIsLeftOutAndSaidInTheLog)
{
    const QString first = writeAudio("session-1.m4a", { 16000, 1, { Sound::tone(2, 300, -10) } });
    // A stint killed in its first half second is an empty file.
    const QString killed = inRoot("session-2.m4a");
    {
        QFile empty(killed);
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    const QString second = writeAudio("session-3.m4a", { 16000, 1, { Sound::tone(3, 300, -30) } });
    const QString target = inRoot("visit-D4.m4a");

    QStringList lines;
    {
        CapturedLog log;
        EXPECT_EQ(await(RecordingJoiner::join({ first, killed, inRoot("session-gone.m4a"), second }, target)), target);
        lines = log.lines();
    }
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    // Only the start is compared. The part in brackets carries the reason the file could not be
    // read.
    EXPECT_TRUE(lines[0].startsWith("join: left out session-2.m4a, no readable audio (Could not open session-2.m4a"))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("join: left out session-gone.m4a, no readable audio")) << lines[1].toStdString();
    EXPECT_NEAR(static_cast<double>(AudioDecoder(target).length()), 5 * 16000, 1024);
    const LoudnessProfile profile = AudioAnalyzer::loudnessProfile(target, 0.1);
    // Window 10 lies 1 s into the first tone, and window 30 lies 1 s past the seam at 2 s.
    EXPECT_NEAR(profile.dbfs[10], -10, 0.5);
    EXPECT_NEAR(profile.dbfs[30], -30, 0.5);

    // Only when none of them reads is there nothing to join.
    QFile::remove(target);
    try {
        await(RecordingJoiner::join({ killed, inRoot("session-gone.m4a") }, target));
        FAIL() << "a visit without readable audio was joined";
    } catch (const AudioTrimmerError& error) {
        EXPECT_EQ(error.userText(), "No audio track in visit-D4.m4a");
    }
    // The earlier join's file was removed above, so a file here could only come from the failed
    // join.
    EXPECT_FALSE(QFile::exists(target));
}

} // namespace
