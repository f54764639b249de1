/*
 * Checks how a Gap turns its length into whole minutes, a likely cause and a marker text, and how
 * it goes to JSON and back. The cause depends on the minutes after rounding: 569 s reads as 9 and
 * has none, 570 s reads as 10 and has one.
 */
#include "audio/gap.h"

#include "support/stored_json.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace kestrove;

TEST(GapRecord, MinutesCauseAndMarkerFollowTheRoundedMinutes)
{
    struct Case {
        double seconds;
        int minutes;
        bool testDrive;
        const char* marker;
    };
    const Case cases[] = {
        { 10, 1, false, "[1-minute gap]" }, // under half a minute still reads one minute
        { 299, 5, false, "[5-minute gap]" },
        { 300, 5, false, "[5-minute gap]" },
        { 569, 9, false, "[9-minute gap]" },
        { 570, 10, true, "[10-minute gap — likely test drive]" }, // 9.5 minutes rounds away from zero
        { 720, 12, true, "[12-minute gap — likely test drive]" },
    };
    for (const Case& c : cases) {
        // Starting at 100 rather than 0 shows that the length is end less start.
        const Gap gap { 100, 100 + c.seconds };
        EXPECT_DOUBLE_EQ(gap.duration(), c.seconds);
        EXPECT_EQ(gap.minutes(), c.minutes) << c.seconds;
        EXPECT_EQ(gap.likelyCause().has_value(), c.testDrive) << c.seconds;
        if (c.testDrive) {
            EXPECT_EQ(*gap.likelyCause(), "likely test drive");
        }
        EXPECT_EQ(gap.marker(), QString::fromUtf8(c.marker)) << c.seconds;
    }
}

TEST(GapRecord, StoredAsStartAndEndAndBothAreRequired)
{
    const Gap gap { 12.5, 340.25 };
    EXPECT_EQ(gap.toJson(), test::props(R"({"start": 12.5, "end": 340.25})"));
    EXPECT_EQ(Gap::fromJson(gap.toJson()), gap);
    EXPECT_THROW(Gap::fromJson(test::props(R"({"start": 12.5})")), StoredJson::FormatError);
    // A number stored as text is refused, not converted.
    EXPECT_THROW(Gap::fromJson(test::props(R"({"start": "12.5", "end": 20})")), StoredJson::FormatError);
}
