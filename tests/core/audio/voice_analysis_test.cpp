/*
 * Checks the measurements taken from recorded sound: pitch, voiceprints, who is speaking and when
 * the conversation ended. Pitch and voiceprint tests write small generated files and read them
 * back, so decoding and framing are covered too. The speaker and ending tests mostly build
 * loudness profiles by hand, because those steps work from levels per frame. In such profiles the
 * frame length links an index to a time, so levels and segments must be laid out on the same
 * clock.
 */
#include "audio/voice_analysis.h"
#include "audio_fixture.h"
#include "support/stored_json.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <limits>

using namespace kestrove;
using namespace kestrove::test;

namespace {

TEST(VoicePitch, FindsTheFundamentalOfTonesAndVoices)
{
    const QString tone = writeAudio("tone.wav", { 16000, 1, { Sound::tone(1, 200, -20), Sound::silence(0.5) } });
    const PitchProfile pitches = VoicePitch::profile(tone, 0.032);
    ASSERT_EQ(pitches.hertz.size(), 46u); // 24,000 samples in frames of 512; the rest dropped
    EXPECT_DOUBLE_EQ(pitches.duration(), 46 * 0.032);
    // Frame 31 covers samples 15,872 to 16,384 and the tone stops at 16,000, so that mixed frame
    // is left unchecked.
    for (size_t i = 0; i < 31; ++i)
        EXPECT_NEAR(pitches.hertz[i], 200, 2) << "frame " << i;
    for (size_t i = 32; i < 46; ++i)
        EXPECT_EQ(pitches.hertz[i], 0) << "frame " << i;

    // A voice rich in harmonics reads at its fundamental, not at an octave.
    const QString voice = writeAudio("voice.wav", { 16000, 1, { Sound::voice(1, 120, -20, 0.8) } });
    const auto median = VoicePitch::profile(voice, 0.05).median(0, 1);
    ASSERT_TRUE(median);
    EXPECT_NEAR(*median, 120, 2);

    // Sixty-four equal samples, 4 ms of sound, hold no period to find; the answer is 0, the same
    // value that marks a silent frame.
    const std::vector<float> short64(64, 0.5f);
    EXPECT_EQ(VoicePitch::fundamental(short64.data(), 64, 16000), 0);
}

TEST(PitchProfile, MedianOfTheVoicedFrames)
{
    // Zeros are unvoiced and are left out. The voiced values in order are 110, 120, 125 and 130,
    // and of the two in the middle the upper one is taken. Ranges beyond the frames are cut to
    // fit, and two voiced frames are too few for a median.
    const PitchProfile pitches { { 0, 110, 0, 120, 130, 125 }, 0.5 };
    EXPECT_EQ(pitches.median(0, 3), 125.0f);
    EXPECT_EQ(pitches.median(-5, 100), 125.0f);
    EXPECT_EQ(pitches.median(0, 2), std::nullopt); // 110 and 120 only
    EXPECT_EQ(pitches.median(2, 2), std::nullopt);
}

TEST(Voiceprint, CountsVoicedWindowsAtTheHop)
{
    // 15,616 samples at 16 kHz: 60 windows of 512 every 256.
    const QString path = writeAudio("take.wav", { 16000, 1, { Sound::tone(0.976, 300, -20) } });
    EXPECT_EQ(VoiceprintReader::coefficientFrames(path, 0, std::numeric_limits<double>::infinity()).size(), 60u);
    // Voiced time is counted in hops: 60 * 256 / 16,000 = 0.96 seconds, not the file's 0.976. A
    // demand for 1.0 is therefore refused and one for 0.9 is met.
    EXPECT_EQ(VoiceprintReader::print(path, 0, 10, 1.0), std::nullopt);
    const auto print = VoiceprintReader::print(path, 0, 10, 0.9);
    ASSERT_TRUE(print);
    EXPECT_DOUBLE_EQ(print->seconds, 0.96);
    EXPECT_EQ(print->mean.size(), 12u);
    EXPECT_EQ(print->distance(*print), 0.0f);
    EXPECT_EQ(Voiceprint::fromJson(print->toJson()), *print);
    // Prints of different lengths, here 12 values against 2, cannot be compared and count as
    // farthest apart.
    EXPECT_EQ(print->distance({ { 1, 2 }, { 1, 1 }, 1 }), std::numeric_limits<float>::max());
    // A range past the end of the file gives no samples and no error.
    EXPECT_EQ(VoiceprintReader::mono(path, 2, 3).samples.size(), 0u);
    EXPECT_EQ(VoiceprintReader::mono(path, 0.5, 0.75).samples.size(), 4000u);
}

TEST(Voiceprint, TwoVoicesAreFartherApartThanTwoTakesOfOne)
{
    const auto take = [](const QString& name, double hertz, double tilt, unsigned seed) {
        AudioFixture fixture { 16000, 1, { Sound::voice(3, hertz, -20, tilt) } };
        fixture.seed = seed;
        return *VoiceprintReader::print(writeAudio(name, fixture), 0, 3, 1);
    };
    const Voiceprint first = take("a1.wav", 120, 1.0, 1);
    const Voiceprint second = take("a2.wav", 120, 1.0, 2);
    const Voiceprint other = take("b.wav", 210, 2.0, 3);
    // The first two takes differ in seed alone. The factor of two asks for a clear margin, not
    // just the right order.
    EXPECT_LT(first.distance(second) * 2, first.distance(other));
}

TEST(VoiceprintReader, MelBandsAndCosineTransform)
{
    const auto bank = VoiceprintReader::melFilterBank(512, 16000);
    ASSERT_EQ(bank.size(), 26u);
    for (const auto& band : bank) {
        for (const auto& [bin, weight] : band) {
            EXPECT_LT(bin, 256);
            EXPECT_GE(weight, 0.0f);
            EXPECT_LE(weight, 1.0f);
        }
    }
    // 80 / 31.25 = 2.56, rounded down to bin 2.
    EXPECT_EQ(bank.front().front().first, 2); // 80 Hz at 31.25 Hz a bin
    // A constant has no energy in coefficients 1 and up.
    for (float c : VoiceprintReader::cosineTransform(std::vector<float>(26, 3.0f)))
        EXPECT_NEAR(c, 0, 1e-4);
}

// Segments one second apart, one second long, at these levels (0.1 s frames).
struct Visit {
    Transcript transcript;
    LoudnessProfile profile;
};

Visit visitOf(const std::vector<float>& levels, const QString& text = "words")
{
    Visit visit { {}, { 0.1, 16000, {} } };
    for (size_t i = 0; i < levels.size(); ++i) {
        visit.transcript.segments.push_back({ static_cast<double>(i), i + 1.0, text });
        // Ten frames of 0.1 s fill one second, which keeps level i under segment i.
        visit.profile.dbfs.insert(visit.profile.dbfs.end(), 10, levels[i]);
    }
    return visit;
}

TEST(WhoIsSpeaking, TheQuieterSideIsTheCustomer)
{
    using Side = WhoIsSpeaking::Side;
    // Eight segments are loud and four are 15 dB quieter, so the split is clear and neither side
    // has nearly everything.
    Visit visit = visitOf({ -20, -35, -20, -35, -20, -20, -35, -20, -20, -35, -20, -20 });
    visit.transcript.segments[1].text = " >> How much is it? ";
    visit.transcript.segments[2].text = "  ";
    const auto sides = WhoIsSpeaking::sides(visit.transcript, visit.profile, 12);
    ASSERT_TRUE(sides);
    EXPECT_EQ((*sides)[0], Side::rep);
    EXPECT_EQ((*sides)[1], Side::customer);

    const auto labelled = WhoIsSpeaking::labelled(visit.transcript, visit.profile);
    EXPECT_TRUE(labelled.laballed);
    EXPECT_EQ(labelled.transcript.segments[0].text, "REP: words");
    // The label replaces the leading ">>" and the text is trimmed, whereas the blank segment below
    // is passed through without a label.
    EXPECT_EQ(labelled.transcript.segments[1].text, "CUSTOMER: How much is it?");
    EXPECT_EQ(labelled.transcript.segments[2].text, "  ");

    // Five segments, or a split that gives the rep 95 %, tell nothing.
    const Visit few = visitOf({ -20, -35, -20, -35, -20 });
    EXPECT_EQ(WhoIsSpeaking::sides(few.transcript, few.profile, 12), std::nullopt);
    std::vector<float> mostlyRep(20, -20);
    // One quiet segment in twenty leaves the rep 19 / 20 = 95 %. Labelling then hands the
    // transcript back as it was.
    mostlyRep[4] = -40;
    const Visit lopsided = visitOf(mostlyRep);
    EXPECT_EQ(WhoIsSpeaking::sides(lopsided.transcript, lopsided.profile, 12), std::nullopt);
    const auto unchanged = WhoIsSpeaking::labelled(lopsided.transcript, lopsided.profile);
    EXPECT_FALSE(unchanged.laballed);
    EXPECT_EQ(unchanged.transcript, lopsided.transcript);

    EXPECT_EQ(WhoIsSpeaking::sideFromRawValue("rep"), Side::rep);
    EXPECT_EQ(WhoIsSpeaking::sideFromRawValue("customer"), Side::customer);
    EXPECT_EQ(WhoIsSpeaking::sideFromRawValue("Rep"), std::nullopt);
    EXPECT_EQ(WhoIsSpeaking::rawValue(Side::customer), "customer");
}

TEST(WalkedAway, TheConversationEndsAtTheLastLoudFrame)
{
    // Twenty minutes at 0.02 s: loud through the frame that starts at 10 minutes, then quiet.
    const auto endWithLastLoudAt = [](int frame) {
        LoudnessProfile profile { 0.02, 16000, std::vector<float>(60000, -60) };
        // The + 1 makes the given frame itself loud, since the end of the fill range is not
        // included.
        std::fill(profile.dbfs.begin(), profile.dbfs.begin() + frame + 1, -20);
        return WalkedAway::endOfConversation(profile, 10, WalkedAway::minimumAbandoned);
    };
    ASSERT_TRUE(endWithLastLoudAt(30000));
    // Frame 30,000 starts at 30,000 * 0.02 = 600 seconds, and the end is set 3 seconds after that.
    EXPECT_NEAR(*endWithLastLoudAt(30000), 603, 1e-9);
    EXPECT_EQ(endWithLastLoudAt(54000), std::nullopt); // 120 s before the end
    EXPECT_EQ(WalkedAway::endOfConversation({ 0.02, 16000, {} }, 10, 150), std::nullopt);

    // A file whose last four minutes are quiet.
    const QString path = writeAudio("left.wav", { 8000, 1, { Sound::noise(120, -25), Sound::noise(240, -75) } });
    const auto end = WalkedAway::endOfConversation(AudioAnalyzer::loudnessProfile(path, 0.02), 10, 150);
    ASSERT_TRUE(end);
    // The loud part lasts 120 seconds, plus the same 3; the tolerance allows for levels measured
    // from a real file.
    EXPECT_NEAR(*end, 123, 0.1);
}

} // namespace
