/*
 * Checks what a SessionViewModel puts into its pay state: the month's statement, the cost of a
 * lost product, the score figures, the drill-down behind a figure and the watch for products that
 * drop off deals. A fake HubSpot answers the reads and records them, and tests move the clock and
 * wake the sleeps themselves. Much of the code is about order: an AnswerGate holds one answer back
 * while another rep or figure is chosen, and the late answer must then change nothing. These
 * features share the deal search endpoint, so sales reads are picked out by their filter and
 * handlers choose answers by request.
 */
#include "controller_fixture.h"
#include "controller_test_crm.h"

#include "boards/rep_figure.h"
#include "fake_hubspot.h"
#include "pipeline/processed_session.h"
#include "pipeline/session_queue.h"
#include "pipeline/session_worker.h"
#include "support/data_root.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace kestrove {
namespace {

using namespace std::chrono_literals;
using fakes::Answer;
using fakes::FakeHubSpot;
using fakes::RecordedRequest;
using test::connected;
using test::ControllerFixture;

// A sale of 40,000 by rep 11 on 10 March 2025. The name "d1 - Customer" gives the statement its
// customer, the part after the dash.
QJsonObject soldRecord(const QString& id, QJsonObject extra = {})
{
    QJsonObject properties { { "dealname", id + " - Customer" }, { "date_of_sale", "2025-03-10" },
        { "amount", "40000" }, { "ticket_owner", "11" } };
    // insert() replaces a value already there, so an extra "dealname" takes the place of the
    // default one, while a new key such as "tinting_opted" is added.
    for (auto property = extra.begin(); property != extra.end(); ++property)
        properties.insert(property.key(), property.value());
    return test::dealRecord(id, properties);
}

// The filter on the date of sale marks a sales read among the other searches for deals, such as
// those for cancelled ones.
bool isSalesRead(const RecordedRequest& request)
{
    return test::filterShape(request.json()).contains("date_of_sale GTE");
}

// Counts sales reads alone, so that other deal searches the session sends do not disturb the
// numbers expected below.
int salesReads(const ControllerFixture& fixture)
{
    int found = 0;
    for (const RecordedRequest& request : fixture.hubspot.requests("POST", FakeHubSpot::dealSearch))
        found += isSalesRead(request) ? 1 : 0;
    return found;
}

// MARK: Pay

TEST(Pay, IsReadOncePerRepWithinTwoMinutesUnlessForced)
{
    ControllerFixture fixture;
    fixture.hubspot.script("POST", FakeHubSpot::dealSearch, FakeHubSpot::searchAnswer({ soldRecord("d1") }));
    SessionViewModel& session = connected(fixture, "11");

    test::await(session.loadPay(false));
    EXPECT_EQ(salesReads(fixture), 1);
    EXPECT_EQ(session.pay()->pay().cars, 1);
    EXPECT_EQ(session.pay()->payProblem(), std::nullopt);
    EXPECT_FALSE(session.pay()->payLoading());
    const QJsonObject asked = fixture.hubspot.requests("POST", FakeHubSpot::dealSearch).back().json();
    EXPECT_EQ(asked["limit"], QJsonValue(100));
    EXPECT_EQ(test::filterValue(asked, "ticket_owner", "EQ"), QJsonValue("11"));
    EXPECT_TRUE(asked["properties"].toArray().contains("vehicle_make")); // the full properties

    // Halfway through the two minutes: the statement read before still serves.
    fixture.now = fixture.now.addSecs(60);
    test::await(session.loadPay(false));
    EXPECT_EQ(salesReads(fixture), 1);
    fixture.now = fixture.now.addSecs(60); // 120 s after the read began: stale
    test::await(session.loadPay(false));
    EXPECT_EQ(salesReads(fixture), 2);
    // The clock has not moved since the last read, so only the force can bring this one about.
    test::await(session.loadPay(true));
    EXPECT_EQ(salesReads(fixture), 3);
}

TEST(Pay, AMonthThatCannotBeShownSaysWhy)
{
    // A problem text that ends in a space is the start of a message whose reason is left open; the
    // others must match in full.
    const struct {
        const char* name;
        const char* token;
        const char* owner;
        Answer answer;
        const char* problem; // exact, or the start of a failure's text
    } cases[] = {
        { "no token", "", "11", FakeHubSpot::searchAnswer({}), "Connect HubSpot in settings to see your month." },
        { "no rep", "pat-1", "", FakeHubSpot::searchAnswer({}),
            "Pick who you are, top right, and your month appears here." },
        { "no sales", "pat-1", "11", FakeHubSpot::searchAnswer({}), "No deals against this name yet this month." },
        { "failure", "pat-1", "11", FakeHubSpot::error(400, "Invalid search."), "Couldn't read the month: " },
    };
    for (const auto& c : cases) {
        ControllerFixture fixture;
        fixture.hubspot.script("POST", FakeHubSpot::dealSearch, c.answer);
        // An empty text means the entry is never put in the keychain, not that an empty one is
        // stored.
        if (*c.token)
            fixture.keychain->put("hubspot-token", c.token);
        if (*c.owner)
            fixture.keychain->put("owner-id", c.owner);
        // Built with make() and not connected(), because two of the cases need a session that
        // lacks its token or its rep.
        SessionViewModel& session = fixture.make();
        test::await(session.loadPay(false));
        const std::optional<QString> problem = session.pay()->payProblem();
        ASSERT_TRUE(problem) << c.name;
        // For a failure something must follow the opening text, so a message without its reason
        // would not pass.
        if (QString(c.problem).endsWith(' '))
            EXPECT_TRUE(problem->startsWith(c.problem) && problem->size() > qsizetype(strlen(c.problem))) << c.name;
        else
            EXPECT_EQ(*problem, c.problem) << c.name;
        // No case leaves cars in the statement, and the reads that did go out have finished
        // loading.
        EXPECT_EQ(session.pay()->pay().cars, 0) << c.name;
        EXPECT_FALSE(session.pay()->payLoading()) << c.name;
    }
}

TEST(Pay, AFailedReadIsReadAgainAtTheNextCall)
{
    ControllerFixture fixture;
    // In order: one sale, a failure, then two sales, so the number of cars tells which answer the
    // statement came from.
    fixture.hubspot.script("POST", FakeHubSpot::dealSearch,
        { FakeHubSpot::searchAnswer({ soldRecord("d1") }), FakeHubSpot::error(400, "Invalid search."),
            FakeHubSpot::searchAnswer({ soldRecord("d1"), soldRecord("d2") }) });
    SessionViewModel& session = connected(fixture, "11");
    test::await(session.loadPay(false));
    test::await(session.loadPay(true));
    // The statement read before stays beside the failure.
    EXPECT_EQ(session.pay()->pay().cars, 1);
    // Not forced and at the same clock time, yet it reads: a failed read does not start the two
    // minutes.
    test::await(session.loadPay(false));
    EXPECT_EQ(salesReads(fixture), 3);
    EXPECT_EQ(session.pay()->pay().cars, 2);
    EXPECT_EQ(session.pay()->payProblem(), std::nullopt);
}

TEST(Pay, AReloadPassesTheStatementOnOnlyWhenItChanged)
{
    ControllerFixture fixture;
    // The third read differs only in a customer's name, which statements' == leaves out.
    fixture.hubspot.script("POST", FakeHubSpot::dealSearch,
        { FakeHubSpot::searchAnswer({ soldRecord("d1") }), FakeHubSpot::searchAnswer({ soldRecord("d1") }),
            FakeHubSpot::searchAnswer({ soldRecord("d1", { { "dealname", "d1 - Kim Ng" } }) }) });
    SessionViewModel& session = connected(fixture, "11");
    // Counts how often listeners are told, since the unchanged value alone would not show a
    // needless signal.
    int announced = 0;
    QObject::connect(session.pay(), &PayState::payChanged, [&] { ++announced; });

    test::await(session.loadPay(true));
    EXPECT_EQ(announced, 1);
    test::await(session.loadPay(true)); // the two-minute reload of the same month
    EXPECT_EQ(announced, 1);
    test::await(session.loadPay(true));
    // The new name is announced although == finds the two statements equal, so == alone cannot be
    // what decides whether a statement is passed on.
    EXPECT_EQ(announced, 2);
    ASSERT_EQ(session.pay()->pay().deals.size(), 1u);
    EXPECT_EQ(session.pay()->pay().deals[0].customer, "Kim Ng");
}

TEST(Pay, ChoosingAnotherRepClearsThePayAtOnceAndDropsTheLastRepsRead)
{
    // Declared before the fixture and so destroyed after it: the fake's thread may still be using
    // the gate and the counter while the fixture is taken down.
    test::AnswerGate gate;
    std::atomic<int> reads = 0;
    ControllerFixture fixture;
    fixture.hubspot.handle("POST", FakeHubSpot::dealSearch, [&](const RecordedRequest& request) {
        // The sales filter is tested first, so other deal searches neither raise the count nor
        // wait. Only the second sales read is held.
        if (isSalesRead(request) && ++reads == 2)
            gate.wait();
        return FakeHubSpot::searchAnswer({ soldRecord("d1") });
    });
    SessionViewModel& session = connected(fixture, "11");
    test::await(session.loadPay(false));
    ASSERT_EQ(session.pay()->pay().cars, 1);

    QCoro::Task<> read = session.loadPay(true);
    // The forced read has reached the fake and now hangs there, so the choice of a new rep falls
    // in the middle of it.
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return reads == 2; }));
    session.choose(SalesPerson("22", "Kim Ng", std::nullopt));
    // Cleared by the choice itself, while the old rep's read is still open.
    EXPECT_EQ(session.pay()->pay().cars, 0);
    EXPECT_EQ(session.pay()->payProblem(), std::nullopt);

    gate.open();
    test::await(std::move(read));
    // The late answer holds one sale of rep 11. A count of 1 here would show it under the new
    // rep's name.
    EXPECT_EQ(session.pay()->pay().cars, 0);
    EXPECT_FALSE(session.pay()->payLoading());
    // The new rep's month is read at the next call, within two minutes or not.
    test::await(session.loadPay(false));
    EXPECT_EQ(session.pay()->pay().cars, 1);
    EXPECT_EQ(test::filterValue(fixture.hubspot.requests("POST", FakeHubSpot::dealSearch).back().json(),
                  "ticket_owner", "EQ"),
        QJsonValue("22"));
}

TEST(Pay, ALossCostsTheShareItTakesOffTheMonth)
{
    // The cost is the pay on the whole month less the pay on what remains without the loss. The
    // rate applies to the whole margin and drops from 5 % to 2.5 % somewhere between 20,000 and
    // 19,000, so a loss of 6,000 costs 1,250 − 475 = 775 and one of 5,000 only 250.
    const struct {
        double loss;
        double month;
        const char* cost;
    } cases[] = {
        { 0, 25000, "$0" },
        { 5000, 0, "$0" },
        { 5000, 25000, "$250" }, // 25,000 × 5 % − 20,000 × 5 %
        { 6000, 25000, "$775" }, // 25,000 × 5 % − 19,000 × 2.5 %
        { 30000, 25000, "$1,250" }, // more than the month: the month's whole pay
    };
    // One fixture for all the cases, as each sets the month's margin anew and nothing else carries
    // over.
    ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    for (const auto& c : cases) {
        session.pay()->setMonthMargin(c.month);
        VASWatch::Loss loss;
        loss.margin = c.loss;
        EXPECT_EQ(session.cost(loss), c.cost) << c.loss << " of " << c.month;
    }
    // The pay statement's margin counts when it is the larger.
    session.pay()->setMonthMargin(0);
    // 20,000 from cars and 5,000 from added products make 25,000, the same month as in the third
    // case above, so the same loss costs the same $250.
    CommissionStatement statement;
    statement.carMargin = 20000;
    statement.vasMargin = 5000;
    session.pay()->setPay(statement);
    VASWatch::Loss loss;
    loss.margin = 5000;
    EXPECT_EQ(session.cost(loss), "$250");
}

// MARK: The scoreboard

TEST(Score, CountsTheRepsFiguresAndIsRefreshedByAFiling)
{
    ControllerFixture fixture;
    // No records but a total of 4: the figures come from the total in the answer, not from the
    // number of records. The one scripted answer serves all the deal searches.
    fixture.hubspot.script("POST", FakeHubSpot::dealSearch, FakeHubSpot::searchAnswer({}, 4));
    fixture.hubspot.script("POST", FakeHubSpot::contactSearch, FakeHubSpot::searchAnswer({}, 2));
    SessionViewModel& session = connected(fixture, "11");
    // Never read: every figure unknown, not 0.
    EXPECT_EQ(session.pay()->score(), RepScore::unknown());

    // Only an ID is given, as the test needs the signal and not a real visit in the queue.
    QueuedSession visit;
    visit.id = QUuid::createUuid();
    const HubSpotDeal deal("d1", "ABC123 - Jo", std::nullopt, std::nullopt, false, std::nullopt, std::nullopt,
        std::nullopt);
    // The worker's signal is raised by hand, so the refresh is tested without a filing. No other
    // call here asks for the score.
    Q_EMIT session.worker().filed(visit, FiledSession { deal, "n", "a", "t", SessionSummary {} });
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return session.pay()->score().checkedInToday == 2; }));
    // The fourth figure is today's check-ins, counted from contacts. The other four come from deal
    // searches.
    EXPECT_EQ(session.pay()->score(), (RepScore { 4, 4, 4, 2, 4 }));

    session.settings()->setOwnerID("");
    // Without a rep the figures go back to unknown; those of rep 11 must not stay on show.
    test::await(session.refreshScore());
    EXPECT_EQ(session.pay()->score(), RepScore::unknown());
}

// Another rep's figures show only once read: the last rep's go at once, and their late answer is
// never shown under the new name.
TEST(Score, AnotherRepShowsOnlyTheirOwnFigures)
{
    test::AnswerGate gate;
    // Off at first, so that rep 11's figures can be read once before the answers are held back.
    std::atomic<bool> holding = false;
    std::atomic<int> held = 0;
    ControllerFixture fixture;
    fixture.hubspot.handle("POST", FakeHubSpot::dealSearch, [&](const RecordedRequest& request) {
        const QString owner = test::filterValue(request.json(), "ticket_owner", "EQ").toString();
        // Only rep 11's searches are held. Rep 22's pass straight through, so the new figures can
        // arrive while the old read is still open.
        if (holding && owner == "11") {
            ++held;
            gate.wait();
        }
        // 7 for rep 22 and 4 for anyone else, so a figure tells whose it is. The contact total is
        // 2 for both reps and proves nothing here.
        return FakeHubSpot::searchAnswer({}, owner == "22" ? 7 : 4);
    });
    fixture.hubspot.script("POST", FakeHubSpot::contactSearch, FakeHubSpot::searchAnswer({}, 2));
    SessionViewModel& session = connected(fixture, "11");
    test::await(session.refreshScore());
    ASSERT_EQ(session.pay()->score(), (RepScore { 4, 4, 4, 2, 4 }));

    holding = true;
    QCoro::Task<> late = session.refreshScore();
    // At least one: a single held search is enough to show that the refresh is under way, however
    // many are sent at a time.
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return held >= 1; }));
    session.choose(SalesPerson("22", "Kim Ng", std::nullopt));
    EXPECT_EQ(session.pay()->score(), RepScore::unknown());
    // The test asks for no refresh itself: choosing the rep is what starts the new read.
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return session.pay()->score().soldToday == 7; }));
    EXPECT_EQ(session.pay()->score(), (RepScore { 7, 7, 7, 2, 7 }));

    gate.open();
    // All of rep 11's answers are in by now. Any 4 below would be one of them shown under rep 22.
    test::await(std::move(late));
    EXPECT_EQ(session.pay()->score(), (RepScore { 7, 7, 7, 2, 7 }));
}

TEST(Score, AFigureThatCannotBeReadKeepsItsLastValueOrIsUnknownAndSaysWhy)
{
    ControllerFixture fixture;
    // Read by the handler and changed by the test, hence atomic. It affects the deal searches
    // only, so contacts can succeed while deals fail.
    std::atomic<bool> failing = true;
    fixture.hubspot.handle("POST", FakeHubSpot::dealSearch, [&](const RecordedRequest&) {
        return failing ? FakeHubSpot::error(403, "This app hasn't been granted all required scopes")
                       : FakeHubSpot::searchAnswer({}, 4);
    });
    fixture.hubspot.script("POST", FakeHubSpot::contactSearch, FakeHubSpot::searchAnswer({}, 2));
    SessionViewModel& session = connected(fixture, "11");
    // Asks for the fixed opening and something after it. A missing problem counts as not saying
    // why.
    const auto saysWhy = [&] {
        const std::optional<QString> problem = session.pay()->scoreProblem();
        return problem && problem->startsWith("Couldn't read your figures: ")
            && problem->size() > qsizetype(strlen("Couldn't read your figures: "));
    };

    // Never read: what failed is unknown, not 0.
    test::await(session.refreshScore());
    // Figures fail one by one: the check-ins, read from contacts, are shown although the four deal
    // figures could not be read.
    EXPECT_EQ(session.pay()->score(), (RepScore { std::nullopt, std::nullopt, std::nullopt, 2, std::nullopt }));
    EXPECT_TRUE(saysWhy());

    failing = false;
    test::await(session.refreshScore());
    EXPECT_EQ(session.pay()->score(), (RepScore { 4, 4, 4, 2, 4 }));
    // A refresh in which all figures were read also takes the earlier problem away.
    EXPECT_EQ(session.pay()->scoreProblem(), std::nullopt);

    // A dropped connection after a filing: the figures stay as they were read.
    failing = true;
    // Replaces the earlier contact answer, so from here on all five figures fail, not just the
    // four that come from deals.
    fixture.hubspot.script("POST", FakeHubSpot::contactSearch, Answer::dropped());
    test::await(session.refreshScore());
    EXPECT_EQ(session.pay()->score(), (RepScore { 4, 4, 4, 2, 4 }));
    EXPECT_TRUE(saysWhy());

    // Another rep's figures are never kept as this one's.
    session.settings()->setOwnerID("22");
    test::await(session.refreshScore());
    // Check-ins are unknown as well, for the dropped contact answer still stands and the 2
    // belonged to rep 11.
    EXPECT_EQ(session.pay()->score(), RepScore::unknown());
    EXPECT_TRUE(saysWhy());
}

// MARK: The drill-down

void oneCheckedIn(ControllerFixture& fixture)
{
    // The check-ins are found in three steps: a search gives contact c1, its associations give the
    // deal ID d9, and a batch read gives that deal's record. All three routes need an answer for
    // the list to fill.
    fixture.hubspot.script("POST", FakeHubSpot::contactSearch, FakeHubSpot::searchAnswer({ FakeHubSpot::record("c1") }));
    fixture.hubspot.script("GET", FakeHubSpot::dealsOfContact, FakeHubSpot::associations({ "d9" }));
    fixture.hubspot.script("POST", FakeHubSpot::dealBatchRead,
        Answer::json(QJsonObject { { "status", "COMPLETE" },
            { "results",
                QJsonArray { test::dealRecord(
                    "d9", { { "dealname", "ZZZ999 - Walk In" }, { "test_drive_status", "Checked-In" } }) } } }));
}

TEST(Drilldown, CheckedInTodayListsTheDealsOfTodaysCheckInsAndMarksFiledOnes)
{
    ControllerFixture fixture;
    oneCheckedIn(fixture);
    SessionViewModel& session = connected(fixture, "11");
    // A visit in the queue that is already filed against d9. It is what marks the deal as recorded
    // further down, so it is added before the drill-down opens.
    QueuedSession filed;
    filed.id = QUuid::createUuid();
    filed.recordingURL = QUrl::fromLocalFile(DataRoot::file("Recordings/visit.m4a"));
    filed.recordedAt = fixture.now;
    filed.dealID = "d9";
    filed.state = QueuedSession::State::filed;
    ASSERT_TRUE(session.queueStore().add(filed));

    session.openDrilldown(QStringLiteral("checkedInToday"));
    ASSERT_TRUE(session.pay()->drilldown());
    // The drill-down opens at once, with its title and the loading flag set, and the deals follow
    // when they have been read.
    EXPECT_TRUE(session.pay()->drilldown()->loading);
    EXPECT_EQ(session.pay()->drilldown()->title, RepFigure::checkedInToday.title);
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return !session.pay()->drilldown()->loading; }));

    ASSERT_EQ(session.pay()->drilldown()->deals.size(), 1u);
    EXPECT_EQ(session.pay()->drilldown()->deals[0].id(), "d9");
    EXPECT_EQ(session.pay()->drilldown()->problem, std::nullopt);
    // The mark comes from the local queue, not from the CRM, whose record of d9 says nothing about
    // a recording.
    EXPECT_EQ(session.pay()->recordedDeals(), QSet<QString>({ "d9" }));
    const QJsonObject asked = fixture.hubspot.requests("POST", FakeHubSpot::contactSearch).back().json();
    EXPECT_EQ(asked["limit"], QJsonValue(60));
    // Contacts name their rep in a different property from deals, which use "ticket_owner".
    EXPECT_EQ(test::filterValue(asked, "sales_associate_", "EQ"), QJsonValue("11"));

    session.closeDrilldown();
    EXPECT_EQ(session.pay()->drilldown(), std::nullopt);
}

TEST(Drilldown, OnlyTheFigureAskedForLastIsShown)
{
    test::AnswerGate gate;
    std::atomic<int> calls = 0;
    ControllerFixture fixture;
    fixture.hubspot.handle("POST", FakeHubSpot::dealSearch, [&](const RecordedRequest&) {
        // The first search is held and would answer "sold1"; later ones answer "gone1" at once.
        // The ID on show therefore tells which request it came from.
        if (++calls == 1) {
            gate.wait();
            return FakeHubSpot::searchAnswer({ soldRecord("sold1") });
        }
        return FakeHubSpot::searchAnswer({ soldRecord("gone1") });
    });
    SessionViewModel& session = connected(fixture, "11");

    session.openDrilldown(RepFigure::soldThisMonth);
    // Makes sure the held search is the one for sold deals before the second figure is opened.
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return calls == 1; }));
    session.openDrilldown(RepFigure::cancelledThisMonth);
    EXPECT_EQ(session.pay()->drilldown()->title, RepFigure::cancelledThisMonth.title);
    // The second figure finishes loading while the first is still held at the gate.
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return !session.pay()->drilldown()->loading; }));
    gate.open();
    // The late answer must have been received and handled before the checks below, or they would
    // pass without testing anything. Settling afterwards lets work that is still queued run.
    ASSERT_TRUE(ControllerFixture::waitUntil([] { return !test::requestsRunning(); }));
    ControllerFixture::settle();

    EXPECT_EQ(session.pay()->drilldown()->title, RepFigure::cancelledThisMonth.title);
    ASSERT_EQ(session.pay()->drilldown()->deals.size(), 1u);
    EXPECT_EQ(session.pay()->drilldown()->deals[0].id(), "gone1");
    // Cancelled this month: by the cancellation date from the month's start, no stage left out.
    const QJsonObject asked = fixture.hubspot.requests("POST", FakeHubSpot::dealSearch).back().json();
    EXPECT_EQ(asked["limit"], QJsonValue(50));
    EXPECT_EQ(test::filterValue(asked, "cancelled___return_date", "GTE").toInteger(),
        test::milliseconds(QDateTime(QDate(2025, 3, 1), QTime(0, 0))));
    EXPECT_FALSE(test::filterShape(asked).contains("dealstage NOT_IN"));
}

TEST(Drilldown, AFailedReadSaysSo)
{
    ControllerFixture fixture;
    fixture.hubspot.script("POST", FakeHubSpot::dealSearch, FakeHubSpot::error(400, "Invalid search."));
    SessionViewModel& session = connected(fixture, "11");
    session.openDrilldown(QStringLiteral("soldToday"));
    // After a failure the drill-down stays open with its loading ended, so the problem has a place
    // to be shown.
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return !session.pay()->drilldown()->loading; }));
    EXPECT_TRUE(session.pay()->drilldown()->deals.empty());
    const std::optional<QString> problem = session.pay()->drilldown()->problem;
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->startsWith("Couldn't read the deals: ")) << problem->toStdString();
}

TEST(Drilldown, WithoutARepNothingOpens)
{
    ControllerFixture fixture;
    // A token but no rep: the connection alone is not enough to open a figure, as the deals are
    // looked up by rep.
    fixture.keychain->put("hubspot-token", "pat-1");
    SessionViewModel& session = fixture.make();
    session.openDrilldown(QStringLiteral("soldToday"));
    EXPECT_EQ(session.pay()->drilldown(), std::nullopt);
}

// MARK: The value-added watch

// The rep's month as the CRM holds it, changed by the test between passes.
struct Month {
    // The handler runs on the fake's side while the test changes the month, so both fields are
    // read and written under this lock.
    std::mutex lock;
    QList<QJsonObject> sold;
    bool failing = false;

    // Deal searches other than the sales read get an empty list, even while failing is set, so
    // only the sales read can fail.
    Answer answer(const RecordedRequest& request)
    {
        std::lock_guard<std::mutex> held(lock);
        if (!isSalesRead(request))
            return FakeHubSpot::searchAnswer({}); // no cancelled deals
        return failing ? FakeHubSpot::error(400, "Invalid search.") : FakeHubSpot::searchAnswer(sold);
    }
    // Changes the deals and the flag under one lock, so no read sees the new deals with the old
    // flag. Leaving out the second argument also ends an earlier failure.
    void set(QList<QJsonObject> deals, bool fails = false)
    {
        std::lock_guard<std::mutex> held(lock);
        sold = std::move(deals);
        failing = fails;
    }
};

TEST(ValueAddedWatch, ALossIsRaisedKeptThroughAFailedReadAndGoesWhenDismissed)
{
    // Stands before the fixture because the handler refers to it and must not outlive it.
    Month month;
    ControllerFixture fixture;
    fixture.hubspot.handle(
        "POST", FakeHubSpot::dealSearch, [&month](const RecordedRequest& request) { return month.answer(request); });
    // The deal starts with a tint, so that a later read without one is a loss.
    const QJsonObject tinted { { "tinting_opted", "Yes" }, { "tinting_price", "695" } };
    month.set({ soldRecord("d1", tinted) });
    SessionViewModel& session = connected(fixture, "11");
    // True once the loop has asked for that many sleeps and lies in the last of them, which means
    // that many passes are complete. Sleeps asked for are counted from the start of the test.
    const auto pass = [&](int passes) {
        return ControllerFixture::waitUntil([&] {
            return int(fixture.sleeps.asked().size()) == passes && fixture.sleeps.waiting() == 1;
        });
    };

    // Held and not awaited, because the loop does not end while the controller lives.
    QCoro::Task<> watching = session.keepWatchingVAS();
    ASSERT_TRUE(pass(1));
    EXPECT_EQ(fixture.sleeps.asked().back(), 1800s);
    // The first pass has nothing to compare with, so it can only note what the deals carry. It
    // does already fill in the month's margin.
    EXPECT_TRUE(session.pay()->vasLosses().empty());
    EXPECT_GT(session.pay()->monthMargin(), 0);
    // Started again while it runs: the same loop goes on.
    test::await(session.keepWatchingVAS());

    // The tint came off the deal.
    month.set({ soldRecord("d1") });
    // Ends the half-hour sleep at once, and the loop then makes its next pass over the changed
    // month.
    fixture.sleeps.wakeAll();
    ASSERT_TRUE(pass(2));
    ASSERT_EQ(session.pay()->vasLosses().size(), 1u);
    const VASWatch::Loss loss = session.pay()->vasLosses()[0];
    EXPECT_EQ(loss.dealID, "d1");
    EXPECT_EQ(loss.product, "Tint");

    // A pass that cannot read the month still shows the standing loss.
    month.set({}, true);
    fixture.sleeps.wakeAll();
    ASSERT_TRUE(pass(3));
    // The failed read also returns no deals. Taken as an empty month it could disturb the standing
    // loss, which must stay the only one.
    EXPECT_EQ(session.pay()->vasLosses().size(), 1u);

    // The loss is handed over wrapped in a LossRecord inside a QVariant, and it leaves the list at
    // once, without waiting for a pass.
    session.dismiss(QVariant::fromValue(LossRecord(loss)));
    EXPECT_TRUE(session.pay()->vasLosses().empty());
    // The month can be read again and still lacks the tint, the same state that raised the loss
    // before. A dismissed loss must not come back from it.
    month.set({ soldRecord("d1") });
    fixture.sleeps.wakeAll();
    ASSERT_TRUE(pass(4));
    EXPECT_TRUE(session.pay()->vasLosses().empty());

    // The loop ends with the controller.
    fixture.session.reset();
    // Returns only if the loop notices that its controller is gone, although it was asleep at that
    // moment. The session reference must not be used from here on.
    test::await(std::move(watching));
}

TEST(ValueAddedWatch, WithoutATokenAPassDoesNothing)
{
    ControllerFixture fixture;
    // The rep is known, so the missing token alone must be what stops the pass.
    fixture.keychain->put("owner-id", "11");
    SessionViewModel& session = fixture.make();
    // A single pass is called directly and not through the loop, so it can be awaited to its end
    // without any sleep to wake.
    test::await(session.watchVAS());
    // Looks at requests of all kinds, not just deal searches: nothing may go out without a token.
    EXPECT_TRUE(fixture.hubspot.requests().empty());
    EXPECT_EQ(session.pay()->monthMargin(), 0);
}

} // namespace
} // namespace kestrove
