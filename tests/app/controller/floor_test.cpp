/*
 * Runs a SessionViewModel against a fake HubSpot and a fake backend, and checks what reaches its
 * floor state: the follow-up list, the waiting customers, the rep's site and the bookings of a
 * day. A test scripts the fake's answers, builds the session with connected(), then awaits a call
 * or starts a task and holds it. It compares the state with the requests the fakes recorded, so
 * both the result and the number of reads are checked. Time moves only as a test sets fixture.now,
 * and sleeps end when a test wakes them or stops the watch. Waiting reads and booking reads share
 * one deal search endpoint and are told apart by their filters.
 */
#include "controller_fixture.h"
#include "controller_test_crm.h"

#include "audio/customer_bench.h"
#include "fake_hubspot.h"
#include "support/data_root.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <atomic>

namespace kestrove {
namespace {

using namespace std::chrono_literals;
using fakes::Answer;
using fakes::FakeHubSpot;
using fakes::RecordedRequest;
using test::connected;
using test::ControllerFixture;

// Only a first name is given, and that alone is enough for the follow-up list to show "Ann" as the
// name.
QJsonObject contact(const QString& id, const QString& first)
{
    return FakeHubSpot::record(id, QJsonObject { { "firstname", first } });
}

// The deal's name carries the reference: from "ABC123 - Jo Smith" the waiting list takes "ABC123",
// the part before the dash.
QJsonObject waitingDeal(const QString& id, const QString& name)
{
    return test::dealRecord(id, QJsonObject { { "dealname", name }, { "check_inwalk_in_date", "2025-03-14T09:00:00Z" } });
}

// Matches on the property and its operator, whatever status is asked for, so a change of the
// status value does not break the counts.
bool isWaitingRead(const RecordedRequest& request)
{
    return test::filterShape(request.json()).contains("test_drive_status EQ");
}

// The space before GTE matters: a day's read also filters on the longer date-and-time property,
// and that filter alone does not match this text.
bool isBookingRead(const RecordedRequest& request)
{
    return test::filterShape(request.json()).contains("test_drive_booking_date GTE");
}

// Goes through the recorded requests one by one, because the fake's own count() goes by method and
// endpoint and would add waiting reads and booking reads together.
int count(const ControllerFixture& fixture, bool (*kind)(const RecordedRequest&))
{
    int found = 0;
    for (const RecordedRequest& request : fixture.hubspot.requests("POST", FakeHubSpot::dealSearch))
        found += kind(request) ? 1 : 0;
    return found;
}

// Keeps the order of the list, so one comparison checks both which deals are held and how they are
// sorted.
std::vector<QString> ids(const std::vector<HubSpotDeal>& deals)
{
    std::vector<QString> result;
    for (const HubSpotDeal& deal : deals)
        result.push_back(deal.id());
    return result;
}

// MARK: Follow-ups

TEST(FollowUps, AreReadAtMostEveryTenMinutesUnlessForced)
{
    ControllerFixture fixture;
    // One record but a total of 140, so that a total taken from the size of the list would show up
    // as 1. A single scripted answer serves all the reads of the test.
    fixture.hubspot.script("POST", FakeHubSpot::contactSearch, FakeHubSpot::searchAnswer({ contact("c1", "Ann") }, 140));
    SessionViewModel& session = connected(fixture, "11");
    const auto reads = [&] { return fixture.hubspot.count("POST", FakeHubSpot::contactSearch); };

    test::await(session.loadFollowUps(false));
    EXPECT_EQ(reads(), 1);
    ASSERT_EQ(session.floor()->followUps().size(), 1u);
    EXPECT_EQ(session.floor()->followUps()[0].name, "Ann");
    EXPECT_EQ(session.floor()->followUpTotal(), 140); // as the CRM counted, beyond the list
    EXPECT_EQ(session.floor()->followUpProblem(), std::nullopt);
    const QJsonObject asked = fixture.hubspot.requests("POST", FakeHubSpot::contactSearch).back().json();
    EXPECT_EQ(asked["limit"], QJsonValue(100));
    EXPECT_EQ(test::filterValue(asked, "hubspot_owner_id", "EQ"), QJsonValue("11"));

    // One second short of ten minutes after the first read, so the unforced call must still be
    // held off.
    fixture.now = fixture.now.addSecs(599);
    test::await(session.loadFollowUps(false));
    EXPECT_EQ(reads(), 1);
    test::await(session.loadFollowUps(true));
    EXPECT_EQ(reads(), 2);
    // Counted from the forced read: reads fall at 0 s and 599 s, and this one at 1199 s. Exactly
    // 600 s is already old enough.
    fixture.now = fixture.now.addSecs(600);
    test::await(session.loadFollowUps(false));
    EXPECT_EQ(reads(), 3);
}

TEST(FollowUps, WithoutARepOrATokenTheListEmptiesAndAsksForTheName)
{
    // Each case takes away one thing the read needs, after a good read has filled the list. The
    // lambdas capture nothing, which lets them be stored as plain function pointers.
    const struct {
        const char* name;
        void (*unset)(SessionViewModel&);
    } cases[] = {
        { "no owner", [](SessionViewModel& session) { session.settings()->setOwnerID(""); } },
        { "no token", [](SessionViewModel& session) { session.readiness()->setHubSpotToken(""); } },
    };
    for (const auto& c : cases) {
        ControllerFixture fixture;
        fixture.hubspot.script(
            "POST", FakeHubSpot::contactSearch, FakeHubSpot::searchAnswer({ contact("c1", "Ann") }, 140));
        SessionViewModel& session = connected(fixture, "11");
        test::await(session.loadFollowUps(false));
        ASSERT_EQ(session.floor()->followUps().size(), 1u) << c.name;
        c.unset(session);
        // Set by the signal and not read from the flag afterwards, so even a loading state that
        // went on and off again within the call would be caught.
        bool loading = false;
        QObject::connect(session.floor(), &FloorState::followUpsLoadingChanged, [&] { loading = true; });

        // Forced, so that it cannot be the ten-minute limit that keeps the read from going out.
        test::await(session.loadFollowUps(true));
        EXPECT_TRUE(session.floor()->followUps().empty()) << c.name;
        EXPECT_EQ(session.floor()->followUpTotal(), 0) << c.name; // the count goes with its list
        EXPECT_EQ(session.floor()->followUpProblem(), QString("Pick your name in Settings first.")) << c.name;
        EXPECT_FALSE(loading) << c.name;
        // Still the one read from before the rep or token was taken away: the call gives up before
        // it sends anything.
        EXPECT_EQ(fixture.hubspot.count("POST", FakeHubSpot::contactSearch), 1) << c.name;
    }
}

TEST(FollowUps, NobodyToChaseSaysSo)
{
    // Nothing is scripted here. The fake's answer to the contact search then counts as a good read
    // with no contacts, not as a failure.
    ControllerFixture fixture;
    SessionViewModel& session = connected(fixture, "11");
    test::await(session.loadFollowUps(false));
    EXPECT_TRUE(session.floor()->followUps().empty());
    // An empty list is explained through the same field that carries failures, so a set problem
    // does not by itself mean that the read failed.
    EXPECT_EQ(session.floor()->followUpProblem(),
        QString("Nobody to chase. Everyone who came in this week is booked."));
}

TEST(FollowUps, AFailedReadKeepsTheListAndIsReadAgainNextTime)
{
    ControllerFixture fixture;
    // Answers are handed out in order, one per read: the list, then a failure, then an empty list
    // for the read that follows the failure.
    fixture.hubspot.script("POST", FakeHubSpot::contactSearch,
        { FakeHubSpot::searchAnswer({ contact("c1", "Ann") }, 7), FakeHubSpot::error(400, "Invalid search."),
            FakeHubSpot::searchAnswer({}) });
    SessionViewModel& session = connected(fixture, "11");
    test::await(session.loadFollowUps(false));
    // Forced, because the clock has not moved since the first read and an unforced call would not
    // reach the scripted failure.
    test::await(session.loadFollowUps(true));

    EXPECT_EQ(session.floor()->followUps().size(), 1u);
    // The total stays with the list it was read with: 7 in all, one of them held.
    EXPECT_EQ(session.floor()->followUpTotal(), 7);
    const std::optional<QString> problem = session.floor()->followUpProblem();
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->startsWith("Couldn't read your contacts: ")) << problem->toStdString();
    // Longer than the fixed opening, so a reason must follow it. The wording of the reason is left
    // open.
    EXPECT_GT(problem->size(), QString("Couldn't read your contacts: ").size());
    EXPECT_FALSE(session.floor()->followUpsLoading());

    // A failure does not hold the next read off.
    test::await(session.loadFollowUps(false));
    EXPECT_EQ(fixture.hubspot.count("POST", FakeHubSpot::contactSearch), 3);
}

// MARK: The floor

TEST(Floor, TheWatchReadsEveryThirtySecondsUntilTheScreenStopsIt)
{
    ControllerFixture fixture;
    fixture.hubspot.script(
        "POST", FakeHubSpot::dealSearch, FakeHubSpot::searchAnswer({ waitingDeal("d1", "ABC123 - Jo Smith") }));
    SessionViewModel& session = connected(fixture, "11");
    const auto reads = [&] { return count(fixture, isWaitingRead); };

    // The task is held and not awaited, because the watch goes on until it is stopped. A QCoro
    // task starts running when it is called, without being awaited.
    QCoro::Task<> watch = session.watchTheFloor();
    // One waiting sleep means the watch has done its first read and now sleeps, so the counts
    // below are settled.
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return fixture.sleeps.waiting() == 1; }));
    EXPECT_EQ(reads(), 1);
    EXPECT_EQ(fixture.sleeps.asked().back(), 30s);
    ASSERT_EQ(session.floor()->waiting().size(), 1u);
    EXPECT_EQ(session.floor()->waiting()[0].reference, "ABC123");

    // Started again while it runs: the same watch goes on.
    test::await(session.watchTheFloor());
    // A second loop would show here as a second sleep. The call above also had to return at once,
    // or the await would hang on an endless watch.
    EXPECT_EQ(fixture.sleeps.waiting(), 1);

    // Ends the sleep without moving fixture.now, so the peek further down still falls within 15 s
    // of this second read.
    fixture.sleeps.wakeAll();
    // Both conditions are needed: the read is counted when the request arrives, before the watch
    // has taken the answer and gone back to sleep.
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return reads() == 2 && fixture.sleeps.waiting() == 1; }));

    // A peek within 15 s of the watch's read does not read.
    test::await(session.peekAtFloor());
    EXPECT_EQ(reads(), 2);

    // Stopped while asleep: it ends without another read.
    session.stopWatchingTheFloor();
    // A QCoro task can be moved but not copied, hence the move. That the await returns at all
    // shows that stopping also ends a sleep in progress.
    test::await(std::move(watch));
    EXPECT_EQ(reads(), 2);
    EXPECT_EQ(fixture.sleeps.waiting(), 0);

    // Exactly 15 s after the watch's last read, which is enough for a peek to read.
    fixture.now = fixture.now.addSecs(15);
    test::await(session.peekAtFloor());
    EXPECT_EQ(reads(), 3);
    // The peek before stamped its own read, so this one, at the same moment, is held off.
    test::await(session.peekAtFloor());
    EXPECT_EQ(reads(), 3);

    // The screen shows the floor again: a new watch.
    QCoro::Task<> again = session.watchTheFloor();
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return fixture.sleeps.waiting() == 1; }));
    // A new watch reads at once, although the peek read at this same moment: the 15 s limit holds
    // for peeks, not for the watch.
    EXPECT_EQ(reads(), 4);
    session.stopWatchingTheFloor();
    test::await(std::move(again));
}

TEST(Floor, WarmingReadsOnlyAnEmptyList)
{
    // The first warming finds no list and reads it. The second finds d1 there and leaves the CRM
    // alone, so two calls make one read.
    ControllerFixture fixture;
    fixture.hubspot.script(
        "POST", FakeHubSpot::dealSearch, FakeHubSpot::searchAnswer({ waitingDeal("d1", "ABC123 - Jo Smith") }));
    SessionViewModel& session = connected(fixture, "11");
    test::await(session.warmTheFloor());
    test::await(session.warmTheFloor());
    EXPECT_EQ(count(fixture, isWaitingRead), 1);
    // Warming stamps the read, so a peek right after does not read.
    test::await(session.peekAtFloor());
    EXPECT_EQ(count(fixture, isWaitingRead), 1);
}

TEST(Floor, AFailedFloorReadKeepsTheListAndStillTakesTheGreetings)
{
    ControllerFixture fixture;
    fixture.keychain->put("seat-key", "seat-key-1");
    // Two greetings of the same deal, five minutes apart. They make one entry, and the later one,
    // Kim at 09:10, stands. The second load gets no greetings at all.
    fixture.backend.script("POST", "rest/v1/rpc/greeted",
        { Answer::text(200,
              R"([{"deal":"d1","at":"2025-03-14T09:05:00Z","rep":"Sam"},
                  {"deal":"d1","at":"2025-03-14T09:10:00Z","rep":"Kim"}])",
              "application/json"),
            Answer::text(200, "[]", "application/json") });
    // The deal read fails on the second load while the greetings read succeeds, which shows that
    // the two are taken independently.
    fixture.hubspot.script("POST", FakeHubSpot::dealSearch,
        { FakeHubSpot::searchAnswer({ waitingDeal("d1", "ABC123 - Jo Smith") }), FakeHubSpot::error(400, "Bad.") });
    SessionViewModel& session = connected(fixture, "11");

    // Remembers that the flag was on at some moment. By the time the awaited load returns the flag
    // is off again, so reading it then would prove nothing.
    bool loadingShown = false;
    QObject::connect(session.floor(), &FloorState::waitingLoadingChanged,
        [&] { loadingShown = loadingShown || session.floor()->waitingLoading(); });
    test::await(session.loadWaiting());
    EXPECT_TRUE(loadingShown); // the list was empty
    ASSERT_EQ(session.floor()->waiting().size(), 1u);
    ASSERT_EQ(session.floor()->greeted().size(), 1);
    EXPECT_EQ(session.floor()->greeted()["d1"].rep, QString("Kim"));

    // Cleared for the second load, where the list already holds d1 and a refresh must not show as
    // loading.
    loadingShown = false;
    int told = 0;
    QObject::connect(session.floor(), &FloorState::waitingChanged, [&] { ++told; });
    test::await(session.loadWaiting());
    EXPECT_FALSE(loadingShown); // a list was showing
    EXPECT_EQ(session.floor()->waiting().size(), 1u);
    // One signal for the whole second load, in which the greetings empty while the list stays as
    // it was. A view that listens to waitingChanged thus learns of the new greetings too.
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(session.floor()->greeted().isEmpty());
    EXPECT_FALSE(session.floor()->waitingLoading());
}

TEST(Floor, StartingAWaitingCustomerGreetsThemOnlyOnceTheyReallyStarted)
{
    ControllerFixture fixture;
    fixture.keychain->put("seat-key", "seat-key-1");
    // The stored name is what the backend is told: it comes back below as "who" in the greeting.
    fixture.keychain->put("rep-name", "Sam Reps");
    SessionViewModel& session = connected(fixture, "11");
    const auto greetings = [&] { return fixture.backend.count("POST", "rest/v1/rpc/greet"); };
    WaitingCustomer entry;
    entry.id = "d1";
    entry.reference = "ABC123";

    // A file where the recordings folder goes: the customer cannot start, so nobody is greeted
    // (every floor would show them as taken), and the reference stays typed for another try.
    QFile blocker(DataRoot::file("Recordings"));
    // Opening for writing creates the file, and closing it leaves an empty file under the name the
    // recordings folder needs.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    session.record(entry);
    // Gives a greeting sent by mistake the time to arrive, otherwise the count of 0 below could
    // pass too early.
    ControllerFixture::settle();
    EXPECT_TRUE(session.desk()->state().isFailed());
    EXPECT_EQ(session.desk()->manualEntry(), "ABC123");
    EXPECT_FALSE(session.bench().isRecording());
    EXPECT_EQ(greetings(), 0);

    // With the file gone the folder can be made, so the same entry can now start.
    ASSERT_TRUE(blocker.remove());
    session.record(entry);
    ASSERT_TRUE(session.bench().isRecording());
    // The greeting goes out and the floor is read again after the start. Both run on their own, as
    // record() returns nothing to await.
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return greetings() == 1 && count(fixture, isWaitingRead) == 1; }));
    const QJsonObject greeting = fixture.backend.requests("POST", "rest/v1/rpc/greet").front().json();
    EXPECT_EQ(greeting["deal"], QJsonValue("d1"));
    EXPECT_EQ(greeting["who"], QJsonValue("Sam Reps"));

    // While the bench records, another waiting customer is not started.
    ASSERT_TRUE(session.bench().isRecording());
    // Kept for comparison: the refused start must leave both the current customer and the number
    // of customers as they are.
    const QUuid current = session.bench().currentID();
    const size_t customers = session.bench().customers().size();
    entry.id = "d2";
    entry.reference = "XYZ789";
    session.record(entry);
    ControllerFixture::settle();
    EXPECT_EQ(session.bench().customers().size(), customers);
    EXPECT_EQ(session.bench().currentID(), current);
    // Unlike the failed start above, the refused one does not leave its reference typed: XYZ789
    // must not appear here.
    EXPECT_EQ(session.desk()->manualEntry(), QString());
    EXPECT_EQ(greetings(), 1);
}

TEST(Floor, MarkingATestDriveDoneWritesItAndReadsTheFloorAgain)
{
    ControllerFixture fixture;
    SessionViewModel& session = connected(fixture, "11");
    session.markDone("d1");
    // markDone() gives no task to await. The read of the floor follows the write, so once it is
    // seen the update has been recorded as well.
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return count(fixture, isWaitingRead) == 1; }));
    const std::vector<RecordedRequest> updates = fixture.hubspot.requests("PATCH", FakeHubSpot::deal);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].path, "/crm/v3/objects/deals/d1");
    // The whole properties object is compared, so writing a further property along with the status
    // would fail.
    EXPECT_EQ(updates[0].json()["properties"].toObject(), (QJsonObject { { "test_drive_status", "Test Drive Done" } }));
}

// MARK: The site

TEST(Site, AChosenSiteStandsAndNoneOrEmptyAsksTheCrm)
{
    ControllerFixture fixture;
    // Two teams with a state in their names. The primary one decides although it comes second, and
    // its lower-case "qld" still gives "QLD".
    fixture.hubspot.script("GET", FakeHubSpot::owner,
        Answer::json(R"({"id":"11","teams":[{"id":"1","name":"NSW Sales","primary":false},
                                             {"id":"2","name":"qld showroom","primary":true}]})"));
    SessionViewModel& session = connected(fixture, "11");

    session.setChosenSite(QStringLiteral("VIC"));
    // The choice is stored under the rep's ID, here 11, so reps who share a machine keep separate
    // choices.
    EXPECT_EQ(QSettings("Kestrove", "Kestrove").value("site-11"), QVariant("VIC"));
    EXPECT_EQ(session.floor()->mySite(), QString("VIC"));
    test::await(session.loadSite());
    EXPECT_EQ(session.floor()->mySite(), QString("VIC"));
    // A chosen site settles the matter without asking: no owner request has gone out so far.
    EXPECT_EQ(fixture.hubspot.count("GET", FakeHubSpot::owner), 0);

    // A stored empty text is no choice.
    session.setChosenSite(QString());
    test::await(session.loadSite());
    EXPECT_EQ(session.floor()->mySite(), QString("QLD"));
    EXPECT_EQ(fixture.hubspot.count("GET", FakeHubSpot::owner), 1);

    // An invalid QVariant removes the stored key altogether, and the site that the CRM gave goes
    // from the state at once with it.
    session.setChosenSiteValue(QVariant());
    EXPECT_FALSE(QSettings("Kestrove", "Kestrove").contains("site-11"));
    EXPECT_EQ(session.floor()->mySite(), std::nullopt);
    EXPECT_EQ(session.chosenSite(), std::nullopt);
}

TEST(Site, AShowroomPickedWhileTheCrmIsAskedStands)
{
    // Outlives the fake, whose thread may still look at it as the test ends.
    test::AnswerGate gate;
    ControllerFixture fixture;
    // The handler blocks until the gate opens, which keeps loadSite() waiting for its answer while
    // the test picks a showroom.
    fixture.hubspot.handle("GET", FakeHubSpot::owner, [&](const RecordedRequest&) {
        gate.wait();
        return FakeHubSpot::error(404, "Owner not found.");
    });
    SessionViewModel& session = connected(fixture, "11");
    QCoro::Task<> asking = session.loadSite();
    // The request has reached the fake, so the choice below falls in the middle of the load and
    // not before it.
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return fixture.hubspot.count("GET", FakeHubSpot::owner) == 1; }));
    session.setChosenSite(QStringLiteral("NSW"));
    gate.open();
    // The late answer holds no site. If loadSite() stored its result without looking at the choice
    // again, NSW would be lost here.
    test::await(std::move(asking));
    EXPECT_EQ(session.floor()->mySite(), QString("NSW"));
}

TEST(Site, WithoutOneFromTheCrmItIsTheCommonestStateOfTheMonthsSales)
{
    ControllerFixture fixture;
    fixture.hubspot.script("GET", FakeHubSpot::owner, FakeHubSpot::error(404, "Owner not found."));
    SessionViewModel& session = connected(fixture, "11");
    test::await(session.loadSite());
    EXPECT_EQ(session.floor()->mySite(), std::nullopt); // no sales either

    std::vector<HubSpotDeal> sold;
    // NSW twice, QLD once and one sale without a state, so NSW is the commonest.
    for (const char* state : { "NSW", "QLD", "NSW", "" }) {
        // The ID is the number of deals so far, "0" to "3", which keeps the four sales distinct.
        HubSpotDeal deal(QString::number(sold.size()), "ABC123 - Jo", std::nullopt, QString("30000"), false,
            std::nullopt, std::nullopt, std::nullopt);
        deal.siteState = QString::fromUtf8(state);
        sold.push_back(deal);
    }
    // The statement is put in place directly, so the site must come from the sales already held in
    // the pay state.
    session.pay()->setPay(CommissionStatement::from(sold, session.build()->plan()));
    // The first load found no site, and that is not remembered as an answer: this call works it
    // out again.
    test::await(session.loadSite());
    EXPECT_EQ(session.floor()->mySite(), QString("NSW"));
}

// MARK: The day

TEST(Day, TheSameDayIsReadOnceUnlessForcedAndItsListKnowsItsDay)
{
    ControllerFixture fixture;
    fixture.hubspot.script(
        "POST", FakeHubSpot::dealSearch, FakeHubSpot::searchAnswer({ test::dealRecord("b1", { { "dealname", "A" } }) }));
    SessionViewModel& session = connected(fixture, "11");
    const QDateTime morning(QDate(2025, 3, 14), QTime(8, 0));
    // The list is filed under the midnight that begins its day, whatever time of day was asked
    // for.
    const QDateTime midnight(QDate(2025, 3, 14), QTime(0, 0));

    test::await(session.loadDay(morning, false));
    EXPECT_EQ(ids(session.floor()->dayBookings()), std::vector<QString>({ "b1" }));
    EXPECT_EQ(session.floor()->dayOfBookings(), midnight);
    const QJsonObject asked = fixture.hubspot.requests("POST", FakeHubSpot::dealSearch).back().json();
    EXPECT_EQ(asked["limit"], QJsonValue(60));
    EXPECT_EQ(test::filterValue(asked, "ticket_owner", "EQ"), QJsonValue("11"));
    // The exact window, midnight to midnight.
    EXPECT_EQ(test::filterValue(asked, "test_drive_booking_date_and_time__do_not_edit_", "GTE").toInteger(),
        test::milliseconds(midnight));
    // The upper end is exclusive, so a booking at the next midnight belongs to the next day only.
    EXPECT_EQ(test::filterValue(asked, "test_drive_booking_date_and_time__do_not_edit_", "LT").toInteger(),
        test::milliseconds(midnight.addDays(1)));

    // 17:30 lies on the same date as 08:00 and so asks for the same day, which has been read
    // already.
    test::await(session.loadDay(QDateTime(QDate(2025, 3, 14), QTime(17, 30)), false));
    EXPECT_EQ(count(fixture, isBookingRead), 1);
    test::await(session.loadDay(morning, true));
    EXPECT_EQ(count(fixture, isBookingRead), 2);
}

TEST(Day, AnotherRepsDayIsNeitherShownNorTakenAsRead)
{
    ControllerFixture fixture;
    fixture.hubspot.script(
        "POST", FakeHubSpot::dealSearch, FakeHubSpot::searchAnswer({ test::dealRecord("b1", { { "dealname", "A" } }) }));
    SessionViewModel& session = connected(fixture, "11");
    const QDateTime morning(QDate(2025, 3, 14), QTime(8, 0));
    test::await(session.loadDay(morning, false));
    ASSERT_EQ(ids(session.floor()->dayBookings()), std::vector<QString>({ "b1" }));

    // Another rep is typed in while no screen reads the day: the held list goes at once, and the
    // next unforced read is that rep's.
    session.settings()->setOwnerID(QStringLiteral("12"));
    EXPECT_TRUE(session.floor()->dayBookings().empty());
    EXPECT_FALSE(session.floor()->dayOfBookings().has_value());
    // Same day and not forced, yet it reads: what was remembered as read belonged to rep 11.
    test::await(session.loadDay(morning, false));
    EXPECT_EQ(count(fixture, isBookingRead), 2);
    const QJsonObject asked = fixture.hubspot.requests("POST", FakeHubSpot::dealSearch).back().json();
    EXPECT_EQ(test::filterValue(asked, "ticket_owner", "EQ"), QJsonValue("12"));
}

TEST(Day, OfTwoOverlappingDaysTheNewestWins)
{
    // Before the fixture, so that they outlive its fake.
    test::AnswerGate gate;
    // Atomic, because the handler runs on the fake's side while the test looks at the count from
    // its own thread.
    std::atomic<int> calls = 0;
    ControllerFixture fixture;
    fixture.hubspot.handle("POST", FakeHubSpot::dealSearch, [&](const RecordedRequest&) {
        // Only the first search is held. The second is answered at once, so the answers come back
        // in the opposite order to the calls.
        if (++calls == 1) {
            gate.wait();
            return FakeHubSpot::searchAnswer({ test::dealRecord("monday", { { "dealname", "A" } }) });
        }
        return FakeHubSpot::searchAnswer({ test::dealRecord("tuesday", { { "dealname", "B" } }) });
    });
    SessionViewModel& session = connected(fixture, "11");
    const QDateTime monday(QDate(2025, 3, 17), QTime(9, 0));
    const QDateTime tuesday(QDate(2025, 3, 18), QTime(9, 0));

    QCoro::Task<> first = session.loadDay(monday, false);
    // Makes sure Monday's search is the held one before Tuesday's is sent.
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return calls == 1; }));
    test::await(session.loadDay(tuesday, false));
    EXPECT_EQ(ids(session.floor()->dayBookings()), std::vector<QString>({ "tuesday" }));
    // Monday's read is still open, yet loading is over: the flag follows the newest request.
    EXPECT_FALSE(session.floor()->dayLoading());

    gate.open();
    // Monday's answer arrives now and must change neither the list, nor its day, nor the loading
    // flag.
    test::await(std::move(first));
    EXPECT_EQ(ids(session.floor()->dayBookings()), std::vector<QString>({ "tuesday" }));
    EXPECT_EQ(session.floor()->dayOfBookings(), QDateTime(tuesday.date(), QTime(0, 0)));
    EXPECT_FALSE(session.floor()->dayLoading());
}

TEST(Day, AFailedDayKeepsTheLastListSaysWhyAndIsReadAgain)
{
    ControllerFixture fixture;
    // In order: Friday's list, a failure for Saturday, then an empty Saturday.
    fixture.hubspot.script("POST", FakeHubSpot::dealSearch,
        { FakeHubSpot::searchAnswer({ test::dealRecord("b1", { { "dealname", "A" } }) }),
            FakeHubSpot::error(400, "Invalid search."), FakeHubSpot::searchAnswer({}) });
    SessionViewModel& session = connected(fixture, "11");
    const QDateTime friday(QDate(2025, 3, 14), QTime(9, 0));
    const QDateTime saturday(QDate(2025, 3, 15), QTime(9, 0));
    test::await(session.loadDay(friday, false));
    test::await(session.loadDay(saturday, false));

    EXPECT_EQ(ids(session.floor()->dayBookings()), std::vector<QString>({ "b1" }));
    // The day still names Friday, the day the kept list was read for, although Saturday was asked
    // for last. The two must move together.
    EXPECT_EQ(session.floor()->dayOfBookings(), QDateTime(friday.date(), QTime(0, 0)));
    const std::optional<QString> problem = session.floor()->dayProblem();
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->startsWith("Couldn't read the bookings: ")) << problem->toStdString();
    EXPECT_FALSE(session.floor()->dayLoading());

    // Not remembered as read: the same day, unforced, is read again.
    test::await(session.loadDay(saturday, false));
    EXPECT_EQ(count(fixture, isBookingRead), 3);
    EXPECT_TRUE(session.floor()->dayBookings().empty());
    EXPECT_EQ(session.floor()->dayOfBookings(), QDateTime(saturday.date(), QTime(0, 0)));
    EXPECT_EQ(session.floor()->dayProblem(), std::nullopt);
}

TEST(Day, ANoShowIsWrittenAndTodayIsReadAgainEvenWhenTheWriteFails)
{
    // The first case writes successfully and the second is refused, so the read afterwards cannot
    // depend on the write.
    const struct {
        bool rebooking;
        const char* status;
        Answer write;
    } cases[] = {
        { true, "Attempting Rebook", Answer::json(R"({"id":"b1"})") },
        { false, "No Show", FakeHubSpot::error(400, "Property values were not valid.") },
    };
    for (const auto& c : cases) {
        // A new fixture for each case, so the request counts start from zero.
        ControllerFixture fixture;
        fixture.hubspot.script("PATCH", FakeHubSpot::deal, c.write);
        SessionViewModel& session = connected(fixture, "11");
        // Another day is on screen.
        test::await(session.loadDay(fixture.now.addDays(3), false));

        session.markNoShow(HubSpotDeal("b1", "ABC123 - Jo", std::nullopt, std::nullopt, false, std::nullopt,
                               std::nullopt, std::nullopt),
            c.rebooking);
        // The first booking read was for the day three days ahead; the second is today's, sent
        // after the update.
        ASSERT_TRUE(ControllerFixture::waitUntil([&] { return count(fixture, isBookingRead) == 2; })) << c.status;
        // The request is counted before its answer has been taken in, so the day on show is
        // checked only once loading has ended.
        ASSERT_TRUE(ControllerFixture::waitUntil([&] { return !session.floor()->dayLoading(); }));
        const std::vector<RecordedRequest> updates = fixture.hubspot.requests("PATCH", FakeHubSpot::deal);
        // One update even where it was refused with a 400: the write is not tried again.
        ASSERT_EQ(updates.size(), 1u) << c.status;
        EXPECT_EQ(updates[0].json()["properties"].toObject(), (QJsonObject { { "test_drive_status", c.status } }));
        EXPECT_EQ(session.floor()->dayOfBookings(), QDateTime(fixture.now.date(), QTime(0, 0))) << c.status;
    }
}

} // namespace
} // namespace kestrove
