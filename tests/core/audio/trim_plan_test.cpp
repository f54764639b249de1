/*
 * Checks how a recording with its gaps cut out is planned, and how the cuts are marked in the
 * transcript of what is left. A TrimPlan takes the full length and the gaps, and derives from them
 * the kept segments, the markers and the way back from trimmed to original time. The assembler
 * then sets those markers among segments that are timed on the trimmed audio, so both sides must
 * use the same clock. All expected times are whole numbers or exact binary fractions, which allows
 * plain equality.
 */
#include "audio/transcript_assembler.h"
#include "audio/trim_plan.h"
#include "support/stored_json.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace kestrove;
using namespace kestrove::test;

namespace {

using Segment = TrimPlan::Segment;

TEST(TrimPlan, KeepsTheStretchesBetweenGapsAndMapsTimeBack)
{
    // The gaps come in out of order and are sorted by start. Kept are 600 + 300 + 200 = 1100
    // seconds, which leaves 900 removed.
    const TrimPlan plan(2000, { { 1500, 1800 }, { 600, 1200 } });
    EXPECT_EQ(plan.gaps, (std::vector<Gap> { { 600, 1200 }, { 1500, 1800 } }));
    EXPECT_EQ(plan.segments, (std::vector<Segment> { { 0, 600 }, { 1200, 1500 }, { 1800, 2000 } }));
    EXPECT_EQ(plan.trimmedDuration(), 1100);
    EXPECT_EQ(plan.removedDuration(), 900);
    // A marker sits at the trimmed time of its cut: the second is at 600 + 300 = 900.
    EXPECT_EQ(plan.markers(), (std::vector<TrimPlan::Marker> { { 600, { 600, 1200 } }, { 900, { 1500, 1800 } } }));

    // A time right on a cut maps to the end of the audio before it, so 600 stays 600, while 600.5
    // lands half a second past the gap, at 1200.5. Times past the trimmed end stop at the original
    // end.
    for (const auto& [trimmed, original] : std::vector<std::pair<double, double>> {
             { 0, 0 }, { 600, 600 }, { 600.5, 1200.5 }, { 1100, 2000 }, { 1200, 2000 } }) {
        EXPECT_EQ(plan.originalTime(trimmed), original) << trimmed;
    }
}

TEST(TrimPlan, OverlappingGapsNeverMoveTheCursorBack)
{
    // Nested, overlapping and equal starts (kept in their given order).
    const TrimPlan plan(1000, { { 700, 800 }, { 100, 300 }, { 200, 400 }, { 150, 250 }, { 700, 750 } });
    EXPECT_EQ(plan.gaps, (std::vector<Gap> { { 100, 300 }, { 150, 250 }, { 200, 400 }, { 700, 800 }, { 700, 750 } }));
    // Audio is kept from the furthest gap end so far. The gap ending at 250 follows one ending at
    // 300 and must not bring 250 to 300 back; likewise 750 after 800.
    EXPECT_EQ(plan.segments, (std::vector<Segment> { { 0, 100 }, { 400, 700 }, { 800, 1000 } }));
    EXPECT_EQ(plan.trimmedDuration(), 600);

    const TrimPlan whole(42.5, {});
    EXPECT_EQ(whole.segments, (std::vector<Segment> { { 0, 42.5 } }));
    EXPECT_TRUE(whole.markers().empty());
    EXPECT_TRUE(TrimPlan(0, {}).segments.empty());
}

TEST(TrimPlan, MarkersSkipGapsWithNoKeptAudioBeforeThem)
{
    // A gap from 0 gets none; of two gaps with nothing kept between, only the first; a gap after
    // the last kept audio gets one at the full trimmed length.
    const TrimPlan plan(1000, { { 0, 100 }, { 500, 600 }, { 600, 700 }, { 900, 1000 } });
    EXPECT_EQ(plan.segments, (std::vector<Segment> { { 100, 500 }, { 700, 900 } }));
    // 500 - 100 = 400 seconds are kept before the first marker and 200 more before the last.
    EXPECT_EQ(plan.markers(), (std::vector<TrimPlan::Marker> { { 400, { 500, 600 } }, { 600, { 900, 1000 } } }));
}

TEST(TrimPlan, SegmentsAreStoredAsStartAndEnd)
{
    const Segment segment { 1.5, 20 };
    EXPECT_EQ(segment.toJson(), props(R"({"start": 1.5, "end": 20})"));
    EXPECT_EQ(Segment::fromJson(segment.toJson()), segment);
    EXPECT_THROW(Segment::fromJson(props(R"({"end": 20})")), StoredJson::FormatError);
}

std::vector<double> startsOf(const Transcript& transcript)
{
    std::vector<double> starts;
    for (const TranscriptSegment& segment : transcript.segments)
        starts.push_back(segment.start);
    return starts;
}

TEST(TranscriptAssembler, PutsEachMarkerBeforeTheFirstSegmentStartingAtOrAfterIt)
{
    const TrimPlan plan(2000, { { 600, 1200 }, { 1500, 1800 } }); // markers at 600 and 900
    const Transcript transcript { { { 0, 5, "hello" }, { 590, 605, "runs over" }, { 600, 610, "at the cut" },
                                      { 700, 710, "later" } },
        "en" };
    const Transcript marked = TranscriptAssembler::insertingGapMarkers(transcript, plan);
    // The marker at 600 goes after the segment that starts at 590, although that one runs to 605,
    // and ahead of the one starting at 600. The marker at 900 has no segment after it and is added
    // at the end.
    EXPECT_EQ(startsOf(marked), (std::vector<double> { 0, 590, 600, 600, 700, 900 }));
    EXPECT_EQ(marked.segments[2], (TranscriptSegment { 600, 600, "[10-minute gap — likely test drive]" }));
    EXPECT_EQ(marked.segments[5], (TranscriptSegment { 900, 900, "[5-minute gap]" }));
    EXPECT_EQ(marked.language, "en");

    // 400 seconds are 6.7 minutes, rounded to 7, and get no test-drive wording, unlike the 600
    // above.
    EXPECT_EQ(TranscriptAssembler::insertingGapMarkers(Transcript {}, TrimPlan(1000, { { 300, 700 } })).segments,
        (std::vector<TranscriptSegment> { { 300, 300, "[7-minute gap]" } }));
    EXPECT_EQ(TranscriptAssembler::insertingGapMarkers(transcript, TrimPlan(2000, {})), transcript);
    // A gap from the very start has no marker.
    EXPECT_EQ(TranscriptAssembler::insertingGapMarkers(transcript, TrimPlan(2000, { { 0, 400 } })), transcript);
}

} // namespace
