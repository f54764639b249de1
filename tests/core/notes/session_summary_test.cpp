#include "notes/session_summary.h"

#include "support/stored_json.h"
#include "test_support.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace kestrove;

namespace {

const QString footer = QStringLiteral(
    "<p><em>Recorded and filed by Kestrove. Audio and full transcript attached.</em></p>");

SessionSummary everyField()
{
    return SessionSummary {
        .narrative = QStringLiteral("The visit\n\n   \nThey liked it; a < b.\n\t Where it stands \n"),
        .customerNames = { "Ana & Raj", "Lee" },
        .vehicleOfInterest = QStringLiteral("2021 Corolla <white>"),
        .currentVehicle = QStringLiteral("Old Mazda"),
        .needs = { "Room for 3 kids" },
        .objections = { "Price > budget" },
        .objectionHandling = { "Offered a test drive" },
        .budgetSignals = { "About $30,000" },
        .finance = { "Wants 5 years" },
        .addOns = { "Paint: declined", "Tint: tint: yes", "Dashcam" },
        .vasNotPitched = { "Warranty" },
        .competitors = { "Mazda 3" },
        .timeline = QStringLiteral("Within a month"),
        .decisionMakers = { "Partner" },
        .moneyTaken = QStringLiteral("$500 by card"),
        .outcome = QStringLiteral("Deposit taken"),
        .heldUpBy = { "Partner's approval" },
        .repObservations = { "Asked for the sale" },
        .missedOpportunities = { "Towing" },
        .nextSteps = { "Ring Friday" },
        .promises = { "Full tank at handover" },
        .standing = SessionSummary::Standing::trimmed,
        .gaps = { Gap { 0, 300 }, Gap { 1000, 1570 }, Gap { 2000, 2569 } },
    };
}

} // namespace

TEST(SessionSummary, EmptyRecordIsTheHeadingAndTheFooter)
{
    const SessionSummary empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.standing, SessionSummary::Standing::sound);
    EXPECT_EQ(empty.noteHTML(), "<p><strong>Showroom visit</strong></p>" + footer);
}

TEST(SessionSummary, OnlyCapturedFactsMakeARecordNonEmpty)
{
    EXPECT_TRUE((SessionSummary { .narrative = QStringLiteral("They came and went.") }).isEmpty());
    EXPECT_TRUE((SessionSummary { .outcome = QStringLiteral("Sold"), .promises = { "Full tank" } }).isEmpty());
    EXPECT_TRUE((SessionSummary { .vasNotPitched = { "Tint" }, .gaps = { Gap { 0, 400 } } }).isEmpty());
    EXPECT_FALSE((SessionSummary { .customerNames = { "Ana" } }).isEmpty());
    EXPECT_FALSE((SessionSummary { .nextSteps = { "Ring Friday" } }).isEmpty());
    // A present but empty text still counts as captured.
    EXPECT_FALSE((SessionSummary { .moneyTaken = QString() }).isEmpty());
}

TEST(SessionSummary, NoteOfEveryFieldComparedWhole)
{
    const QString expected = QStringLiteral(
        "<p><strong>Worth a listen to the recording.</strong> Parts of this weren't clear enough on the recording, "
        "so they've been left out rather than guessed at. Everything here was checked. The recording is attached if "
        "you'd like the detail.</p><hr>"
        "<p><strong>Showroom visit — Ana &amp; Raj, Lee</strong></p>"
        "<p>The visit</p><p>They liked it; a &lt; b.</p><p>Where it stands</p>"
        "<p><strong>Promised on the recording — not confirmed by the rep</strong></p><ul><li>Full tank at "
        "handover</li></ul>"
        "<p><strong>At a glance</strong></p><ul><li>Looking at: 2021 Corolla &lt;white&gt;</li><li>Currently "
        "drives: Old Mazda</li><li>Timing: Within a month</li><li>Outcome: Deposit taken</li><li>Money taken: $500 "
        "by card</li><li>Away from the desk 5 minutes</li><li>Away from the desk 10 minutes (likely test "
        "drive)</li><li>Away from the desk 9 minutes</li></ul>"
        "<p><strong>Needs</strong></p><ul><li>Room for 3 kids</li></ul>"
        "<p><strong>Objections</strong></p><ul><li>Price &gt; budget</li></ul>"
        "<p><strong>How they were handled</strong></p><ul><li>Offered a test drive</li></ul>"
        "<p><strong>Money</strong></p><ul><li>About $30,000</li></ul>"
        "<p><strong>Finance</strong></p><ul><li>Wants 5 years</li></ul>"
        "<p><strong>VAS</strong></p><ul><li>Paint — declined</li><li>Tint — tint: yes</li></ul>"
        "<p><strong>Also considering</strong></p><ul><li>Mazda 3</li></ul>"
        "<p><strong>Who decides</strong></p><ul><li>Partner</li></ul>"
        "<p><strong>What held it up</strong></p><ul><li>Partner's approval</li></ul>"
        "<p><strong>What was said and done</strong></p><ul><li>Asked for the sale</li></ul>"
        "<p><strong>Raised but not picked up</strong></p><ul><li>Towing</li></ul>"
        "<p><strong>Next steps</strong></p><ul><li>Ring Friday</li></ul>");
    EXPECT_EQ(everyField().noteHTML(), expected + footer);
}

TEST(SessionSummary, UnusableNoteOpensWithItsOwnWarning)
{
    SessionSummary summary { .customerNames = { "Ana" }, .standing = SessionSummary::Standing::unusable };
    EXPECT_EQ(summary.noteHTML(),
        "<p><strong>Nothing written up for this one.</strong> The recording was hard to make out on this one, so "
        "rather than write something that might be wrong, we've left it. The audio and the full transcript are "
        "attached, and both are accurate.</p><hr><p><strong>Showroom visit — Ana</strong></p>"
            + footer);
    EXPECT_FALSE(standingHeadline(SessionSummary::Standing::sound));
    EXPECT_FALSE(standingWarning(SessionSummary::Standing::sound));
}

TEST(SessionSummary, StandingTextsRoundTrip)
{
    for (auto standing :
        { SessionSummary::Standing::sound, SessionSummary::Standing::trimmed, SessionSummary::Standing::unusable })
        EXPECT_EQ(standingFromText(standingText(standing)), standing);
    EXPECT_EQ(standingText(SessionSummary::Standing::unusable), "unusable");
    EXPECT_FALSE(standingFromText("Sound"));
}

TEST(SessionSummary, VasLinesKeepOnlyItemsNamingTheirOutcome)
{
    const SessionSummary summary { .addOns = { "Paint: declined", "Tint: tint: yes", "Dashcam", "Warranty:taken" } };
    EXPECT_EQ(summary.vasLines(), QStringList({ "Paint — declined", "Tint — tint: yes" }));
}

TEST(SessionSummary, ReadingIsLenientFieldByField)
{
    const auto summary = SessionSummary::fromJson(test::props(R"({
        "narrative": "  ",
        "needs": ["NULL", "  test drive  ", "", "\n"],
        "timeline": 5,
        "finance": "cash",
        "objections": ["fine", 3],
        "outcome": " Sold \n",
        "money_taken": "nUlL",
        "part_exchange": null,
        "competitors": null,
        "next_steps": ["ring Friday", "send forms"],
        "gaps": [{"start": 1}],
        "standing": "unusable"
    })"));
    EXPECT_FALSE(summary.narrative);
    EXPECT_EQ(summary.needs, QStringList({ "test drive" }));
    EXPECT_FALSE(summary.timeline);
    EXPECT_TRUE(summary.finance.isEmpty());
    EXPECT_TRUE(summary.objections.isEmpty()); // a list holding a non-string reads as empty
    EXPECT_EQ(summary.outcome, "Sold");
    EXPECT_FALSE(summary.moneyTaken);
    EXPECT_FALSE(summary.partExchange);
    EXPECT_TRUE(summary.competitors.isEmpty());
    EXPECT_EQ(summary.nextSteps, QStringList({ "ring Friday", "send forms" }));
    EXPECT_TRUE(summary.gaps.empty());
    EXPECT_EQ(summary.standing, SessionSummary::Standing::sound);

    EXPECT_EQ(SessionSummary::fromJson(QJsonObject()), SessionSummary());
    EXPECT_THROW(SessionSummary::fromJson(QJsonValue(QJsonArray { 1, 2 })), StoredJson::FormatError);
    EXPECT_THROW(SessionSummary::fromJson(QJsonValue("text")), StoredJson::FormatError);
}

TEST(SessionSummary, WritingThenReadingKeepsEverythingButTheStanding)
{
    const SessionSummary written = everyField();
    const QJsonObject json = written.toJson();
    EXPECT_FALSE(json.contains("standing"));
    EXPECT_FALSE(json.contains("part_exchange")); // absent texts are left out
    EXPECT_EQ(json.value("held_up_by").toArray().size(), 1);
    EXPECT_EQ(SessionSummary().toJson().value("needs"), QJsonArray()); // empty lists are written

    SessionSummary expected = written;
    expected.standing = SessionSummary::Standing::sound;
    expected.narrative = QStringLiteral("The visit\n\n   \nThey liked it; a < b.\n\t Where it stands");
    const auto read = SessionSummary::fromJson(QJsonDocument::fromJson(QJsonDocument(json).toJson()).object());
    EXPECT_EQ(read, expected);
}
