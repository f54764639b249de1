#include "notes/summary_generator.h"

#include "notes_test_support.h"

#include <gtest/gtest.h>

using namespace kestrove;

namespace {

std::optional<QString> none = std::nullopt;

std::optional<QString> text(const char* value)
{
    return QString::fromUtf8(value);
}

} // namespace

TEST(WriteUpCleanUp, MoneyTakenClosesTheOutcome)
{
    struct Case {
        std::optional<QString> outcome;
        std::optional<QString> money;
        std::optional<QString> expected;
        bool logged;
    };
    const Case cases[] = {
        { text("Still deciding"), text("$500 by card"), text("Deposit taken"), true },
        { none, text("$500 by card"), text("Deposit taken"), true },
        { text("Sold"), text("$500 by card"), text("Sold"), false },
        { text("Deposit Taken today"), text("$500"), text("Deposit Taken today"), false },
        { text("No decision"), none, text("No decision"), false },
        { none, none, none, false },
    };
    for (const Case& c : cases) {
        test::CapturedLog log;
        EXPECT_EQ(SummaryGenerator::reconciled(c.outcome, c.money), c.expected);
        const QStringList expectedLines = c.logged
            ? QStringList { QStringLiteral("outcome upgraded to Deposit taken — money changed hands") }
            : QStringList {};
        EXPECT_EQ(log.lines(), expectedLines);
    }
}

TEST(WriteUpCleanUp, PaperworkOutcomeNeedsAPaperworkWord)
{
    {
        test::CapturedLog log;
        EXPECT_EQ(SummaryGenerator::grounded(text("Paperwork started"), "They liked the car and went home."),
            "Still deciding");
        EXPECT_EQ(log.lines(),
            QStringList { "outcome downgraded from Paperwork started — nothing in the recording says any was" });
    }
    // "sign" inside "design" counts as said: the test is a plain substring test.
    EXPECT_EQ(SummaryGenerator::grounded(text("Paperwork started"), "I love the DESIGN of it"), "Paperwork started");
    EXPECT_EQ(SummaryGenerator::grounded(text("Paperwork started"), "I'll do the pre-approval tonight"),
        "Paperwork started");
    EXPECT_EQ(SummaryGenerator::grounded(text("Still deciding"), ""), "Still deciding");
    EXPECT_EQ(SummaryGenerator::grounded(none, ""), none);
}

TEST(WriteUpCleanUp, LeadingPutsTheOutcomeFirst)
{
    struct Case {
        std::optional<QString> text;
        std::optional<QString> line;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        { text("Deposit taken\n\nThe visit"), text("deposit taken"), text("Deposit taken\n\nThe visit") },
        { text(" \tDeposit taken \nThe visit"), text("Deposit taken"), text(" \tDeposit taken \nThe visit") },
        { text("No decision\n\nThe visit"), text("Deposit taken"), text("Deposit taken\n\nThe visit") },
        { text("The customer came in for a look\nMore"), text("Sold"),
            text("Sold\n\nThe customer came in for a look\nMore") },
        { text("\nThe visit"), text("Sold"), text("Sold\n\n\nThe visit") }, // a blank first line is not an outcome
        { text("The visit"), text(""), text("The visit") },
        { text("The visit"), none, text("The visit") },
        { none, text("Sold"), none },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SummaryGenerator::leading(c.text, c.line), c.expected) << c.text.value_or("(none)").toStdString();
}

TEST(WriteUpCleanUp, SplicingFactsPlacesRecordedFiguresBeforeObjections)
{
    const SessionSummary facts {
        .budgetSignals = { "About $30,000" },
        .finance = { "Wants 5 years" },
        .addOns = { "Paint: declined, too expensive", "Dashcam" },
    };
    EXPECT_EQ(SummaryGenerator::splicingFacts(text("Sold\n\nThe visit\nThey came.\nObjections\nPrice."), facts),
        "Sold\n\nThe visit\nThey came.\nThe car and the numbers\n- About $30,000\n- Wants 5 years\n\nVAS pitched\n"
        "- Paint — declined, too expensive\n\nObjections\nPrice.");
    // Without an Objections heading the block goes at the end, trimmed.
    EXPECT_EQ(SummaryGenerator::splicingFacts(text("Sold\n\nThe visit"), SessionSummary { .finance = { "Cash" } }),
        "Sold\n\nThe visit\n\nThe car and the numbers\n- Cash");
    EXPECT_EQ(SummaryGenerator::splicingFacts(text("The visit"), SessionSummary { .addOns = { "Dashcam" } }),
        "The visit");
    EXPECT_EQ(SummaryGenerator::splicingFacts(none, facts), none);
}

TEST(WriteUpCleanUp, SanitisingUnitsCorrectsWhatNobodySaid)
{
    struct Case {
        const char* text;
        const char* transcript;
        const char* expected;
    };
    const Case cases[] = {
        { "Trade offered at £2,000 or €1,900.", "", "Trade offered at $2,000 or $1,900." },
        { "Priced at US$500 and USD 20 and AUD 30.", "", "Priced at $500 and $20 and $30." },
        { "A deposit of $£500.", "", "A deposit of $500." },
        { "It has $85,000 on the clock and costs $20,000.", "", "It has 85,000 on the clock and costs $20,000." },
        { "The $ figure: $120,000 on the odo", "", "The  figure: 120,000 on the odo" },
        { "It has done 120,000 miles. Mile after mile.", "", "It has done 120,000 km. km after km." },
        { "Low mileage, 50 Miles-ish.", "", "Low mileage, 50 km-ish." },
        { "It has done 120,000 miles.", "Done about 120,000 miles on it", "It has done 120,000 miles." },
        { "Finance agreed. Rate of 7.5 percent. Term 5 years.", "", "Finance agreed. Term 5 years." },
        { "Rate of 7.5%. Term 5 years.", "", "Term 5 years." },
        { "Rate of 7.5 percent. Term 5 years.", "it's seven point five per cent... no, 7.5%",
            "Rate of 7.5 percent. Term 5 years." },
        { "Line one\nRate is 5%", "", "Line one\n" },
        // Every mile word on a long line, each only where it stands whole.
        { "It did 40 miles, 60 miles and 80 milesé, 5 Miles; a milestone for 9 Mile.", "",
            "It did 40 km, 60 km and 80 milesé, 5 km; a milestone for 9 km." },
        { "He drove miles miles  miles\tmiles", "", "He drove km km  km\tmiles" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SummaryGenerator::sanitisingUnits(QString::fromUtf8(c.text), QString::fromUtf8(c.transcript)),
            QString::fromUtf8(c.expected))
            << c.text;
    }
}

TEST(WriteUpCleanUp, WithoutRepeatsDropsOnlyLongLinesSeenBefore)
{
    const QString forty(40, QLatin1Char('a'));
    const QString fortyOne = QStringLiteral("The customer asked twice about the tow b.");
    ASSERT_EQ(fortyOne.size(), 41);
    const QString text = QStringList { "Objections", forty, fortyOne, "", "Objections", forty,
        "  " + fortyOne.toUpper() + " ", "" }
                             .join('\n');
    EXPECT_EQ(SummaryGenerator::withoutRepeats(text),
        QStringList({ "Objections", forty, fortyOne, "", "Objections", forty, "" }).join('\n'));
    // Characters are counted as a reader sees them: 40 accented letters made of two code points each.
    QString accented;
    for (int i = 0; i < 40; ++i)
        accented += QString::fromUtf8("e\xCC\x81");
    EXPECT_EQ(SummaryGenerator::withoutRepeats(accented + "\n" + accented), accented + "\n" + accented);
}

TEST(WriteUpCleanUp, DealerShorthandBecomesAPriceOnlyNearMoneyTalk)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        { "they'd give you 18.5 for it", "they'd give you $18,500 for it" },
        { "the price is 22.9", "the price is $22,900" },
        { "the price is 22.9 or 21.5 if you pay today", "the price is $22,900 or $21,500 if you pay today" },
        { "we could do 08.5 on the changeover", "we could do $8,500 on the changeover" },
        { "the price is 0.5 or 100.5", "the price is 0.5 or 100.5" },
        { "the engine is a 2.4 and it's lovely", "the engine is a 2.4 and it's lovely" },
        { "a rate of 7.5 percent", "a rate of 7.5 percent" },
        { "the price includes 5.5% off", "the price includes 5.5% off" },
        // A rate next to money talk is still a rate.
        { "a rate of 7.5 percent on the repayments", "a rate of 7.5 percent on the repayments" },
        { "a rate of 7.5 per cent on the repayments", "a rate of 7.5 per cent on the repayments" },
        { "a rate of 7.5 % on the repayments", "a rate of 7.5 % on the repayments" },
        // A figure that already carries a dollar sign or its own magnitude is left as it is.
        { "they'd give you $18.5 for it", "they'd give you $18.5 for it" },
        { "they'd give you 9.5 thousand for it", "they'd give you 9.5 thousand for it" },
        { "they'd give you 9.5k for it", "they'd give you 9.5k for it" },
        { "the price is 1.5 million", "the price is 1.5 million" },
        { "they'd give you 18.5 grand", "they'd give you 18.5 grand" },
        // A measure near money talk is still a measure.
        { "the 2.4 litre is priced at 22.9", "the 2.4 litre is priced at $22,900" },
        { "the price of the 1.5L turbo and the 2.0 L", "the price of the 1.5L turbo and the 2.0 L" },
        { "pay it off over 4.5 years", "pay it off over 4.5 years" },
        { "we'd put 18.5 on it with 85.5 km on the clock", "we'd put $18,500 on it with 85.5 km on the clock" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SummaryGenerator::expandingDealerShorthand(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected))
            << c.text;

    // Money talk counts within 60 characters of the figure, not beyond.
    const QString near = "give" + QString(56, ' ') + "18.5";
    EXPECT_EQ(SummaryGenerator::expandingDealerShorthand(near), "give" + QString(56, ' ') + "$18,500");
    const QString far = "give" + QString(57, ' ') + "18.5";
    EXPECT_EQ(SummaryGenerator::expandingDealerShorthand(far), far);
    const QString after = "18.5" + QString(55, ' ') + "price";
    EXPECT_EQ(SummaryGenerator::expandingDealerShorthand(after), "$18,500" + QString(55, ' ') + "price");
    const QString farAfter = "18.5" + QString(56, ' ') + "price";
    EXPECT_EQ(SummaryGenerator::expandingDealerShorthand(farAfter), farAfter);
}

TEST(WriteUpCleanUp, DealerShorthandReadsEachFigureWithTheLaterOnesAlreadyPrices)
{
    // The words after a figure are read as the text stands once the later figures are prices, which
    // are three characters longer: 47 accented letters (two code points each) leave "give" inside
    // the first figure's window only before "12.5" is written out.
    const QString accents = QStringLiteral("e\u0301").repeated(47);
    EXPECT_EQ(SummaryGenerator::expandingDealerShorthand("18.5 " + accents + " 12.5 give"),
        "18.5 " + accents + " $12,500 give");
    const QString letters(44, QLatin1Char('x'));
    EXPECT_EQ(SummaryGenerator::expandingDealerShorthand("18.5 " + letters + " 12.5 give"),
        "$18,500 " + letters + " $12,500 give");
    // One word of money talk reaches only so far along a run of figures.
    EXPECT_EQ(SummaryGenerator::expandingDealerShorthand(
                  "pay 1.5 2.5 3.5 4.5 5.5 6.5 7.5 8.5 9.5 10.5 11.5 12.5 13.5 14.5 15.5 16.5 17.5 18.5 19.5 20.5 21.5"),
        "pay $1,500 $2,500 $3,500 $4,500 $5,500 $6,500 $7,500 $8,500 $9,500 $10,500 $11,500 $12,500 $13,500 $14,500 "
        "15.5 16.5 17.5 18.5 19.5 20.5 21.5");
    // Flags, a letter whose lower case is two code points, and a sign that joins the figure after it.
    EXPECT_EQ(SummaryGenerator::expandingDealerShorthand(
                  QStringLiteral("price \U0001F1E6\U0001F1FA\U0001F1E6 18.5, \u0130\u0130 12.5 then \u06003.5 offer")),
        QStringLiteral("price \U0001F1E6\U0001F1FA\U0001F1E6 $18,500, \u0130\u0130 $12,500 then \u0600$3,500 offer"));
}

TEST(WriteUpCleanUp, SurroundingCountsCharactersAndStopsAtTheEnds)
{
    const QString text = QStringLiteral("ab") + QString::fromUtf8("\xF0\x9F\x9A\x97") + QStringLiteral("cdXYZefgh");
    const qsizetype x = text.indexOf('X');
    EXPECT_EQ(SummaryGenerator::surrounding(text, x, x + 3, 3), QString::fromUtf8("\xF0\x9F\x9A\x97") + "cdXYZefg");
    EXPECT_EQ(SummaryGenerator::surrounding(text, x, x + 3, 60), text);
    EXPECT_EQ(SummaryGenerator::surrounding(text, 0, 0, 0), "");
}

TEST(WriteUpCleanUp, MatchingFormKeepsOnlyWords)
{
    EXPECT_EQ(SummaryGenerator::forMatching("I'll pay $500, OK?"), "ill pay 500 ok");
    EXPECT_EQ(SummaryGenerator::forMatching(QString::fromUtf8("  We\xE2\x80\x99ll  DO\n-the–TINT ")),
        "well do the tint");
    EXPECT_EQ(SummaryGenerator::forMatching("?!"), "");
}

TEST(WriteUpCleanUp, OwnTradeNeedsATradeWordAndAFirstPersonNotTheDealer)
{
    struct Case {
        const char* transcript;
        bool expected;
    };
    const Case cases[] = {
        { "I want to trade my Corolla", true },
        { "Hello. What would you give me if we part-exchange it?", true },
        { "we take trade-ins", false }, // the dealership's own trading
        { "We bought it from the owner when they traded it in to us", false },
        { "they're trading in a ute", false }, // nobody speaking of their own car
        { "I. Trade", false }, // the first person and the trade word are in different sentences
        { "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SummaryGenerator::mentionsOwnTrade(QString::fromUtf8(c.transcript)), c.expected) << c.transcript;
}

TEST(WriteUpCleanUp, RealNamesDropPlaceholdersAndLowerCaseNames)
{
    EXPECT_EQ(SummaryGenerator::realNames(
                  { "the customer", "Sarah", "John's wife", "sarah", "Carepa", "", "Customer Ana", "N/A", "Raj" }),
        QStringList({ "Sarah", "Raj" }));
}
