#include "notes/summary_generator.h"

#include "notes_test_support.h"

#include <gtest/gtest.h>

using namespace kestrove;

using FigureRole = SummaryGenerator::FigureRole;

TEST(GroundingRules, SentencesEndInAFullStopAndKeepDecimalsWhole)
{
    struct Case {
        const char* text;
        QStringList expected;
    };
    const Case cases[] = {
        { "Can they do 500 a month? Yes!", { "Can they do 500 a month.", "Yes." } },
        { "  One.\tTwo . ..", { "One.", "Two." } },
        { "Line one\nline two.", { "Line one\nline two." } }, // newlines do not split
        { "Finance at 7.5% over 5 years.", { "Finance at 7.5% over 5 years." } },
        { "It was $1.5k. The 2.4 litres.", { "It was $1.5k.", "The 2.4 litres." } },
        { "They paid 500. 20 more later.", { "They paid 500.", "20 more later." } },
        { "Ends with a digit 5.", { "Ends with a digit 5." } },
        { "", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SummaryGenerator::sentences(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(GroundingRules, NumbersAreRunsOfTwoOrMoreDigitsWithoutCommas)
{
    EXPECT_EQ(SummaryGenerator::numbers("$18,500 drive away"), QStringList({ "18500" }));
    EXPECT_EQ(SummaryGenerator::numbers("5.2 litres, 3 kids"), QStringList());
    EXPECT_EQ(SummaryGenerator::numbers("2019 and 2020, then 2019"), QStringList({ "2019", "2020", "2019" }));
    EXPECT_EQ(SummaryGenerator::numbers("rego45k"), QStringList({ "45" }));
}

TEST(GroundingRules, NumberWordRunsNeedTwoWords)
{
    EXPECT_EQ(SummaryGenerator::numberWordRuns("the price is forty five thousand and the"),
        QStringList({ "forty five thousand and" }));
    EXPECT_EQ(SummaryGenerator::numberWordRuns("45 thousand"), QStringList({ "45 thousand" }));
    EXPECT_EQ(SummaryGenerator::numberWordRuns("just twenty"), QStringList());
    EXPECT_EQ(SummaryGenerator::numberWordRuns("Forty-Five, then double oh seven"),
        QStringList({ "forty five", "double oh seven" }));
}

TEST(GroundingRules, GroundedNumbersCountDigitsThousandsAndSpokenNumbers)
{
    const auto grounded = SummaryGenerator::groundedNumbers(
        "Budget is $45,000. They offered 18k, maybe 19 K. Drive away forty five thousand, or four hundred and "
        "fifty thousand. 7 seats.");
    for (const char* said : { "45000", "18000", "19000", "18", "19" })
        EXPECT_TRUE(grounded.contains(said)) << said;
    // Spoken runs give at most five digits; "four hundred and fifty thousand" reads as 40050000.
    EXPECT_FALSE(grounded.contains("40050000"));
    EXPECT_FALSE(grounded.contains("7"));
    EXPECT_TRUE(SummaryGenerator::groundedNumbers("eighteen thousand").contains("18000"));
    EXPECT_TRUE(SummaryGenerator::groundedNumbers("").isEmpty());
}

TEST(GroundingRules, DiscardingUngroundedDropsItemsWithUnsaidNumbers)
{
    const SessionSummary record {
        .narrative = QStringLiteral("Budget of $99,000"),
        .vehicleOfInterest = QStringLiteral("2019 Corolla"),
        .partExchange = QStringLiteral("2015 Mazda 3"),
        .needs = { "Room for 3 kids", "Tows 2500 kg" },
        .budgetSignals = { "Budget of $38,000 drive away", "Budget $45,000", "About 18k" },
        .moneyTaken = QStringLiteral("$777 by card"),
        .outcome = QStringLiteral("Still deciding"),
        .promises = { "Full tank and 500 km of fuel" },
    };
    test::CapturedLog log;
    const auto kept = SummaryGenerator::discardingUngrounded(
        record, "We can do 45,000. The 2019 Corolla. It tows 2,500 kilos. Your budget was 18k?");
    EXPECT_EQ(kept.budgetSignals, QStringList({ "Budget $45,000", "About 18k" }));
    EXPECT_EQ(kept.needs, QStringList({ "Room for 3 kids", "Tows 2500 kg" }));
    EXPECT_EQ(kept.vehicleOfInterest, "2019 Corolla");
    EXPECT_FALSE(kept.partExchange);
    EXPECT_EQ(kept.outcome, "Still deciding");
    // Fields never filtered keep their unsaid numbers.
    EXPECT_EQ(kept.narrative, record.narrative);
    EXPECT_EQ(kept.moneyTaken, record.moneyTaken);
    EXPECT_EQ(kept.promises, record.promises);
    EXPECT_EQ(log.lines(),
        QStringList({ "dropped \"Budget of $38,000 drive away\" — 38000 not said",
            "dropped \"2015 Mazda 3\" — 2015 not said" }));
}

TEST(GroundingRules, RemovingUngroundedSentencesKeepsSaidOnes)
{
    const QString line = QStringLiteral("Trade offered at $9,000. Finance at 7.5%.");
    EXPECT_EQ(SummaryGenerator::removingUngroundedSentences(line, { "9000" }), line);
    EXPECT_EQ(SummaryGenerator::removingUngroundedSentences(line, {}), "Finance at 7.5%.");
    EXPECT_EQ(SummaryGenerator::removingUngroundedSentences("Finance at 7.5%. Trade offered at $9,000.", {}),
        "Finance at 7.5%"); // the last piece dropped takes the closing point with it
    EXPECT_EQ(SummaryGenerator::removingUngroundedSentences("Objections\nPrice was 30000\nThe visit", {}),
        "Objections\n\nThe visit");
}

TEST(GroundingRules, FigureRolesComeFromTheWordsAroundThem)
{
    const auto roles = SummaryGenerator::figureRoles(
        "He has 85,000 km on it. They'd give you 12,000 for it. Number 4321 please. It's priced at 32,990. "
        "Later: 4321 on the clock.");
    EXPECT_EQ(roles.value("85000"), FigureRole::mileage);
    EXPECT_EQ(roles.value("12000"), FigureRole::tradeIn);
    EXPECT_EQ(roles.value("32990"), FigureRole::price);
    EXPECT_EQ(roles.value("4321"), FigureRole::mileage); // unknown at first, given a role later
    // The first role a figure is given sticks.
    EXPECT_EQ(SummaryGenerator::figureRoles("Priced at 500. I reckons it's worth 500").value("500"), FigureRole::price);
    EXPECT_TRUE(SummaryGenerator::figureRoles("").isEmpty());
}

TEST(GroundingRules, ClaimedRoleReadsTheWrittenSentence)
{
    struct Case {
        const char* figure;
        const char* sentence;
        FigureRole expected;
    };
    const Case cases[] = {
        { "85000", "It has done 85,000 km.", FigureRole::mileage },
        { "12000", "They got a trade valuation of 12,000.", FigureRole::tradeIn },
        { "32990", "The car is priced at 32,990.", FigureRole::price },
        { "60000", "The odometer reads 60000.", FigureRole::mileage },
        { "500", "Something about 500 dollars.", FigureRole::unknown },
        { "777", "No such figure.", FigureRole::unknown },
        // Only the last 28 characters before the figure count.
        { "900", "The price was mentioned in a long aside and 900.", FigureRole::unknown },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SummaryGenerator::claimedRole(c.figure, c.sentence), c.expected) << c.sentence;
}

TEST(GroundingRules, CheckingFigureRolesCutsMislabelledFigures)
{
    const QString transcript = QStringLiteral("it's priced at 32,990 drive away");
    {
        test::CapturedLog log;
        EXPECT_EQ(SummaryGenerator::checkingFigureRoles(
                      "Objections\nThe trade valuation was $32,990. They liked it.\nFinance at 7.5% over 5 years.",
                      transcript),
            "Objections.\nThey liked it.\nFinance at 7.5% over 5 years.");
        EXPECT_EQ(log.lines(), QStringList({ "cut — 32990 was price, written as tradeIn" }));
    }
    EXPECT_EQ(SummaryGenerator::checkingFigureRoles("The trade valuation was $32,990.", "we said 32,990"),
        "The trade valuation was $32,990.");
    // Each figure is judged where it is first written, inside a longer number too ("1234" in
    // "51234"), around letters whose lower case is longer and digits outside the plain ones.
    const QString heard = QStringLiteral("it's priced at 32,990 drive away. the trade is 85,000 and 123 km on the "
                                         "clock, 1234 costs");
    {
        test::CapturedLog log;
        EXPECT_EQ(SummaryGenerator::checkingFigureRoles(
                      "The trade valuation was $51,234 and the price was 1,234, then 5123 and 1234 km. Fine.", heard),
            "Fine.");
        EXPECT_EQ(log.lines(), QStringList({ "cut — 1234 was mileage, written as tradeIn" }));
    }
    const QString dotted = QStringLiteral("Asking \u0130\u0130\u0130\u0130 price of 32,990 \u0130 for it and trade 32,990 again.");
    EXPECT_EQ(SummaryGenerator::checkingFigureRoles(dotted, heard), dotted);
    {
        test::CapturedLog log;
        EXPECT_EQ(SummaryGenerator::checkingFigureRoles(
                      QStringLiteral("It has 123 km, a price of \U0001D7CF\U0001D7D0\U0001D7D1 and 85,000 put in. Trade 85000."), heard),
            "");
        EXPECT_EQ(log.lines(), QStringList({ "cut — 85000 was mileage, written as price",
                                   "cut — 85000 was mileage, written as tradeIn" }));
    }
    // With no roles at all the text comes back byte for byte.
    EXPECT_EQ(SummaryGenerator::checkingFigureRoles("Objections\nNo figures here", "hello"),
        "Objections\nNo figures here");
}

TEST(GroundingRules, UnsaidCommitmentsAreCut)
{
    {
        test::CapturedLog log;
        EXPECT_EQ(SummaryGenerator::cuttingUnsaidCommitments(
                      "They paid a deposit. The deposit was discussed.\n\nFinance at 7.5% over 5 years.",
                      "a deposit could hold it"),
            "The deposit was discussed.\n\nFinance at 7.5% over 5 years.");
        EXPECT_EQ(log.lines(), QStringList({ "cut — \"paid\" was never said: They paid a deposit." }));
    }
    {
        test::CapturedLog log;
        EXPECT_EQ(SummaryGenerator::cuttingUnsaidCommitments("They paid a deposit.", "nothing of the sort"), "");
        EXPECT_EQ(log.lines(), QStringList({ "cut — \"deposit\" was never said: They paid a deposit." }));
    }
    EXPECT_EQ(SummaryGenerator::cuttingUnsaidCommitments("Signed the contract!", "he SIGNED THE CONTRACT"),
        "Signed the contract.");
}

TEST(GroundingRules, WorthCheckingNeedsADigitOrACheckWord)
{
    EXPECT_TRUE(SummaryGenerator::worthChecking("Can they do 500 a month."));
    EXPECT_TRUE(SummaryGenerator::worthChecking("They want a Discount."));
    EXPECT_TRUE(SummaryGenerator::worthChecking("It is worth a look."));
    EXPECT_FALSE(SummaryGenerator::worthChecking("The customer liked the colour."));
    EXPECT_FALSE(SummaryGenerator::worthChecking("Objections."));
}
