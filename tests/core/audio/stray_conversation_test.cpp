/*
 * Checks how StrayConversation finds quiet runs of segments and drops those that the model says do
 * not belong to the desk. strayVisitOf() turns a list of levels into a transcript with a matching
 * loudness profile, and a scripted model answers one question per run. A run is removed on a clear
 * false; other replies and failures leave the transcript as it was.
 */
#include "audio/stray_conversation.h"
#include "scripted_model.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace kestrove;
using namespace kestrove::fakes;
using namespace kestrove::test;

namespace {

const QString kMarker = QStringLiteral("part of the conversation at that desk");

// One segment per level, one second each, with a 0.5 s profile holding the level.
struct StrayVisit {
    Transcript transcript;
    LoudnessProfile profile;
};

StrayVisit strayVisitOf(const std::vector<float>& levels)
{
    StrayVisit visit { {}, { 0.5, 16000, {} } };
    for (size_t i = 0; i < levels.size(); ++i) {
        visit.transcript.segments.push_back({ static_cast<double>(i), i + 1.0, QStringLiteral("line %1").arg(i) });
        // Two 0.5 s entries cover the segment's one second, so levels and segments stay aligned: {
        // -20, -45 } gives -20, -20, -45, -45 under segments 0–1 s and 1–2 s.
        visit.profile.dbfs.insert(visit.profile.dbfs.end(), 2, levels[i]);
    }
    return visit;
}

TEST(StrayConversation, QuietStretchesAreRunsStrictlyBelowTheThreshold)
{
    std::vector<TranscriptSegment> segments;
    for (int i = 0; i < 9; ++i)
        segments.push_back({ 0, 1, QStringLiteral("s%1").arg(i) });
    // The -30 at index 6 equals the threshold and so ends the run; were it counted as quiet, 3 to
    // 9 would be one stretch. Ends are exclusive: { 3, 6 } covers s3, s4 and s5.
    const std::vector<float> levels { -50, -50, -20, -50, -50, -50, -30, -50, -50 };
    EXPECT_EQ(StrayConversation::quietStretches(levels, -30, 2, segments),
        (std::vector<StrayConversation::Stretch> { { 0, 2, "s0 s1" }, { 3, 6, "s3 s4 s5" }, { 7, 9, "s7 s8" } }));
    EXPECT_EQ(StrayConversation::quietStretches(levels, -30, 3, segments),
        (std::vector<StrayConversation::Stretch> { { 3, 6, "s3 s4 s5" } }));
}

TEST(StrayConversation, RemovesOnlyRunsTheModelSaysAreNotTheDesk)
{
    // Desk at −20; two quiet runs of three around one desk line, and a quiet pair that is too short.
    const StrayVisit visit = strayVisitOf({ -20, -20, -45, -45, -45, -20, -45, -45, -45, -20, -45, -45, -20, -20, -20, -20,
        -20, -20, -20, -20 });
    auto model = std::make_shared<ScriptedModel>();
    // One reply per run, in order. The second has text before the JSON, which must still be read
    // as a no.
    model->script(kMarker, { R"({"belongs_to_desk": false})", R"(Sure: {"belongs_to_desk": false})" });
    const StrayConversation filter(model, 12, 3);
    const auto result = await(filter.removingStrayConversations(visit.transcript, visit.profile));
    EXPECT_EQ(result.removed, 6);
    ASSERT_EQ(model->count(kMarker), 2);
    EXPECT_EQ(model->calls()[0].user, "The stretch:\n\nline 2 line 3 line 4");
    EXPECT_TRUE(model->calls()[0].system.endsWith("Reply with JSON only: {\"belongs_to_desk\": true or false}"));
    std::vector<QString> texts;
    for (const auto& segment : result.transcript.segments)
        texts.push_back(segment.text);
    EXPECT_EQ(texts.size(), 14u);
    EXPECT_EQ(texts[2], "line 5");
    EXPECT_EQ(texts[3], "line 9");
}

TEST(StrayConversation, AnythingButAnExplicitNoKeepsTheRun)
{
    const StrayVisit visit = strayVisitOf({ -20, -45, -45, -45, -20, -20, -20, -20, -20, -20 });
    // A yes, a missing key, no JSON, a string where a bool belongs, and a call that fails.
    for (const ModelReply& reply : { ModelReply(R"({"belongs_to_desk": true})"), ModelReply("{}"),
             ModelReply("no idea"), ModelReply(R"({"belongs_to_desk": "no"})"), ModelReply::unreachable() }) {
        auto model = std::make_shared<ScriptedModel>();
        model->script(kMarker, reply);
        const auto result = await(StrayConversation(model, 12, 3).removingStrayConversations(visit.transcript, visit.profile));
        EXPECT_EQ(result.removed, 0);
        EXPECT_EQ(result.transcript, visit.transcript);
        EXPECT_EQ(model->count(), 1);
    }
    auto model = std::make_shared<ScriptedModel>();
    const auto empty = await(StrayConversation(model, 12, 3).removingStrayConversations(Transcript {}, visit.profile));
    EXPECT_EQ(empty.removed, 0);
    EXPECT_EQ(model->count(), 0);
}

} // namespace
