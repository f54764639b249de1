#include "audio/close_mic_filter.h"

#include "../notes/notes_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace kestrove;

namespace {

// Segments one second long, one every `spacing` seconds, at these levels; the profile holds each
// segment's level over its second (0.1 s frames) and silence between.
struct Visit {
    Transcript transcript;
    LoudnessProfile profile;
};

Visit visitOf(const std::vector<float>& levels, double spacing = 2)
{
    Visit visit { {}, { 0.1, 16000, {} } };
    const auto frames = static_cast<size_t>(std::llround(levels.size() * spacing / 0.1));
    visit.profile.dbfs.assign(frames, LoudnessProfile::floorDB);
    for (size_t i = 0; i < levels.size(); ++i) {
        const double start = static_cast<double>(i) * spacing;
        visit.transcript.segments.push_back({ start, start + 1, QString::number(i) });
        const auto first = static_cast<size_t>(std::llround(start / 0.1));
        std::fill(visit.profile.dbfs.begin() + first, visit.profile.dbfs.begin() + first + 10, levels[i]);
    }
    return visit;
}

TEST(CloseMicFilter, SegmentLevelIsTheNinetiethPercentileOfItsFrames)
{
    LoudnessProfile profile { 0.5, 16000, { -50, -49, -48, -47, -46, -45, -44, -43, -42, -41, -40 } };
    const Transcript transcript { {
                                      { 0, 5, "ten frames" },       // frames 0…9: index 8 of 0…9
                                      { 4.9, 5.2, "one frame" },    // frame 9 only
                                      { 3, 3.2, "no frame" },       // 6 to 6: none
                                      { 7, 100, "past the end" },   // frames 14…: none exist
                                      { -3, 0.6, "before the start" } }, // clamped to frame 0
        "en" };
    EXPECT_EQ(CloseMicFilter::levels(transcript, profile), (std::vector<float> { -42, -41, -160, -160, -50 }));
}

TEST(CloseMicFilter, SplitPointAtTheLargestClearRise)
{
    const std::vector<float> levels { -60, -58, -57, -56, -55, -40, -39, -38, -37, -36 };
    EXPECT_EQ(CloseMicFilter::splitPoint(levels, -36, 12), -47.5f);
    EXPECT_EQ(CloseMicFilter::splitPoint(levels, -10, 12), -40.0f); // raised to desk − 30
    EXPECT_EQ(CloseMicFilter::splitPoint(levels, -60, 12), -64.0f); // lowered to desk − 4
    EXPECT_EQ(CloseMicFilter::splitPoint({ levels.begin(), levels.end() - 1 }, -36, 12), -48.0f);

    // Exactly 6 dB is a clear jump, 5.9 is not; of two equal rises the lower pair wins.
    EXPECT_EQ(CloseMicFilter::splitPoint({ -60, -59, -58, -57, -56, -50, -49, -48, -47, -46 }, -30, 12), -53.0f);
    EXPECT_EQ(CloseMicFilter::splitPoint({ -60, -59, -58, -57, -56, -50.1f, -49, -48, -47, -46 }, -30, 12), -42.0f);
    EXPECT_EQ(CloseMicFilter::splitPoint({ -70, -69, -60, -59, -58, -49, -48, -47, -46, -45 }, -40, 12), -64.5f);
}

TEST(CloseMicFilter, DropsSegmentsClearlyQuieterThanTheirNeighbours)
{
    // Twelve desk lines at −20 and three distant ones at −45: a clear 25 dB jump.
    std::vector<float> levels(15, -20);
    levels[3] = levels[7] = levels[11] = -45;
    const Visit visit = visitOf(levels);
    const auto result = CloseMicFilter::closeMicOnly(visit.transcript, visit.profile, 12, 300);
    EXPECT_EQ(result.removed, 3);
    ASSERT_EQ(result.transcript.segments.size(), 12u);
    EXPECT_EQ(result.transcript.segments[3].text, "4");
    EXPECT_EQ(result.threshold, -32.5f);

    // Everything at one level keeps everything: the split is desk − 12.
    const Visit even = visitOf(std::vector<float>(15, -25));
    const auto kept = CloseMicFilter::closeMicOnly(even.transcript, even.profile, 12, 300);
    EXPECT_EQ(kept.removed, 0);
    EXPECT_EQ(kept.threshold, -37.0f);

    // A window of no width still judges each segment against itself: nothing is dropped.
    const auto alone = CloseMicFilter::closeMicOnly(visit.transcript, visit.profile, 12, -1);
    EXPECT_EQ(alone.removed, 0);
    EXPECT_EQ(alone.threshold, -32.0f);

    const auto none = CloseMicFilter::closeMicOnly(Transcript {}, visit.profile, 12, 300);
    EXPECT_EQ(none.removed, 0);
    EXPECT_EQ(none.threshold, LoudnessProfile::floorDB);
}

TEST(CloseMicFilter, KeepsEverythingWhenItWouldKeepLessThanAFifth)
{
    // 100 back-to-back lines, all within each other's window: the loud ones at −20, the rest at −60.
    const auto filtered = [](int loud) {
        std::vector<float> levels(100, -60);
        std::fill(levels.begin(), levels.begin() + loud, -20);
        const Visit visit = visitOf(levels, 1);
        return CloseMicFilter::closeMicOnly(visit.transcript, visit.profile, 12, 300);
    };
    const auto twenty = filtered(20);
    EXPECT_EQ(twenty.removed, 80);
    EXPECT_EQ(twenty.transcript.segments.size(), 20u);
    EXPECT_EQ(twenty.threshold, -40.0f);
    test::CapturedLog log;
    const auto nineteen = filtered(19);
    EXPECT_EQ(log.lines(), QStringList { "close-mic filter kept too little; using everything" });
    EXPECT_EQ(nineteen.removed, 0);
    EXPECT_EQ(nineteen.transcript.segments.size(), 100u);
    EXPECT_EQ(nineteen.threshold, -40.0f);
}

} // namespace
