#include "notes/summary_generator.h"

#include "notes_test_support.h"
#include "scripted_model.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace kestrove;
using namespace kestrove::test;
using fakes::ModelCall;
using fakes::ModelReply;
using fakes::ScriptedModel;

namespace {

const QString rosterMarker = QStringLiteral("List every vehicle that comes up");
const QString extractionMarker = QStringLiteral("Do three things.");
const QString moneyMarker = QStringLiteral("did money actually change hands?");
const QString promiseMarker = QStringLiteral("what did the rep say they or the dealership would do");
const QString vasMarker = QStringLiteral("every place one particular product came up");

QString json(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

Transcript transcriptOf(const QStringList& segments)
{
    Transcript transcript;
    double at = 0;
    for (const QString& text : segments) {
        transcript.segments.push_back(TranscriptSegment { at, at + 10, text });
        at += 10;
    }
    return transcript;
}

// Forty-five words of small talk with no figure, product or commitment in them.
const QString smallTalk = QStringLiteral(
    "We talked about the weather for a while and the drive over here this morning was slow because of the "
    "roadworks near the school and the lights were out on the corner so everybody had to take turns going "
    "through the crossing which took ages");

struct NoteWriter : ::testing::Test {
    std::shared_ptr<ScriptedModel> model = std::make_shared<ScriptedModel>();
    SummaryGenerator writer { model, 20000, defaultVAS() };

    SessionSummary summarise(const Transcript& transcript, std::vector<Gap> gaps = {},
        SummaryGenerator::Settled settled = {})
    {
        return test::await(writer.summarise(transcript, std::move(gaps), std::move(settled)));
    }

    QStringList askedInOrder() const
    {
        const std::vector<std::pair<QString, QString>> markers { { rosterMarker, "roster" },
            { extractionMarker, "part" }, { moneyMarker, "money" }, { promiseMarker, "promise" },
            { vasMarker, "vas" }, { writeUpMarker, "write-up" }, { claimMarker, "claim" } };
        QStringList order;
        for (const ModelCall& call : model->calls()) {
            QString name = QStringLiteral("?");
            for (const auto& [marker, label] : markers) {
                if (call.system.contains(marker))
                    name = label;
            }
            order << name;
        }
        return order;
    }

    // Scripts a visit whose only model content is one account and the write-up given.
    void scriptWriteUp(std::vector<ModelReply> writeUps, const QJsonObject& part = {})
    {
        QJsonObject reply = part;
        reply.insert("account", "The customer looked at a car and talked about figures.");
        model->script(extractionMarker, json(reply));
        model->script(writeUpMarker, std::move(writeUps));
    }
};

QString writeUpReply(const QString& outcome, const QString& text)
{
    return json({ { "outcome", outcome }, { "write_up", text } });
}

} // namespace

TEST_F(NoteWriter, TwoMinuteVisitFromTranscriptToNote)
{
    const Transcript transcript = transcriptOf({
        "Deal bravo eight foxtrot november sierra alpha. (door opens) >> Hi Ana, thanks for coming in. You were "
        "looking at the white 2021 Corolla hybrid?",
        ">> Yes. We've got two kids so we need the boot space, and I drive a lot for work. [BLANK_AUDIO]",
        ">> It's priced at 32,990 drive away. It has 41, 000 km on the clock.",
        ">> That's more than we wanted. Our budget is about 30k. (laughs)",
        ">> I can look at finance for you, it's around 7.5 percent over five years on the repayments.",
        ">> What would you give me for my Mazda? I want to trade my Mazda 3 in.",
        ">> We'd put 9.5 on it as a trade. Would you like paint protection on the Corolla?",
        ">> No, not interested in the paint protection, too expensive. >> And window tint? >> We'll have a think "
        "about the tint.",
        ">> We didn't get to the warranty today, I can send you the details. I'll have it detailed and fill the tank "
        "before you pick it up.",
        ">> Great. I need to talk to my husband first. >> No problem, I'll ring you Friday.",
    });

    model->script(rosterMarker,
        json({ { "vehicles",
            QJsonArray {
                QJsonObject { { "description", "white 2021 Corolla hybrid" }, { "role", "considering" },
                    { "mileage", "41,000 km" }, { "notes", QJsonValue::Null } },
                QJsonObject { { "description", "Mazda 3" }, { "role", "trading in" } },
            } } }));
    model->script(extractionMarker,
        json({
            { "account",
                "The customer, who has two kids, came in about the white 2021 Corolla hybrid priced at $32,990 "
                "drive away. Their budget is about $30,000. They want to trade their Mazda 3; the rep offered "
                "$9,500." },
            { "vehicle_of_interest", "White 2021 Corolla hybrid" },
            { "part_exchange", "Mazda 3" },
            { "current_vehicle", QJsonValue::Null },
            { "needs", QJsonArray { "Boot space for two kids", "Drives a lot for work" } },
            { "objections", QJsonArray { "Price above budget" } },
            { "objection_handling", QJsonArray { "Offered finance" } },
            { "budget_signals", QJsonArray { "Budget about $30,000", "Wants it for $25,000" } },
            { "finance", QJsonArray { "Around 7.5 percent over five years" } },
            { "add_ons", QJsonArray {} },
            { "decision_makers", QJsonArray { "Husband" } },
            { "outcome", "Still deciding" },
            { "held_up_by", QJsonArray { "Talking to her husband" } },
            { "rep_observations", QJsonArray { "Quoted $32,990 drive away", "Offered $9,500 for the Mazda 3" } },
            { "next_steps", QJsonArray { "Rep to ring Friday" } },
            { "promises", QJsonArray { "Free floor mats" } },
            { "customer_names", QJsonArray { "the customer", "Ana" } },
            { "money_taken", QJsonValue::Null },
        }));
    model->script(moneyMarker, R"({"money_taken": null, "evidence": null})");
    model->script(promiseMarker,
        json({ { "promises",
            QJsonArray {
                QJsonObject { { "promise", "Detail the car and fill the tank before pickup" },
                    { "said", "I'll have it detailed and fill the tank before you pick it up" } },
                QJsonObject { { "promise", "Free floor mats" }, { "said", "I'll throw in floor mats for free" } },
            } } }));
    model->script(vasMarker, R"({"outcome": "declined, too expensive"})");
    model->script(writeUpMarker,
        writeUpReply("Still deciding",
            "No decision\n\nThe visit\nThe customer came in about the white 2021 Corolla hybrid, priced at $32,990 "
            "drive away. It has done 41,000 miles.\n\nThe customer\nThey have two kids and need boot space.\n\n"
            "Objections\nThe price was above their budget. The Mazda 3 had a trade valuation of $32,990.\n\n"
            "Where it stands\nThey paid a deposit. They will talk to their husband.\n\nWhat to do next\nThe rep will "
            "ring on Friday."));
    model->handle(claimMarker, [](const ModelCall& call) -> ModelReply {
        if (call.user.contains("It has done 41,000 km."))
            return QStringLiteral(R"({"supported": false, "why": "unsure which car"})");
        return QStringLiteral(R"({"supported": true})");
    });

    test::CapturedLog log;
    const SessionSummary summary = summarise(transcript, { Gap { 65, 735 } });

    EXPECT_EQ(askedInOrder(),
        QStringList({ "roster", "part", "money", "promise", "vas", "write-up", "claim", "claim", "claim", "claim" }));
    // Every pass reads the cleaned text: no asides, no blank markers, thousands joined, shorthand priced,
    // and the rate left as a rate.
    const QString cleaned = model->calls(rosterMarker).front().user;
    EXPECT_TRUE(cleaned.startsWith("Transcript:\n\nDeal bravo eight foxtrot november sierra alpha. >> Hi Ana"));
    EXPECT_TRUE(cleaned.contains("41,000 km on the clock")) << cleaned.toStdString();
    EXPECT_TRUE(cleaned.contains("We'd put $9,500 on it")) << cleaned.toStdString();
    EXPECT_TRUE(cleaned.contains("around 7.5 percent over five years on the repayments")) << cleaned.toStdString();
    EXPECT_FALSE(cleaned.contains("(laughs)") || cleaned.contains("BLANK_AUDIO") || cleaned.contains("  "));
    EXPECT_TRUE(model->calls(vasMarker).front().user.startsWith("Product: Paint\n\nEvery mention of it:\n\n…"));
    EXPECT_TRUE(model->calls(writeUpMarker).front().user.endsWith("Away from the desk 11 minutes (likely test drive)"));

    const QString narrative = QStringLiteral(
        "Still deciding.\n\nThe visit.\nThe customer came in about the white 2021 Corolla hybrid, priced at $32,990 "
        "drive away.\n\nThe customer.\nThey have two kids and need boot space.\n\nThe car and the numbers.\n"
        "- Budget about $30,000.\n- Around 7.5 percent over five years.\n\nVAS pitched.\n- Tint — still deciding.\n"
        "- Paint — declined, too expensive.\n\nObjections.\nThe price was above their budget.\n\nWhere it stands.\n"
        "They will talk to their husband.\n\nWhat to do next.\nThe rep will ring on Friday.");
    const SessionSummary expected {
        .narrative = narrative,
        .customerNames = { "Ana" },
        .vehicleOfInterest = QStringLiteral("White 2021 Corolla hybrid"),
        .partExchange = QStringLiteral("Mazda 3"),
        .needs = { "Boot space for two kids", "Drives a lot for work" },
        .objections = { "Price above budget" },
        .objectionHandling = { "Offered finance" },
        .budgetSignals = { "Budget about $30,000" },
        .finance = { "Around 7.5 percent over five years" },
        .addOns = { "Tint: still deciding", "Paint: declined, too expensive" },
        .vasNotPitched = { "Interior", "Exterior", "Service plan", "Warranty", "Platinum", "Scratch and dent",
            "Dashcam", "Roadside", "Detailing", "CarPlay", "Accessories" },
        .decisionMakers = { "Husband" },
        .outcome = QStringLiteral("Still deciding"),
        .heldUpBy = { "Talking to her husband" },
        .repObservations = { "Quoted $32,990 drive away", "Offered $9,500 for the Mazda 3" },
        .nextSteps = { "Rep to ring Friday" },
        .promises = { "Detail the car and fill the tank before pickup" },
        .standing = SessionSummary::Standing::sound,
        .gaps = { Gap { 65, 735 } },
    };
    EXPECT_EQ(summary, expected);
    EXPECT_EQ(log.lines(),
        QStringList({
            "vehicles: white 2021 Corolla hybrid — considering, 41,000 km | Mazda 3 — trading in",
            "promise dropped, not in the transcript: Free floor mats",
            "promised: Detail the car and fill the tank before pickup",
            "VAS mentioned: Paint, Tint",
            "dropped \"Wants it for $25,000\" — 25000 not said",
            "cut — 32990 was price, written as tradeIn",
            "cut — \"deposit\" was never said: They paid a deposit.",
            "cut — unsure which car: It has done 41,000 km.",
            "checked 4 claims against the recording, cut 1",
        }));

    EXPECT_EQ(summary.noteHTML(),
        "<p><strong>Showroom visit — Ana</strong></p>"
        "<p>Still deciding.</p><p>The visit.</p><p>The customer came in about the white 2021 Corolla hybrid, priced "
        "at $32,990 drive away.</p><p>The customer.</p><p>They have two kids and need boot space.</p><p>The car and "
        "the numbers.</p><p>- Budget about $30,000.</p><p>- Around 7.5 percent over five years.</p><p>VAS "
        "pitched.</p><p>- Tint — still deciding.</p><p>- Paint — declined, too expensive.</p><p>Objections.</p>"
        "<p>The price was above their budget.</p><p>Where it stands.</p><p>They will talk to their husband.</p>"
        "<p>What to do next.</p><p>The rep will ring on Friday.</p>"
        "<p><strong>Promised on the recording — not confirmed by the rep</strong></p><ul><li>Detail the car and "
        "fill the tank before pickup</li></ul>"
        "<p><strong>At a glance</strong></p><ul><li>Looking at: White 2021 Corolla hybrid</li><li>Part exchange: "
        "Mazda 3</li><li>Outcome: Still deciding</li><li>Away from the desk 11 minutes (likely test drive)</li></ul>"
        "<p><strong>Needs</strong></p><ul><li>Boot space for two kids</li><li>Drives a lot for work</li></ul>"
        "<p><strong>Objections</strong></p><ul><li>Price above budget</li></ul>"
        "<p><strong>How they were handled</strong></p><ul><li>Offered finance</li></ul>"
        "<p><strong>Money</strong></p><ul><li>Budget about $30,000</li></ul>"
        "<p><strong>Finance</strong></p><ul><li>Around 7.5 percent over five years</li></ul>"
        "<p><strong>VAS</strong></p><ul><li>Tint — still deciding</li><li>Paint — declined, too expensive</li></ul>"
        "<p><strong>Who decides</strong></p><ul><li>Husband</li></ul>"
        "<p><strong>What held it up</strong></p><ul><li>Talking to her husband</li></ul>"
        "<p><strong>What was said and done</strong></p><ul><li>Quoted $32,990 drive away</li><li>Offered $9,500 "
        "for the Mazda 3</li></ul>"
        "<p><strong>Next steps</strong></p><ul><li>Rep to ring Friday</li></ul>"
        "<p><em>Recorded and filed by Kestrove. Audio and full transcript attached.</em></p>");
}

TEST_F(NoteWriter, WrittenAgainFromOtherSettledFactsAsksOnlyTheQuestionsTheyReach)
{
    // Tint came up at two prices; the record says the one the rep wrote down.
    const Transcript transcript = transcriptOf({ smallTalk,
        smallTalk + ". The tint is $400 on its own or $350 with the mats. I'll fill the tank before you pick it up." });
    const std::vector<Gap> gaps { Gap { 30, 400 } };
    model->script(rosterMarker, R"({"vehicles": []})");
    model->handle(extractionMarker, [](const ModelCall& call) {
        const QString figure = call.user.contains("- $400 tint\n") ? "$400" : "$350";
        return ModelReply(json({ { "account", "The tint was agreed at " + figure + "." } }));
    });
    model->script(moneyMarker, R"({"money_taken": null, "evidence": null})");
    model->script(promiseMarker,
        json({ { "promises",
            QJsonArray { QJsonObject { { "promise", "Fill the tank" },
                { "said", "I'll fill the tank before you pick it up" } } } } }));
    model->script(vasMarker, R"({"outcome": "taken"})");
    model->handle(writeUpMarker, [](const ModelCall& call) {
        // The write-up tells the accounts it is given.
        const QString accounts
            = call.user.section("Accounts of the conversation:\n\n", 1).section("\n\nFacts drawn from it:", 0, 0);
        return ModelReply(writeUpReply("Still deciding", "Still deciding\n\n" + accounts));
    });
    model->script(claimMarker, R"({"supported": true})");
    const SummaryGenerator::Settled written { { "$350 tint" } };
    const SummaryGenerator::Settled confirmed { { "$400 tint" } };

    const SummaryGenerator::Written first = test::await(writer.writing(transcript, gaps, written));
    ASSERT_TRUE(first.groundwork);
    EXPECT_TRUE(first.summary.narrative.value_or("").contains("$350")) << first.summary.narrative.value_or("-").toStdString();
    EXPECT_EQ(first.summary, summarise(transcript, gaps, written));

    model->clearCalls();
    const SummaryGenerator::Written again = test::await(writer.rewriting(*first.groundwork, confirmed));
    const QStringList rewriting = askedInOrder();
    ASSERT_TRUE(again.groundwork);
    EXPECT_EQ(again.groundwork->settled, confirmed);

    // The record a first run from the confirmed facts gives, without the questions that never read them.
    model->clearCalls();
    const SummaryGenerator::Written fresh = test::await(writer.writing(transcript, gaps, confirmed));
    EXPECT_EQ(again.summary, fresh.summary);
    EXPECT_TRUE(again.summary.narrative.value_or("").contains("The tint was agreed at $400."))
        << again.summary.narrative.value_or("-").toStdString();
    EXPECT_EQ(again.summary.promises, QStringList { "Fill the tank" });
    QStringList reached = askedInOrder();
    reached.removeAll("roster");
    reached.removeAll("money");
    reached.removeAll("promise");
    reached.removeAll("vas");
    EXPECT_EQ(rewriting, reached);
    EXPECT_EQ(rewriting.mid(0, 2), QStringList({ "part", "write-up" }));

    // Too little said: the facts were never read, and there is nothing to write again.
    EXPECT_FALSE(test::await(writer.writing(transcriptOf({ smallTalk }), gaps, written)).groundwork);
}

TEST_F(NoteWriter, NothingSaidGivesAnEmptyRecordWithoutAQuestion)
{
    test::CapturedLog log;
    const auto summary = summarise(transcriptOf({ "[BLANK_AUDIO] (wind noise)", "  [blank_audio]  " }), { Gap { 0, 400 } });
    EXPECT_EQ(summary, (SessionSummary { .gaps = { Gap { 0, 400 } } }));
    EXPECT_EQ(model->count(), 0);
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(NoteWriter, FewerThanSixtyWordsFilesTheRecordingAlone)
{
    // 59 words once the aside is gone.
    const QString fiftyNine = smallTalk + " (a door closes) and then we sat down to talk about the cars for a bit more";
    {
        test::CapturedLog log;
        const auto summary = summarise(transcriptOf({ fiftyNine }), { Gap { 0, 400 } });
        EXPECT_EQ(summary,
            (SessionSummary { .narrative = QStringLiteral(
                                  "Recording too short to write up — 59 words. The audio and transcript are attached."),
                .gaps = { Gap { 0, 400 } } }));
        EXPECT_EQ(model->count(), 0);
        EXPECT_EQ(log.lines(), QStringList({ "only 59 words — too little to write up, filing the recording alone" }));
    }

    // One word more is written up: the questions begin.
    model->script(extractionMarker, "{}");
    const auto sixty = summarise(transcriptOf({ fiftyNine + " today" }));
    EXPECT_GT(model->count(extractionMarker), 0);
    EXPECT_FALSE(sixty.narrative);
}

TEST_F(NoteWriter, CleaningKeepsLongAndNestedAsides)
{
    model->script(extractionMarker, "{}");
    const QString longAside = "(" + QString(61, QLatin1Char('x')) + ")";
    summarise(transcriptOf({ smallTalk, smallTalk, "It's 25, 000 drive away (maybe (or not) less) " + longAside + " (sixty)",
        "they'd give you 18.5 for it" }));
    const QString user = model->calls(rosterMarker).front().user;
    EXPECT_EQ(user,
        "Transcript:\n\n" + smallTalk + " " + smallTalk + " It's 25,000 drive away (maybe less) " + longAside
            + " they'd give you $18,500 for it");
}

TEST_F(NoteWriter, AFailingPartFailsTheWholeRun)
{
    model->script(extractionMarker, ModelReply::unreachable());
    EXPECT_THROW(summarise(transcriptOf({ smallTalk, smallTalk })), LanguageModelError);
    EXPECT_EQ(askedInOrder(), QStringList({ "roster", "part" }));
}

TEST_F(NoteWriter, AThirdWriteUpIsSalvagedWithoutItsOutcome)
{
    const QString said = smallTalk + " It came to 32,990 drive away.";
    scriptWriteUp({ writeUpReply("Sold", "Sold\n\nThe visit\nIt was 2019 and 32,990."),
                      writeUpReply("Sold", "Sold\n\nThe visit\nIt was 2020 and 32,990."),
                      writeUpReply("Sold", "Sold\n\nThe visit\nThey talked about the drive away figure of 32,990.") },
        { { "outcome", "No decision" } });
    model->handle(claimMarker, [](const ModelCall&) { return ModelReply(R"({"supported": true})"); });
    test::CapturedLog log;
    const auto summary = summarise(transcriptOf({ smallTalk, said }));
    EXPECT_EQ(model->count(writeUpMarker), 3);
    // The third answer's outcome is not used: the record's own outcome leads the note.
    EXPECT_EQ(summary.outcome, "No decision");
    EXPECT_EQ(summary.narrative, "No decision.\n\nThe visit.\nThey talked about the drive away figure of 32,990.");
    EXPECT_TRUE(log.lines().contains("salvaged the write-up by cutting ungrounded sentences"));
}

TEST_F(NoteWriter, NoWriteUpStillReconcilesTheOutcomeWithMoneyTaken)
{
    const QString said = smallTalk + " Yes put the five hundred on the card please, I'll pay now.";
    model->script(extractionMarker, R"({"part_exchange": "Old ute", "outcome": "Still deciding"})");
    model->script(moneyMarker, R"({"money_taken": "$500 by card", "evidence": "put the five hundred on the card"})");
    model->script(writeUpMarker, ModelReply::unreachable());
    test::CapturedLog log;
    const auto summary = summarise(transcriptOf({ smallTalk, said }));
    EXPECT_FALSE(summary.narrative);
    EXPECT_EQ(summary.standing, SessionSummary::Standing::sound);
    EXPECT_EQ(summary.moneyTaken, "$500 by card");
    EXPECT_EQ(summary.outcome, "Deposit taken");
    EXPECT_FALSE(summary.partExchange); // nobody offered their own car
    const QStringList lines = log.lines();
    EXPECT_TRUE(lines.contains("part exchange dropped, nobody offered their own car"));
    EXPECT_TRUE(lines.contains("write-up unavailable — filing the structured record only"));
    EXPECT_TRUE(lines.contains("outcome upgraded to Deposit taken — money changed hands"));
}

TEST_F(NoteWriter, StandingFollowsTheClaimCheck)
{
    // Ten figure sentences, each short, after a long paragraph that nobody checks.
    QStringList figures;
    QString said = smallTalk;
    for (int i = 1; i <= 10; ++i) {
        figures << QStringLiteral("Figure %1 came up.").arg(100 * i);
        said += QStringLiteral(" figure %1").arg(100 * i);
    }
    const QString unchecked = smallTalk + ".";
    struct Case {
        int sentences; // how many figure sentences the write-up holds
        int cut; // how many of them the check cuts
        bool longText; // the unchecked paragraph is in the write-up
        SessionSummary::Standing standing;
        const char* line; // the standing's log line, if any
    };
    const Case cases[] = {
        { 5, 5, true, SessionSummary::Standing::sound, nullptr }, // too few asked to mark the note
        { 6, 1, true, SessionSummary::Standing::sound, nullptr },
        { 6, 2, true, SessionSummary::Standing::trimmed, "write-up is trimmed: cut 33% of its own claims" },
        { 8, 2, true, SessionSummary::Standing::trimmed, "write-up is trimmed: cut 25% of its own claims" },
        { 10, 6, true, SessionSummary::Standing::unusable, "write-up is unusable: cut 60% of its own claims" },
        // A check that leaves half of the text or less is applied, and never gives a sound note.
        { 5, 5, false, SessionSummary::Standing::trimmed, "write-up is trimmed: cut 100% of its own claims" },
        { 10, 8, false, SessionSummary::Standing::unusable, "write-up is unusable: cut 80% of its own claims" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sentences << " sentences, " << c.cut << " cut, long " << c.longText);
        model = std::make_shared<ScriptedModel>();
        writer.model = model;
        const QString prose = (c.longText ? unchecked + "\n" : QString()) + figures.mid(0, c.sentences).join(' ');
        scriptWriteUp({ writeUpReply("Still deciding", "Still deciding\n" + prose) });
        const int cut = c.cut;
        model->handle(claimMarker, [cut](const ModelCall& call) {
            for (int i = 1; i <= cut; ++i) {
                if (call.user.contains(QStringLiteral("Figure %1 came").arg(100 * i)))
                    return ModelReply(R"({"supported": false})");
            }
            return ModelReply(R"({"supported": true})");
        });
        test::CapturedLog log;
        const auto summary = summarise(transcriptOf({ said }));
        EXPECT_EQ(model->count(claimMarker), c.sentences);
        EXPECT_EQ(summary.standing, c.standing);
        const QString kept = "Still deciding.\n" + (c.longText ? unchecked + "\n" : QString())
            + figures.mid(c.cut, c.sentences - c.cut).join(' ');
        if (c.standing == SessionSummary::Standing::unusable) {
            EXPECT_FALSE(summary.narrative);
        } else {
            EXPECT_EQ(summary.narrative, kept);
        }
        const QStringList lines = log.lines();
        const bool logged = std::any_of(lines.begin(), lines.end(), [](const QString& line) {
            return line.startsWith("write-up is ");
        });
        EXPECT_EQ(logged, c.line != nullptr);
        if (c.line) {
            EXPECT_TRUE(lines.contains(QString::fromUtf8(c.line))) << lines.join('\n').toStdString();
        }
    }
}
