#include "notes/summary_generator.h"

#include "notes_test_support.h"
#include "scripted_model.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace kestrove;
using namespace kestrove::test;
using fakes::ModelReply;
using fakes::ScriptedModel;

namespace {


QString jsonAnswer(const QString& outcome, const QString& writeUp)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject { { "outcome", outcome }, { "write_up", writeUp } }).toJson(QJsonDocument::Compact));
}

const QString transcript = QStringLiteral(
    "Hi, I'm after the white Corolla. It's 32,990 drive away. I've got about 30k to spend and 2 kids.");

struct WriteUpPass : ::testing::Test {
    std::shared_ptr<ScriptedModel> model = std::make_shared<ScriptedModel>();
    SummaryGenerator writer { model, 20000, {} };
    const QStringList accounts { "Part 1:\nThey looked at the Corolla.", "Part 2:\nThey asked about finance." };
    const SessionSummary record { .vehicleOfInterest = QStringLiteral("White Corolla") };

    SummaryGenerator::WrittenUp writeUp() { return test::await(writer.writeUp(accounts, record, transcript, "ROSTER")); }

    QString retryNote(const QString& invented) const
    {
        return "\n\nYour previous version contained numbers nobody said in the conversation: " + invented
            + ".\n\nWrite it again without them. Do not guess a model year, a price, a mileage or a date. If the "
              "facts above do not give you a number, do not use one.";
    }
};

} // namespace

TEST_F(WriteUpPass, NothingToWriteAsksNothing)
{
    const auto written = test::await(writer.writeUp({}, SessionSummary { .narrative = QStringLiteral("x") }, transcript, ""));
    EXPECT_EQ(written, SummaryGenerator::WrittenUp {});
    EXPECT_EQ(model->count(), 0);
}

TEST_F(WriteUpPass, UserTextCarriesRosterAccountsAndEveryFact)
{
    model->script(writeUpMarker, jsonAnswer("Still deciding", "Still deciding\n\nThe visit\nThey came in."));
    const SessionSummary everything {
        .vehicleOfInterest = QStringLiteral("White Corolla"),
        .partExchange = QStringLiteral("2015 Mazda 3"),
        .currentVehicle = QStringLiteral("Ute"),
        .needs = { "Room for 2 kids", "Towing" },
        .objections = { "Price" },
        .objectionHandling = { "Showed the finance" },
        .budgetSignals = { "About $30,000" },
        .finance = { "5 years" },
        .addOns = { "Tow bar", "Paint: declined, too expensive" },
        .competitors = { "Mazda 3" },
        .timeline = QStringLiteral("This month"),
        .decisionMakers = { "Partner" },
        .moneyTaken = QStringLiteral("$500 by card"),
        .outcome = QStringLiteral("Deposit taken"),
        .heldUpBy = { "Partner" },
        .repObservations = { "Asked for the sale" },
        .missedOpportunities = { "Warranty" },
        .nextSteps = { "Ring Friday" },
        .promises = { "Full tank" },
        .gaps = { Gap { 0, 300 }, Gap { 400, 1100 } },
    };
    const auto written = test::await(writer.writeUp(accounts, everything, transcript, "ROSTER"));
    EXPECT_EQ(written, (SummaryGenerator::WrittenUp { "Still deciding\n\nThe visit\nThey came in.", "Still deciding" }));
    const auto calls = model->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].expectsJSON);
    EXPECT_EQ(calls[0].user,
        "ROSTER\n\nAccounts of the conversation:\n\nPart 1:\nThey looked at the Corolla.\n\nPart 2:\nThey asked about "
        "finance.\n\nFacts drawn from it:\n\n"
        "Looking at: White Corolla\nTrading in: 2015 Mazda 3\nCurrently drives: Ute\nTiming: This month\n"
        "Outcome: Deposit taken\nMONEY TAKEN: $500 by card\nNeed: Room for 2 kids\nNeed: Towing\nObjection: Price\n"
        "Answered with: Showed the finance\nMoney: About $30,000\nFinance: 5 years\nAdd-on: Tow bar\n"
        "Add-on: Paint: declined, too expensive\n\nVAS pitched — reproduce exactly:\nPaint — declined, too expensive\n"
        "Also considering: Mazda 3\nDecides: Partner\nHeld up by: Partner\nObserved: Asked for the sale\n"
        "Raised, not picked up: Warranty\nAgreed next: Ring Friday\nAway from the desk 5 minutes\n"
        "Away from the desk 12 minutes (likely test drive)");
    EXPECT_EQ(QCryptographicHash::hash(calls[0].system.toUtf8(), QCryptographicHash::Sha256).toHex(),
        "a9d47f2e584ffee6623f28dd2bcd1913801e1d132649b667f421c46ff5547312");
    EXPECT_EQ(calls[0].system.toUtf8().size(), 8246);
}

TEST_F(WriteUpPass, GroundedProseComesBackTrimmedWithItsOutcomeAfterOneCall)
{
    model->script(writeUpMarker, jsonAnswer("Sold", "\n Sold\n\nThe visit\nThe Corolla at $32,990 for 2 kids. \n"));
    EXPECT_EQ(writeUp(), (SummaryGenerator::WrittenUp { "Sold\n\nThe visit\nThe Corolla at $32,990 for 2 kids.", "Sold" }));
    EXPECT_EQ(model->count(), 1);
}

TEST_F(WriteUpPass, AnInventedNumberIsNamedInOneRetry)
{
    model->script(writeUpMarker,
        { jsonAnswer("Sold", "Sold\n\nA 2019 Corolla for 45,000."), jsonAnswer("No decision", "No decision\n\nA Corolla.") });
    test::CapturedLog log;
    EXPECT_EQ(writeUp(), (SummaryGenerator::WrittenUp { "No decision\n\nA Corolla.", "No decision" }));
    const auto calls = model->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].user, calls[0].user + retryNote("2019, 45000"));
    EXPECT_EQ(log.lines(), QStringList({ "attempt 1: invented 2019, 45000" }));
}

TEST_F(WriteUpPass, TheThirdAnswerIsKeptOnlyInSalvagedForm)
{
    const QString third = QStringLiteral("Sold\nThe Corolla is $32,990 drive away and it suits them well. It has 45,000 km.");
    model->script(writeUpMarker,
        { jsonAnswer("Sold", "It was 2019."), jsonAnswer("Sold", "It was 2020."), jsonAnswer("Sold", third) });
    test::CapturedLog log;
    EXPECT_EQ(writeUp(),
        (SummaryGenerator::WrittenUp { "Sold\nThe Corolla is $32,990 drive away and it suits them well", std::nullopt }));
    const auto calls = model->calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].user, calls[0].user + retryNote("2020"));
    EXPECT_EQ(log.lines(),
        QStringList({ "attempt 1: invented 2019", "attempt 2: invented 2020",
            "salvaged the write-up by cutting ungrounded sentences" }));
}

TEST_F(WriteUpPass, AThirdAnswerMostlyUngroundedIsDropped)
{
    model->script(writeUpMarker,
        { jsonAnswer("Sold", "It was 2019."), jsonAnswer("Sold", "It was 2020."),
            jsonAnswer("Sold", "Good. It was a 2021 model with 45,000 km and a 2018 service.") });
    test::CapturedLog log;
    EXPECT_EQ(writeUp(), SummaryGenerator::WrittenUp {});
    EXPECT_EQ(log.lines().last(), "too much of the write-up was ungrounded to salvage");
}

TEST_F(WriteUpPass, UnreadableAnswersEndThePass)
{
    model->script(writeUpMarker, jsonAnswer("Sold", "   "));
    {
        test::CapturedLog log;
        EXPECT_EQ(writeUp(), SummaryGenerator::WrittenUp {});
        EXPECT_EQ(model->count(), 1); // no retry for an unreadable answer
        const QString answer = jsonAnswer("Sold", "   ");
        EXPECT_EQ(log.lines(), QStringList({ "write-up unreadable: " + answer }));
    }
    model->clearCalls();
    model->script(writeUpMarker, { jsonAnswer("Sold", "It was 2019."), jsonAnswer("Sold", "It was 2020."), "" });
    test::CapturedLog log;
    EXPECT_EQ(writeUp(), SummaryGenerator::WrittenUp {});
    EXPECT_EQ(model->count(), 3);
    EXPECT_EQ(log.lines().last(), "write-up unreadable after two attempts");
}

TEST_F(WriteUpPass, ALongUnreadableAnswerIsLoggedByItsFirst200Characters)
{
    const QString answer = "{\"write_up\": \"" + QString(300, QLatin1Char(' ')) + "\"}";
    model->script(writeUpMarker, answer);
    test::CapturedLog log;
    EXPECT_EQ(writeUp(), SummaryGenerator::WrittenUp {});
    EXPECT_EQ(log.lines(), QStringList({ "write-up unreadable: " + answer.left(200) }));
}

TEST_F(WriteUpPass, AModelErrorAtAnyAttemptIsThrown)
{
    model->script(writeUpMarker, { jsonAnswer("Sold", "It was 2019."), ModelReply::unreachable() });
    EXPECT_THROW(writeUp(), LanguageModelError);
    EXPECT_EQ(model->count(), 2);
}

TEST(ReadWriteUp, ReadsJsonElseRecoversProse)
{
    const QString prose121 = QString(120, QLatin1Char('a')) + "b";
    struct Case {
        QString answer;
        SummaryGenerator::WriteUp expected;
    };
    const std::vector<Case> cases {
        { R"({"outcome": "Sold", "write_up": "Sold\n\nThe visit"})", { "Sold", "Sold\n\nThe visit" } },
        { "<think>{\"write_up\": \"no\"}</think>```json\n{\"outcome\": null, \"write_up\": \"Text\"}\n```",
            { std::nullopt, "Text" } },
        // Prose under its key is kept even when another key has the wrong type.
        { R"({"outcome": 3, "write_up": "Deposit taken\n\nThe visit"})", { std::nullopt, "Deposit taken\n\nThe visit" } },
        // Not JSON: the prose is recovered when it is long enough.
        { "Here it is: " + prose121, { std::nullopt, "Here it is: " + prose121 } },
        { prose121, { std::nullopt, prose121 } },
        { prose121.left(120), {} },
        { R"({"outcome": "Sold", "write_up": ""})", {} },
        // Broken JSON: key, quotes, braces and escaped line feeds are cleaned away.
        { "```json\n{\"write_up\": \"" + prose121 + "\\n\\nMore", { std::nullopt, prose121 + "\n\nMore" } },
        // Cut off in the shape asked for, outcome first or last: the outcome is not filed as prose.
        { "{\"outcome\": \"Sold\", \"write_up\": \"" + prose121 + "\\n\\nMore", { std::nullopt, prose121 + "\n\nMore" } },
        { "{\"write_up\": \"" + prose121 + "\", \"outcome\": \"Deposit \\\"taken\\\"\"", { std::nullopt, prose121 } },
        { "{\"outcome\": 3, \"write_up\": \"" + prose121, { std::nullopt, prose121 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SummaryGenerator::readWriteUp(c.answer), c.expected) << c.answer.toStdString();
}
