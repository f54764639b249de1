/*
 * Checks how CRM payment properties are turned into a Finance value and how FinanceShapeNote
 * records which fields were filled in. readFinance collects trimmed texts and positive amounts,
 * financeKind picks the kind from them by a fixed order of evidence, and line() turns the result
 * into display text. Since each readFinance call also passes its shape to a note shared by the
 * process, tests that check the note file through it need a shape no other test uses. The later
 * tests build their own FinanceShapeNote to check duplicates, the limit, failed writes and use
 * from several threads.
 */
#include "deal/deal_extras.h"
#include "deal/finance_shape_note.h"
#include "support/data_root.h"
#include "support/stored_json.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QtConcurrent>

#include <gtest/gtest.h>

using namespace kestrove;
using Finance = DealExtras::Finance;
using Kind = Finance::Kind;

namespace {

// Pairs the properties of a deal with the expected kind and lender. Both are checked because the
// kind also decides which property supplies the lender.
struct KindCase {
    const char* json;
    Kind kind;
    std::optional<QString> lender;
};

TEST(DealFinance, ClassifiesTheDealFromItsCrmProperties)
{
    // The order of the evidence is the rule to protect here: finance type, payment text,
    // application status, provider, then amounts, lender and channel. A step that recognises
    // nothing passes on to the next, so the payment "Trade" still lets the status "Approved"
    // decide. The first status that is filled in is the one used: an in-house "Unknown" hides the
    // customer status "Approved". "Bank BYO" gives no kind, as "BYO" has to lead the payment text.
    // A channel of "NA" counts as none, but "na" in lower case counts as a channel.
    const KindCase cases[] = {
        { R"({})", Kind::unknown, std::nullopt },
        { R"({"byo_lender": "Acme Bank"})", Kind::bringYourOwn, QStringLiteral("Acme Bank") },
        // The finance type decides first; "byo" is tested before "finance".
        { R"({"finance_type": "BYO Finance"})", Kind::bringYourOwn, std::nullopt },
        { R"({"finance_type": "Fully Paid"})", Kind::cash, std::nullopt },
        { R"({"finance_type": "In-house finance"})", Kind::inHouse, std::nullopt },
        { R"({"finance_type": "Lendro"})", Kind::inHouse, std::nullopt },
        { R"({"finance_type": "Other"})", Kind::unknown, std::nullopt },
        { R"({"finance_type": "Cash", "payment_mode": "Finance"})", Kind::cash, std::nullopt },
        // Then the payment text, disposition first.
        { R"({"payment_mode": "BYO - bank"})", Kind::bringYourOwn, std::nullopt },
        { R"({"payment_mode": "Bank BYO"})", Kind::unknown, std::nullopt },
        { R"({"payment_mode": "Finance"})", Kind::inHouse, std::nullopt },
        { R"({"payment_mode": "Cash"})", Kind::cash, std::nullopt },
        { R"({"payment_mode": "Cash", "payment_mode_at_time_of_disposition": "Finance"})", Kind::inHouse,
            std::nullopt },
        { R"({"payment_mode": "Trade", "in_house_finance_status": "Approved"})", Kind::inHouse, std::nullopt },
        // Then the application status.
        { R"({"in_house_finance_status": "Approved"})", Kind::inHouse, std::nullopt },
        { R"({"in_house_finance_status": "Not Approved"})", Kind::unknown, std::nullopt },
        { R"({"in_house_finance_status": "Unknown", "customer_finance_status": "Approved"})", Kind::unknown,
            std::nullopt },
        { R"({"customer_finance_status": "Submitted"})", Kind::inHouse, std::nullopt },
        // Then the named provider.
        { R"({"customer_finance_provider": "lendro"})", Kind::unknown, QStringLiteral("lendro") },
        { R"({"customer_finance_provider": "lendro", "selected_lender_name": "Acme Bank"})", Kind::inHouse,
            QStringLiteral("Acme Bank") },
        { R"({"customer_finance_provider": "lendro", "selected_lender_name": "LENDRO."})", Kind::unknown,
            QStringLiteral("LENDRO.") },
        { R"({"customer_finance_provider": "Halvane Finance", "loan_amount": "25,000"})", Kind::inHouse,
            QStringLiteral("Halvane Finance") },
        { R"({"customer_finance_provider": "HVN", "byo_channel": "Online"})", Kind::inHouse, QStringLiteral("HVN") },
        { R"({"customer_finance_provider": "Acme Credit", "selected_lender_name": "Other Bank"})", Kind::bringYourOwn,
            QStringLiteral("Acme Credit") },
        { R"({"byof_broker_name": "Acme Brokers", "selected_lender_name": "Acme Bank"})", Kind::bringYourOwn,
            QStringLiteral("Acme Brokers") },
        { R"({"selected_byof_vendor": "Acme Vendor"})", Kind::bringYourOwn, QStringLiteral("Acme Vendor") },
        // No provider: amounts or a lender make it in-house, a channel alone makes it the customer's own.
        { R"({"loan_amount": "25,000"})", Kind::inHouse, std::nullopt },
        { R"({"selected_repayment_amount": 189.99})", Kind::inHouse, std::nullopt },
        { R"({"loan_amount": "0", "selected_repayment_amount": "-"})", Kind::unknown, std::nullopt },
        { R"({"selected_lender_name": "Acme Bank"})", Kind::inHouse, QStringLiteral("Acme Bank") },
        { R"({"byo_channel": "Online"})", Kind::bringYourOwn, std::nullopt },
        { R"({"byo_channel": "NA"})", Kind::unknown, std::nullopt },
        { R"({"byo_channel": "NA - not applicable"})", Kind::unknown, std::nullopt },
        { R"({"byo_channel": "na"})", Kind::bringYourOwn, std::nullopt },
        // Values of the wrong kind count as absent.
        { R"({"finance_type": null, "byo_lender": true, "loan_amount": null, "byo_channel": 7})", Kind::unknown,
            std::nullopt },
    };
    for (const auto& c : cases) {
        // Going through readFinance and not financeKind also covers the choice of properties, such
        // as a broker name standing in as the lender.
        const Finance finance = DealExtras::readFinance(test::props(c.json));
        EXPECT_EQ(finance.kind, c.kind) << c.json;
        EXPECT_EQ(finance.lender, c.lender) << c.json;
    }
}

TEST(DealFinance, ReadsEveryFieldTrimmedAndAmountsAboveZero)
{
    // Blank fields fall through to the next source: the blank in-house status gives way to
    // "Approved", and the empty broker name to "Acme Vendor".
    const Finance finance = DealExtras::readFinance(test::props(R"({
        "finance_type": " In-house finance ", "selected_lender_name": "Acme Bank",
        "in_house_finance_status": "  ", "customer_finance_status": "Approved",
        "loan_amount": "$25,990.00", "selected_repayment_amount": 0, "selected_repayment_frequency": "Weekly",
        "byof_broker_name": "", "selected_byof_vendor": "Acme Vendor", "byo_channel": "Broker"})"));
    // The repayment is left unset on purpose: the CRM value of 0 must read as no repayment, not as
    // a repayment of nothing.
    Finance expected;
    expected.kind = Kind::inHouse;
    expected.type = "In-house finance";
    expected.broker = "Acme Vendor";
    expected.channel = "Broker";
    expected.lender = "Acme Bank";
    expected.status = "Approved";
    expected.loanAmount = 25990;
    expected.frequency = "Weekly";
    EXPECT_EQ(finance, expected);
    EXPECT_TRUE(finance.isInHouse());
    EXPECT_FALSE(finance.isBringYourOwn());
}

TEST(DealFinance, CustomersOwnFinanceShowsTheirLenderInsteadOfTheSelectedOne)
{
    // The selected lender must not be shown as the customer's own lender, so the provider takes
    // its place.
    Finance finance = DealExtras::readFinance(test::props(
        R"({"finance_type": "BYO", "selected_lender_name": "Lendro", "customer_finance_provider": "Acme Credit"})"));
    EXPECT_EQ(finance.kind, Kind::bringYourOwn);
    EXPECT_EQ(finance.lender, QStringLiteral("Acme Credit"));

    // With no provider to name, the lender is cleared; keeping "Lendro" would present the in-house
    // lender as the customer's.
    finance = DealExtras::readFinance(test::props(R"({"finance_type": "BYO", "selected_lender_name": "Lendro"})"));
    EXPECT_EQ(finance.lender, std::nullopt);
}

TEST(DealFinance, FinanceKindOnItsOwn)
{
    Finance finance;
    EXPECT_EQ(DealExtras::financeKind(finance, std::nullopt, std::nullopt, std::nullopt), Kind::unknown);
    // A present but null QString has to act like an unset optional, both for the arguments and for
    // the fields set below.
    EXPECT_EQ(DealExtras::financeKind(finance, QString(), QString(), QString()), Kind::unknown);
    finance.type = QString();
    finance.lender = QString();
    // The payment text is matched without case and may go on after the word, so "CASH deposit" is
    // cash.
    EXPECT_EQ(DealExtras::financeKind(finance, QStringLiteral("CASH deposit"), std::nullopt, std::nullopt), Kind::cash);
    // An own-finance provider with a lender of the same name decides nothing.
    finance.lender = "In-House Finance";
    EXPECT_EQ(
        DealExtras::financeKind(finance, std::nullopt, QStringLiteral("inhouse finance"), std::nullopt), Kind::unknown);
    // An amount breaks the tie. The same provider and lender that gave unknown above now give
    // inHouse, because a repayment of 120 shows that finance was arranged.
    finance.repayment = 120;
    EXPECT_EQ(
        DealExtras::financeKind(finance, std::nullopt, QStringLiteral("inhouse finance"), std::nullopt), Kind::inHouse);
}

TEST(DealFinance, OursAndSameCompareFlattenedTexts)
{
    // Names are compared after case and punctuation are removed, so "I.N.H.F." is matched as
    // "inhf". A known name may also be followed by more text, as in "HALVANE Motors".
    EXPECT_TRUE(DealExtras::isOurs("In-House Finance"));
    EXPECT_TRUE(DealExtras::isOurs("HALVANE Motors"));
    EXPECT_TRUE(DealExtras::isOurs("I.N.H.F."));
    EXPECT_TRUE(DealExtras::isOurs("lendro"));
    EXPECT_FALSE(DealExtras::isOurs("Acme Bank"));
    EXPECT_FALSE(DealExtras::isOurs(""));
    EXPECT_TRUE(DealExtras::isSame("LENDRO.", "lendro"));
    EXPECT_TRUE(DealExtras::isSame("In-House Finance", "inhousefinance"));
    EXPECT_TRUE(DealExtras::isSame("Crédit Agricole", "CRÉDIT-AGRICOLE"));
    // Both texts flatten to nothing and so count as the same. Callers that compare names have to
    // rule out empty ones first if that matters to them.
    EXPECT_TRUE(DealExtras::isSame("", "—"));
    // Digits survive the flattening, and so do accented letters, which are matched without case.
    EXPECT_FALSE(DealExtras::isSame("Acme 2", "Acme"));
}

TEST(DealFinance, LineShowsLenderAmountAndStatus)
{
    Finance loanOnly;
    loanOnly.loanAmount = 25000;
    EXPECT_EQ(loanOnly.line(), "$25,000 loan");

    // Both amounts are set to show that the repayment hides the loan amount. The frequency is put
    // in lower case and 189.99 loses its cents, giving "$189 weekly".
    Finance weekly;
    weekly.lender = "Acme";
    weekly.repayment = 189.99;
    weekly.loanAmount = 25000;
    weekly.frequency = "Weekly";
    weekly.status = "Approved";
    EXPECT_EQ(weekly.line(), "Acme · $189 weekly · Approved");

    Finance noFrequency;
    noFrequency.repayment = 1234.5;
    EXPECT_EQ(noFrequency.line(), "$1,234");

    // An empty lender, a zero and a negative amount are skipped without leaving a separator, so
    // the line equals that of a default Finance.
    Finance nothing;
    nothing.lender = "";
    nothing.repayment = 0;
    nothing.loanAmount = -5;
    EXPECT_EQ(nothing.line(), "");
    EXPECT_EQ(Finance().line(), "");
}

TEST(DealFinance, LineFromTheCrmInAnEnglishLocale)
{
    // Covers the whole way from a CRM text to the display: "25,000" is parsed to a number and
    // grouped again on output.
    EXPECT_EQ(DealExtras::readFinance(test::props(R"({"loan_amount": "25,000"})")).line(), "$25,000 loan");
    EXPECT_EQ(DealExtras::readFinance(test::props(R"({"selected_lender_name": "Acme",
        "selected_repayment_amount": "189.99", "selected_repayment_frequency": "Weekly"})"))
                  .line(),
        "Acme · $189 weekly");
}

TEST(DealFinance, StoredJsonRoundTripsAndLeavesAbsentFieldsOut)
{
    Finance finance;
    finance.kind = Kind::bringYourOwn;
    finance.lender = "Acme Bank";
    finance.repayment = 189.99;
    // Unset fields are left out instead of being written as null, so the object holds just the
    // three fields set here.
    const QJsonObject json = finance.toJson();
    EXPECT_EQ(json, test::props(R"({"kind": "bringYourOwn", "lender": "Acme Bank", "repayment": 189.99})"));
    EXPECT_EQ(Finance::fromJson(StoredJson::parseObject(StoredJson::serialize(json))), finance);

    EXPECT_EQ(Finance().toJson(), test::props(R"({"kind": "unknown"})"));
    // Takes each kind name there and back, so a name that is written one way and read another
    // would show up here.
    for (const char* kind : { "inHouse", "bringYourOwn", "cash", "unknown" }) {
        QJsonObject object;
        object["kind"] = kind;
        EXPECT_EQ(Finance::fromJson(object).toJson(), object);
    }
    const Finance full = Finance::fromJson(test::props(R"({"kind": "inHouse", "type": "t", "broker": "b",
        "channel": "c", "lender": "l", "status": "s", "loanAmount": 1, "repayment": 2, "frequency": "f",
        "extra": "ignored"})"));
    // Nine keys are the kind plus eight optional fields; the unknown "extra" is dropped and does
    // not come back. A new field needs this count and the input above changed together.
    EXPECT_EQ(full.toJson().size(), 9);
    EXPECT_EQ(Finance::fromJson(test::props(R"({"kind": "cash", "lender": null})")).lender, std::nullopt);
}

TEST(DealFinance, StoredJsonFailsOnAMissingOrUnknownKindOrAWrongType)
{
    // Kind names are matched exactly, so "InHouse" with a capital fails, and so does a number. An
    // amount stored as text fails too, although readFinance accepts amounts as text.
    for (const char* json : { R"({})", R"({"kind": null})", R"({"kind": "InHouse"})", R"({"kind": 0})",
             R"({"kind": "cash", "lender": 5})", R"({"kind": "cash", "loanAmount": "25000"})" }) {
        EXPECT_THROW(Finance::fromJson(test::props(json)), StoredJson::FormatError) << json;
    }
}

// Built on each call from the current test data root, the place where FinanceShapeNote writes by
// way of DataRoot.
QString noteFile()
{
    return QDir(test::dataRoot()).filePath("finance-fields.txt");
}

TEST(FinanceShapeNote, WritesEachNewShapeOnceAndNothingFilledInForAnEmptyShape)
{
    // Reads the properties through the process's shared note: this shape occurs in no other test.
    const QJsonObject cash = test::props(R"({"finance_type": " Cash\t", "payment_mode": "Cash", "loan_amount": "0",
        "byo_lender": null, "byo_channel": "  "})");
    // The second read must add nothing. The line also shows what counts as filled in: the type is
    // trimmed, while the "0" amount, the null and the blank channel are left out, and two spaces
    // separate the fields.
    DealExtras::readFinance(cash);
    DealExtras::readFinance(cash);
    EXPECT_EQ(test::readFile(noteFile()), "finance_type=Cash  payment_mode=Cash\n");

    // A separate instance has its own memory of shapes and its own file, so it is independent of
    // the shared note used above.
    FinanceShapeNote note("shapes.txt");
    note.note("");
    note.note("");
    note.note("byo_lender=Crédit Agricole");
    // The expected text is compared as UTF-8 bytes, which pins the encoding of the accented letter
    // as well as the placeholder for the empty shape.
    EXPECT_EQ(test::readFile(QDir(test::dataRoot()).filePath("shapes.txt")),
        QStringLiteral("(nothing filled in)\nbyo_lender=Crédit Agricole\n").toUtf8());
}

TEST(FinanceShapeNote, AppendsToAFileFromAnEarlierRunAndStopsAtTheLimit)
{
    // Stands in for the file of an earlier run. The note has to append to it, and the line already
    // there does not use up any of the limit.
    QFile earlier(noteFile());
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("payment_mode=Cash\n");
    earlier.close();

    FinanceShapeNote note("finance-fields.txt");
    // With a limit of 200 this makes 220 calls over 210 shapes. Numbers 0 to 199 are written, 200
    // to 209 come after the limit, and the last ten calls repeat 0 to 9 and are already known.
    for (int i = 0; i < FinanceShapeNote::defaultLimit + 20; ++i)
        note.note(QStringLiteral("payment_mode=%1").arg(i % (FinanceShapeNote::defaultLimit + 10)));
    const QList<QByteArray> lines = test::readFile(noteFile()).split('\n');
    // Stops the test here if the count is wrong, because the lines below index into the list.
    ASSERT_EQ(lines.size(), 1 + FinanceShapeNote::defaultLimit + 1); // the earlier line, the limit, the last break
    EXPECT_EQ(lines.first(), "payment_mode=Cash");
    EXPECT_EQ(lines[1], "payment_mode=0");
    EXPECT_EQ(lines[FinanceShapeNote::defaultLimit], "payment_mode=199");
    EXPECT_EQ(lines.last(), "");
}

TEST(FinanceShapeNote, AFailedWriteIsIgnoredAndStillCountsAsSeen)
{
    // A plain file where a folder is needed makes the write fail, since no folder can be created
    // beneath a file.
    const QString blocker = QDir(test::dataRoot()).filePath("not-a-folder");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    FinanceShapeNote note("finance-fields.txt");
    // The root is switched after the note has been built, which works because the note looks up
    // its path when it writes.
    DataRoot::setPath(QDir(blocker).filePath("Kestrove"));
    note.note("payment_mode=Cash");
    // Restored before the next calls, so that they could write. The repeated "Cash" still stays
    // out of the file, which shows that the failed attempt was remembered, while the new "Finance"
    // is written.
    DataRoot::setPath(test::dataRoot());
    note.note("payment_mode=Cash");
    note.note("payment_mode=Finance");
    EXPECT_EQ(test::readFile(noteFile()), "payment_mode=Finance\n");
}

TEST(FinanceShapeNote, DealsReadOnManyThreadsAtOnceWriteWholeLinesOnce)
{
    FinanceShapeNote note("finance-fields.txt");
    QList<int> work;
    // 400 calls over 50 shapes offer each shape eight times, so that several threads are likely to
    // bring the same one at once.
    for (int i = 0; i < 400; ++i)
        work.append(i % 50);
    // Blocks until all calls are done, so the lambda may hold the note by reference and the file
    // is complete when it is read.
    QtConcurrent::blockingMap(work, [&](int shape) {
        note.note(QStringLiteral("finance_type=Finance  byo_lender=Lender number %1 with a longer name").arg(shape));
    });
    QList<QByteArray> lines = test::readFile(noteFile()).split('\n');
    // The text ends in a line break, so the split leaves one empty piece at the end that has to go
    // before counting.
    ASSERT_EQ(lines.takeLast(), "");
    ASSERT_EQ(lines.size(), 50);
    // The order of the lines depends on the threads. Sorting puts equal lines side by side, as
    // std::unique needs, and a count that stays at 50 proves that no shape was written twice.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    EXPECT_EQ(lines.size(), 50);
    // A line mixed from two writes would lose this beginning.
    for (const QByteArray& line : lines)
        EXPECT_TRUE(line.startsWith("finance_type=Finance  byo_lender=Lender number ")) << line.toStdString();
}

} // namespace
