#include "pipeline/disposition.h"

#include "test_support.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using Outcome = QueuedSession::Outcome;

SessionSummary named()
{
    SessionSummary summary;
    summary.customerNames = QStringList { QStringLiteral("Ana") };
    return summary;
}

QString followUp(const SessionSummary& summary, std::optional<Outcome> said = std::nullopt)
{
    return Disposition { summary, std::nullopt, said }.properties().value("marketplace___follow_up_disposition").toString();
}

TEST(Disposition, AnEmptyRecordWritesNothing)
{
    SessionSummary empty;
    empty.narrative = QStringLiteral("They looked around.");
    EXPECT_TRUE((Disposition { empty, QStringLiteral("Sam"), Outcome::sold }.properties().isEmpty()));
    EXPECT_TRUE((Disposition { empty, std::nullopt, std::nullopt }.describesAVisit()));
    EXPECT_FALSE((Disposition { SessionSummary {}, std::nullopt, std::nullopt }.describesAVisit()));
}

TEST(Disposition, WritesEveryPropertyThatTheRecordAnswers)
{
    SessionSummary summary = named();
    summary.narrative = QStringLiteral("  Drove the Hilux.\n");
    summary.partExchange = QStringLiteral("2015 Corolla");
    summary.addOns = QStringList { QStringLiteral("Tint: declined"), QStringLiteral("Service plan: taken") };
    EXPECT_EQ(Disposition({ summary, QStringLiteral("Sam Rep"), Outcome::deciding }).properties(),
        test::props(R"({"test_drive_status": "Test Drive Done",
            "marketplace___follow_up_disposition": "TD done, customer needs time to decide",
            "ewvas_sold": true, "tradein_included": "Yes", "test_drive_notes": "Drove the Hilux.",
            "sales_associate_name": "Sam Rep"})"));

    const QJsonObject bare = Disposition { named(), QString(), std::nullopt }.properties();
    EXPECT_EQ(bare.keys(), (QStringList { "marketplace___follow_up_disposition", "test_drive_status" }));
}

TEST(Disposition, TheRepsOutcomeComesFirstThenTheRecordsRules)
{
    EXPECT_EQ(followUp(named(), Outcome::sold), "Deposit paid");
    EXPECT_EQ(followUp(named(), Outcome::noDeal), "Deposit not paid follow up required");

    struct Case {
        const char* money;
        const char* outcome;
        const char* heldUp;
        const char* objection;
        const char* text;
    } cases[] = {
        { "$500 deposit", nullptr, nullptr, "the price", "Deposit paid" },
        { nullptr, nullptr, nullptr, "Wants a better PRICE", "Customer wants to negotiate on price" },
        { nullptr, nullptr, nullptr, "Negotiating on the trade", "Customer wants to negotiate on price" },
        { nullptr, nullptr, "price of the extras", nullptr, "Customer wants to negotiate on price" },
        { nullptr, "Still deciding", nullptr, nullptr, "TD done, customer needs time to decide" },
        { nullptr, nullptr, "Wants to think it over", nullptr, "TD done, customer needs time to decide" },
        { nullptr, "Left happy", nullptr, "colour", "Deposit not paid follow up required" },
    };
    for (const Case& c : cases) {
        SessionSummary summary = named();
        if (c.money)
            summary.moneyTaken = QString::fromUtf8(c.money);
        if (c.outcome)
            summary.outcome = QString::fromUtf8(c.outcome);
        if (c.heldUp)
            summary.heldUpBy = QStringList { QString::fromUtf8(c.heldUp) };
        if (c.objection)
            summary.objections = QStringList { QString::fromUtf8(c.objection) };
        EXPECT_EQ(followUp(summary), QString::fromUtf8(c.text)) << c.text;
    }
}

TEST(Disposition, ValueAddedProductsAreSoldDeclinedOrUnsaid)
{
    struct Case {
        QStringList addOns;
        std::optional<bool> sold;
    } cases[] = {
        { { "Tint: declined", "Service plan: taken" }, true },
        { { "Tint: declined, too expensive" }, false },
        { { "Tint: not taken", "Mats: no thanks" }, false }, // "not taken" is no sale
        { { "Tint: unsold", "Mats: not accepted" }, std::nullopt },
        { { "Tint: accepted" }, true },
        { { "Tint: still open" }, std::nullopt },
        { { "Tint declined" }, std::nullopt }, // no ": ", not a product line
        { {}, std::nullopt },
    };
    for (const Case& c : cases) {
        SessionSummary summary = named();
        summary.addOns = c.addOns;
        EXPECT_EQ(Disposition::vasSold(summary), c.sold) << c.addOns.join(" | ").toStdString();
    }
}

TEST(Disposition, ATradeInIsYesWhenNamedAndNoWhenRuledOut)
{
    struct Case {
        std::optional<QString> partExchange;
        QStringList nextSteps;
        std::optional<QString> answer;
    } cases[] = {
        { "Hilux", {}, "Yes" },
        { "  Hi \n", {}, std::nullopt },
        { "unclear", {}, std::nullopt },
        { "Unknown model", { "Selling hers privately" }, "No" },
        { "123", {}, std::nullopt },
        { std::nullopt, { "No trade, cash buyer" }, "No" },
    };
    for (const Case& c : cases) {
        SessionSummary summary = named();
        summary.partExchange = c.partExchange;
        summary.nextSteps = c.nextSteps;
        EXPECT_EQ(Disposition::tradeIn(summary), c.answer) << c.partExchange.value_or("-").toStdString();
    }
}

TEST(Disposition, ALongNarrativeIsCutWithoutSplittingACharacter)
{
    SessionSummary summary = named();
    summary.narrative = QString(60000, u'a');
    EXPECT_EQ(Disposition::notes(summary), summary.narrative);

    // 59,999 letters and then an emoji, a surrogate pair: the 60,000th character is kept whole.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x9A\x97");
    summary.narrative = QString(59999, u'a') + emoji + u'b';
    EXPECT_EQ(Disposition::notes(summary), QString(59999, u'a') + emoji + "\n\n(continues in the note on this deal)");

    summary.narrative = QStringLiteral(" \n ");
    EXPECT_FALSE(Disposition::notes(summary));
}

TEST(Disposition, TheNotesNeverPassWhatTheCrmTakes)
{
    // 40,000 characters, each an "e" and its accent as a mark of its own: 80,000 UTF-16 units.
    SessionSummary summary = named();
    summary.narrative = QStringLiteral("e\u0301").repeated(40000);
    const QString continues = "\n\n(continues in the note on this deal)";
    const std::optional<QString> notes = Disposition::notes(summary);
    ASSERT_TRUE(notes);
    EXPECT_LE(notes->size(), 65536);
    EXPECT_GT(notes->size(), 65536 - 2 - continues.size());
    ASSERT_TRUE(notes->endsWith(continues));
    const QString kept = notes->chopped(continues.size());
    EXPECT_EQ(kept, QStringLiteral("e\u0301").repeated(kept.size() / 2)); // no accent parted from its letter
}

} // namespace
} // namespace kestrove
