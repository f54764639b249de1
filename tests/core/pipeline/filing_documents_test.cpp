#include "pipeline/session_processor.h"
#include "pipeline/session_stage.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using Line = QueuedSession::WorksheetLine;

const QString confirmed = QStringLiteral("<p><em>Confirmed by the rep at the end of the visit. Everything below this "
                                         "line was written from the recording.</em></p><hr>");

TEST(SessionStage, LabelsCutThePercentage)
{
    EXPECT_EQ(SessionStage::transcribing(0.456).label(), "Transcribing — 45%");
    EXPECT_EQ(SessionStage::transcribing(0.999).label(), "Transcribing — 99%");
    EXPECT_EQ(SessionStage::transcribing(1.0).label(), "Transcribing — 100%");
    EXPECT_EQ(SessionStage::transcribing(0).label(), "Transcribing — 0%");
    EXPECT_EQ(SessionStage::of(SessionStage::Kind::analysing).label(), "Looking for dead air");
    EXPECT_EQ(SessionStage::of(SessionStage::Kind::reading).label(), "Finding the deal number");
    EXPECT_EQ(SessionStage::of(SessionStage::Kind::done).label(), "Done");
    EXPECT_EQ(SessionStage::transcribing(0.5), SessionStage::transcribing(0.5));
    EXPECT_NE(SessionStage::transcribing(0.5), SessionStage::transcribing(0.25));
}

TEST(NoteOpening, HoldsOnlyWhatTheRepConfirmed)
{
    EXPECT_EQ(SessionProcessor::opening(std::nullopt, std::nullopt), "");
    EXPECT_EQ(SessionProcessor::opening(QStringLiteral(" \n\t "), std::vector<Line> { Line { "Tint", 0, false } }), "");
    EXPECT_EQ(SessionProcessor::opening(QStringLiteral("\n Full tank \n"), std::nullopt),
        "<p><strong>Sales promise</strong><br>Full tank</p>" + confirmed);
    EXPECT_EQ(SessionProcessor::opening(std::nullopt,
                  std::vector<Line> { Line { "Tint", -350, true }, Line { "Mats", 0, false }, Line { "GAP cover", 1200, false } }),
        "<p><strong>Agreed on the worksheet</strong></p><ul><li>$350 tint</li><li>$1,200 GAP cover</li></ul>" + confirmed);
}

TEST(NoteOpening, EscapesThePromiseAndTheLines)
{
    EXPECT_EQ(SessionProcessor::opening(QStringLiteral("Tint & mats <free>\n\"today\""),
                  std::vector<Line> { Line { "R&D <x>", 10, false } }),
        "<p><strong>Sales promise</strong><br>Tint &amp; mats &lt;free&gt;<br>\"today\"</p>"
        "<p><strong>Agreed on the worksheet</strong></p><ul><li>$10 R&amp;D &lt;x&gt;</li></ul>"
            + confirmed);
}

TEST(NoteText, ReadsAWholeNoteAsPlainText)
{
    const QString note = SessionProcessor::opening(QStringLiteral("Free tint"), std::vector<Line> { Line { "Mats", 99, false } })
        + "<p><strong>Showroom visit — Ana &amp; Raj</strong></p><p>Test drove the &lt;white&gt; one.</p>"
          "<p><strong>Needs</strong></p><ul><li>Tow bar</li><li>7 seats</li></ul>"
          "<p><em>Recorded and filed by Kestrove. Audio and full transcript attached.</em></p>";
    EXPECT_EQ(SessionProcessor::readable(note),
        "Sales promise\nFree tint\n\n"
        "Agreed on the worksheet\n\n  - $99 mats\n\n"
        "Confirmed by the rep at the end of the visit. Everything below this line was written from the recording.\n\n"
        "———\n\n"
        "Showroom visit — Ana & Raj\n\nTest drove the <white> one.\n\n"
        "Needs\n\n  - Tow bar\n  - 7 seats\n\n"
        "Recorded and filed by Kestrove. Audio and full transcript attached.\n");
}

TEST(NoteText, FollowsItsRulesInOrder)
{
    struct Case {
        const char* html;
        const char* text;
    } cases[] = {
        { "<p>Para</p><ul><li>Item</li></ul>", "Para\n\n  - Item\n" },
        { "&amp;lt;", "<\n" }, // entities after tags: an escaped "&" then "lt;" ends as "<"
        { "a\n\n\n\n\nb", "a\n\nb\n" },
        { "a <b unclosed", "a <b unclosed\n" },
        { "x<br/>y<br>z", "x\ny\nz\n" },
        { "&quot;hi&#39;", "\"hi'\n" },
        { "", "\n" },
        { "<p> </p>", "\n" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SessionProcessor::readable(QString::fromUtf8(c.html)), QString::fromUtf8(c.text)) << c.html;
}

} // namespace
} // namespace kestrove
