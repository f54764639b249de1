#include "audio/gap_detector.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace kestrove;
using namespace kestrove::test;

namespace {

constexpr float kLoud = -20;
constexpr float kQuiet = -60;

// A 0.02 s profile from runs of (frames, level).
LoudnessProfile profileOf(std::initializer_list<std::pair<int, float>> runs)
{
    LoudnessProfile profile { 0.02, 44100, {} };
    for (const auto& [frames, level] : runs)
        profile.dbfs.insert(profile.dbfs.end(), static_cast<size_t>(frames), level);
    return profile;
}

GapDetectorSettings fixedAt(float threshold)
{
    GapDetectorSettings settings = GapDetectorSettings::defaults();
    settings.thresholdDBFS = threshold;
    return settings;
}

std::vector<bool> flags(const std::string& pattern)
{
    std::vector<bool> quiet;
    for (char c : pattern)
        quiet.push_back(c == 'q');
    return quiet;
}

std::string pattern(const std::vector<bool>& quiet)
{
    std::string text;
    for (bool q : quiet)
        text += q ? 'q' : 'L';
    return text;
}

TEST(GapDetector, CalibratedThresholdSitsBetweenFloorAndSpeech)
{
    struct Case {
        float floor, speech, threshold;
    };
    for (const Case& c : { Case { -50, -20, -39.5f }, Case { -50, -39, -46 }, Case { -50, -40, -51 },
             Case { -50, -41, -51 } }) {
        // Eleven levels: the 10th percentile is index 1, the 90th index 9.
        LoudnessProfile profile { 0.02, 44100, { -90, c.floor, c.floor, c.floor, c.floor, c.floor, c.floor, c.floor, c.floor, c.speech, 0 } };
        ASSERT_EQ(profile.noiseFloor(), c.floor);
        ASSERT_EQ(profile.speechLevel(), c.speech);
        EXPECT_EQ(GapDetector::calibratedThreshold(profile), c.threshold) << c.floor << " " << c.speech;
    }
}

TEST(GapDetector, AGapIsTheQuietRunLessItsPaddingWhenLongEnough)
{
    const auto found = GapDetector::gaps(profileOf({ { 500, kLoud }, { 15100, kQuiet }, { 500, kLoud } }), fixedAt(-40));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_DOUBLE_EQ(found[0].start, 11.0);
    EXPECT_DOUBLE_EQ(found[0].end, 311.0);
    EXPECT_DOUBLE_EQ(found[0].duration(), 300.0);

    EXPECT_TRUE(GapDetector::gaps(profileOf({ { 500, kLoud }, { 15099, kQuiet }, { 500, kLoud } }), fixedAt(-40)).empty());
    EXPECT_TRUE(GapDetector::gaps(LoudnessProfile { 0.02, 44100, {} }, GapDetectorSettings::defaults()).empty());
    // A frame exactly at the threshold is loud.
    EXPECT_TRUE(GapDetector::gaps(profileOf({ { 500, kLoud }, { 20000, -40 }, { 500, kLoud } }), fixedAt(-40)).empty());
}

TEST(GapDetector, RunsAtEitherEndCountAndKeepTheirPadding)
{
    const auto found = GapDetector::gaps(
        profileOf({ { 16000, kQuiet }, { 1000, kLoud }, { 16000, kQuiet } }), fixedAt(-40));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], (Gap { 1.0, 319.0 }));
    EXPECT_DOUBLE_EQ(found[1].start, 1.0 + 0.02 * 17000);
    EXPECT_DOUBLE_EQ(found[1].end, 0.02 * 33000 - 1.0);
}

TEST(GapDetector, PausesJoinSpeechAndNoisesJoinQuietOnlyBetweenTheirNeighbours)
{
    struct Case {
        std::string before;
        qint64 limit;
        std::string joined;   // after joinSpeech
        std::string absorbed; // after absorbNoiseIslands on the original
    };
    for (const Case& c : {
             Case { "LqqL", 2, "LLLL", "LqqL" },
             Case { "LqqqL", 2, "LqqqL", "LqqqL" },
             Case { "qqLLqqLqq", 2, "qqLLLLLqq", "qqqqqqqqq" },
             Case { "qqLqq", 0, "qqLqq", "qqLqq" },
             Case { "LLqLL", 5, "LLLLL", "LLqLL" }, // loud runs at the ends stay loud
             Case { "qLLLq", 5, "qLLLq", "qqqqq" },
             Case { "Lq", 5, "Lq", "Lq" },         // quiet runs at the ends stay quiet
         }) {
        std::vector<bool> quiet = flags(c.before);
        GapDetector::joinSpeech(quiet, c.limit);
        EXPECT_EQ(pattern(quiet), c.joined) << c.before;
        quiet = flags(c.before);
        GapDetector::absorbNoiseIslands(quiet, c.limit);
        EXPECT_EQ(pattern(quiet), c.absorbed) << c.before;
    }
}

TEST(GapDetector, DefaultHangoverAndIslandToleranceInFrames)
{
    const auto gapsWith = [](int pause, int noise) {
        return GapDetector::gaps(profileOf({ { 500, kLoud }, { 16000, kQuiet }, { noise, kLoud }, { 16000, kQuiet },
                                     { 100, kLoud }, { pause, kQuiet }, { 100, kLoud } }),
            fixedAt(-40));
    };
    // A 3 s noise (150 frames) joins two silences into one gap; 3.02 s keeps them apart.
    EXPECT_EQ(gapsWith(100, 150).size(), 1u);
    EXPECT_EQ(gapsWith(100, 151).size(), 2u);

    // Speech is joined first: two short noises around a 2 s pause become one 6 s stretch of
    // speech, too long to be absorbed, so the silences stay two gaps.
    const auto found = GapDetector::gaps(profileOf({ { 500, kLoud }, { 16000, kQuiet }, { 100, kLoud }, { 100, kQuiet },
                                             { 100, kLoud }, { 16000, kQuiet }, { 500, kLoud } }),
        fixedAt(-40));
    EXPECT_EQ(found.size(), 2u);
    // A pause of 101 frames between those noises is not joined: both noises are absorbed.
    EXPECT_EQ(GapDetector::gaps(profileOf({ { 500, kLoud }, { 16000, kQuiet }, { 100, kLoud }, { 101, kQuiet },
                                    { 100, kLoud }, { 16000, kQuiet }, { 500, kLoud } }),
                  fixedAt(-40))
                  .size(),
        1u);
}

} // namespace
