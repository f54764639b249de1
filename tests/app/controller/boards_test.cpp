/*
 * Checks how a session loads the national board, the value-added board and the diary from a fake
 * HubSpot, and what the board loads leave in the deal cache. A test installs answers for the deal
 * search, starts a load on SessionViewModel, then reads the published result from session.boards()
 * and the cached lists from session.dealCache(). Time is fixture.now, which tests move by hand to
 * stay within the hold-off or pass it. Overlapping loads are staged with an AnswerGate: the first
 * request blocks in its handler, a second load runs to its end, and only then is the gate opened.
 */
#include "controller_fixture.h"
#include "controller_test_crm.h"

#include "fake_hubspot.h"
#include "hubspot/deal_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace kestrove {
namespace {

using fakes::Answer;
using fakes::FakeHubSpot;
using fakes::RecordedRequest;
using test::connected;
using test::ControllerFixture;

// The sale date lies in March 2025, the month the national board's cache key is built from in
// these tests. Deals differ only in id, name and state, so a test can follow them by id.
QJsonObject sold(const QString& id, const QString& state = QStringLiteral("QLD"))
{
    return test::dealRecord(id,
        QJsonObject { { "dealname", id + " - Customer" }, { "date_of_sale", "2025-03-10" }, { "amount", "30000" },
            { "ticket_owner", "11" }, { "car_location_at_time_of_sale", state } });
}

// Cache keys hold moments as whole epoch seconds. The QDateTime values passed in are local times,
// so the number depends on the machine's time zone, and expected keys must be built through this
// function and not written out.
QString seconds(const QDateTime& moment)
{
    return QString::number(moment.toSecsSinceEpoch());
}

// Sorted, so a comparison does not depend on the order in which the cache keeps its deals. A key
// with no entry gives an empty list, just like an entry without deals, so an empty result does not
// prove that the list was cached.
std::vector<QString> cachedIDs(SessionViewModel& session, const QString& key)
{
    std::vector<QString> ids;
    if (const std::optional<DealCache::Entry> entry = session.dealCache().entry(key))
        for (const HubSpotDeal& deal : entry->deals)
            ids.push_back(deal.id());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// What the deal searches of the boards are: the sold list in full or since a moment, the deals no
// longer sold (two groups) and the booking count (the three booking groups).
enum class Search { soldInFull, soldSince, noLongerSold, bookings };

// Tells the searches apart by their filters, and the order of the checks matters. The search for
// deals no longer sold also filters on hs_lastmodifieddate, so its two groups must be recognised
// before that filter is looked for; otherwise it would pass as soldSince and be answered with the
// changed deals.
Search searchOf(const RecordedRequest& request)
{
    const QJsonObject body = request.json();
    const QStringList shape = test::filterShape(body);
    if (shape.contains("test_drive_booking_date GTE"))
        return Search::bookings;
    if (body["filterGroups"].toArray().size() == 2)
        return Search::noLongerSold;
    return shape.contains("hs_lastmodifieddate GTE") ? Search::soldSince : Search::soldInFull;
}

// Counts over all requests recorded since the fixture was made, so a later check in the same test
// includes the earlier reads.
int searches(const ControllerFixture& fixture, Search kind)
{
    int found = 0;
    for (const RecordedRequest& request : fixture.hubspot.requests("POST", FakeHubSpot::dealSearch))
        found += searchOf(request) == kind ? 1 : 0;
    return found;
}

// The CRM's sold deals: answers by the kind of search, changed by the test between reads.
struct SoldDeals {
    std::mutex lock;
    QList<QJsonObject> all;
    QList<QJsonObject> changed;
    QList<QJsonObject> gone;
    bool failing = false;

    Answer answer(const RecordedRequest& request)
    {
        // Handlers answer while the test body goes on, so the lists and the flag are read under
        // the same lock the test takes to change them.
        std::lock_guard<std::mutex> held(lock);
        if (failing)
            return FakeHubSpot::error(400, "Invalid search.");
        switch (searchOf(request)) {
        case Search::soldInFull:
            return FakeHubSpot::searchAnswer(all);
        case Search::soldSince:
            return FakeHubSpot::searchAnswer(changed);
        case Search::noLongerSold:
            return FakeHubSpot::searchAnswer(gone);
        case Search::bookings:
            // No records but a total of 9: the booking count is taken from the total, not from the
            // number of deals returned.
            return FakeHubSpot::searchAnswer({}, 9);
        }
        return FakeHubSpot::searchAnswer({});
    }
};

// MARK: The national board

TEST(NationalBoard, IsHeldOffAndRefreshedWithWhatChangedLosingACancelledDeal)
{
    // Declared before the fixture and therefore destroyed after it, because the handler keeps a
    // reference to it.
    SoldDeals crm;
    ControllerFixture fixture;
    fixture.hubspot.handle(
        "POST", FakeHubSpot::dealSearch, [&crm](const RecordedRequest& request) { return crm.answer(request); });
    crm.all = { sold("d1"), sold("d2"), sold("d3", "NSW") };
    SessionViewModel& session = connected(fixture);
    // The national list is keyed by local midnight on the first of the month, so every read within
    // March shares one entry.
    const QString key = "national|" + seconds(QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
    std::vector<int> drawn;
    // Notes the car count at each redraw, which shows how often the board was published as well as
    // what it showed.
    QObject::connect(session.boards(), &BoardsState::executiveChanged,
        [&] { drawn.push_back(session.boards()->executive().cars); });

    // The first read of the month is whole, and the board is drawn once.
    const QDateTime first = fixture.now;
    test::await(session.loadExecutive());
    EXPECT_EQ(drawn, std::vector<int>({ 3 }));
    EXPECT_EQ(searches(fixture, Search::soldInFull), 1);
    EXPECT_EQ(searches(fixture, Search::noLongerSold), 0);
    const QJsonObject asked = fixture.hubspot.requests("POST", FakeHubSpot::dealSearch).back().json();
    EXPECT_EQ(asked["limit"], QJsonValue(100)); // the first page of up to 2,000
    // The sync moment is the clock at the read, and the next read works out its "changed since"
    // filter from it.
    EXPECT_EQ(session.dealCache().entry(key)->synced, first);
    EXPECT_FALSE(session.boards()->executiveLoading());

    // Within 120 s of the last read's start: nothing.
    fixture.now = first.addSecs(30);
    test::await(session.loadExecutive());
    EXPECT_EQ(fixture.hubspot.count("POST", FakeHubSpot::dealSearch), 1);

    // Later: the cached board at once, then only what changed since the last read (60 s of
    // overlap); d3 was cancelled meanwhile and leaves the board.
    {
        std::lock_guard<std::mutex> held(crm.lock);
        crm.changed = { sold("d4", "VIC") };
        crm.gone = { test::dealRecord("d3", {}) };
    }
    fixture.now = first.addSecs(150);
    test::await(session.loadExecutive());
    // One draw from the first read, one from the cache and one after the merge. The last is 3
    // again because d4 came as d3 went (3 + 1 - 1), so the ids and states below are what prove
    // that the merge happened.
    EXPECT_EQ(drawn, std::vector<int>({ 3, 3, 3 }));
    EXPECT_EQ(cachedIDs(session, key), std::vector<QString>({ "d1", "d2", "d4" }));
    const std::vector<QString> states = [&] {
        std::vector<QString> found;
        for (const ExecutiveBoard::Site& site : session.boards()->executive().sites)
            found.push_back(site.state);
        std::sort(found.begin(), found.end());
        return found;
    }();
    // d3 was the only NSW deal, so its state leaves the board with it, and d4 brings in VIC.
    EXPECT_EQ(states, std::vector<QString>({ "QLD", "VIC" }));
    for (const RecordedRequest& request : fixture.hubspot.requests("POST", FakeHubSpot::dealSearch)) {
        if (searchOf(request) != Search::soldInFull) {
            // Both follow-up searches must ask from the same moment, 60 s before the first read.
            // If the removals started later than the changes, a cancellation in between would be
            // missed.
            EXPECT_EQ(test::filterValue(request.json(), "hs_lastmodifieddate", "GTE").toInteger(),
                test::milliseconds(first.addSecs(-60)));
        }
    }
    EXPECT_EQ(searches(fixture, Search::soldSince), 1);
    EXPECT_EQ(searches(fixture, Search::noLongerSold), 1);
    EXPECT_EQ(session.dealCache().entry(key)->synced, first.addSecs(150));

    // A read that fails leaves the cache and the board as they were.
    {
        std::lock_guard<std::mutex> held(crm.lock);
        crm.failing = true;
    }
    // 150 s after the last sync, so past the 120 s hold-off: the read really starts and fails, and
    // is not merely skipped.
    fixture.now = first.addSecs(300);
    test::await(session.loadExecutive());
    EXPECT_EQ(session.boards()->executive().cars, 3);
    // Still the moment of the last good read, so the next one asks again for everything since
    // then.
    EXPECT_EQ(session.dealCache().entry(key)->synced, first.addSecs(150));
    EXPECT_FALSE(session.boards()->executiveLoading());
}

TEST(NationalBoard, NoSecondReadStartsWhileOneRuns)
{
    test::AnswerGate gate;
    // Raised in the handler and polled from the test body while the handler is blocked, hence
    // atomic.
    std::atomic<int> reads = 0;
    ControllerFixture fixture;
    fixture.hubspot.handle("POST", FakeHubSpot::dealSearch, [&](const RecordedRequest&) {
        ++reads;
        gate.wait();
        return FakeHubSpot::searchAnswer({ sold("d1") });
    });
    SessionViewModel& session = connected(fixture);

    // The task starts running at the call and is kept so that it can be awaited after the gate
    // opens. Awaiting it here would block for good, since the handler is waiting at the gate.
    QCoro::Task<> first = session.loadExecutive();
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return reads == 1; }));
    EXPECT_TRUE(session.boards()->executiveLoading());
    // Long past the hold-off, but the first read is still running.
    fixture.now = fixture.now.addSecs(600);
    // This must return while the gate is still closed. A call that waited for the running read
    // would never finish, because the gate is opened only on the next line.
    test::await(session.loadExecutive());
    gate.open();
    test::await(std::move(first));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(session.boards()->executive().cars, 1);
    EXPECT_FALSE(session.boards()->executiveLoading());
}

TEST(NationalBoard, AFailedRemovalReadKeepsTheCacheAsItWas)
{
    // Were the changes merged without the removals, the cancelled deal would stay for good: the
    // next read starts after its change.
    SoldDeals crm;
    std::atomic<bool> removalsFail = false;
    ControllerFixture fixture;
    fixture.hubspot.handle("POST", FakeHubSpot::dealSearch, [&](const RecordedRequest& request) {
        if (removalsFail && searchOf(request) == Search::noLongerSold)
            return FakeHubSpot::error(400, "Invalid search.");
        return crm.answer(request);
    });
    crm.all = { sold("d1"), sold("d2") };
    SessionViewModel& session = connected(fixture);
    const QString key = "national|" + seconds(QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
    test::await(session.loadExecutive());

    {
        std::lock_guard<std::mutex> held(crm.lock);
        crm.changed = { sold("d4") };
        crm.gone = { test::dealRecord("d2", {}) };
    }
    removalsFail = true;
    const QDateTime synced = fixture.now;
    // 200 s is past the hold-off, so both follow-up searches are due; the changed deals arrive and
    // only the removals fail.
    fixture.now = fixture.now.addSecs(200);
    test::await(session.loadExecutive());
    // d4 was read successfully but must not be merged, and d2 stays although it was cancelled.
    // With the sync moment also unchanged, the next read covers the same span and can apply both
    // together.
    EXPECT_EQ(cachedIDs(session, key), std::vector<QString>({ "d1", "d2" }));
    EXPECT_EQ(session.dealCache().entry(key)->synced, synced);
}

TEST(BoardCache, ListsOfEndedPeriodsAreDroppedWhenABoardLoads)
{
    ControllerFixture fixture;
    SessionViewModel& session = connected(fixture);
    DealCache& cache = session.dealCache();
    const QDateTime march(QDate(2025, 3, 1), QTime(0, 0));
    const QDateTime today(QDate(2025, 3, 14), QTime(0, 0));
    const QDateTime yesterday = today.addDays(-1);
    const QString lastMonth = "national|" + seconds(QDateTime(QDate(2025, 2, 1), QTime(0, 0)));
    const QString thisMonth = "national|" + seconds(march);
    const QString yesterdaysToday = "sold|QLD|" + seconds(yesterday) + "|0";
    const QString todaysToday = "sold|QLD|" + seconds(today) + "|0";
    const QString monthWindow = "sold|all|" + seconds(march) + "|0";
    // The last part of a sold key is the window's end, with "0" for an open one. This window ran
    // from 6 to 13 March and is over.
    const QString lastWeek = "sold|VIC|" + seconds(today.addDays(-8)) + "|" + seconds(today.addDays(-1));
    cache.replace({}, lastMonth, march.addSecs(-60));
    cache.replace({}, thisMonth, yesterday);
    cache.replace({}, yesterdaysToday, yesterday.addSecs(3600 * 17));
    cache.replace({}, todaysToday, fixture.now.addSecs(-3600));
    // Synced at the same moment as lastWeek below, yet only this one stays: the period in the key
    // decides, not the age of the sync alone.
    cache.replace({}, monthWindow, yesterday);
    cache.replace({}, lastWeek, yesterday);
    // A key in neither the "national" nor the "sold" form must be left alone.
    cache.replace({}, "someone-else", yesterday);

    test::await(session.loadVASBoard(QStringLiteral("NSW"), today, std::nullopt));

    QStringList keys = cache.syncTimes().keys();
    keys.sort();
    // Seven lists went in and three go: last month, yesterday's "today" and last week. The NSW
    // list is the one this load has just added.
    QStringList expected { thisMonth, todaysToday, monthWindow, "someone-else",
        "sold|NSW|" + seconds(today) + "|0" };
    expected.sort();
    EXPECT_EQ(keys, expected);
}

// MARK: The value-added board

// The checked-in figure: one contact whose one deal was checked in at the state's site.
void oneCheckedIn(ControllerFixture& fixture, const QString& state)
{
    fixture.hubspot.script("POST", FakeHubSpot::contactSearch, FakeHubSpot::searchAnswer({ FakeHubSpot::record("c1") }));
    fixture.hubspot.script("GET", FakeHubSpot::dealsOfContact, FakeHubSpot::associations({ "d9" }));
    fixture.hubspot.script("POST", FakeHubSpot::dealBatchRead,
        Answer::json(QJsonObject { { "status", "COMPLETE" },
            { "results",
                QJsonArray { test::dealRecord("d9",
                    { { "dealname", "ZZZ999 - Walk In" }, { "test_drive_status", "Checked-In" },
                        { "car_location_at_time_of_sale", state } }) } } }));
}

TEST(VASBoard, OfTwoOverlappingRequestsOnlyTheLatestPublishes)
{
    test::AnswerGate gate;
    std::atomic<int> queenslandReads = 0;
    ControllerFixture fixture;
    fixture.hubspot.handle("POST", FakeHubSpot::dealSearch, [&](const RecordedRequest& request) {
        // Booking counts are answered before the state is looked at, so only the sold search for
        // QLD raises the counter and waits at the gate.
        if (searchOf(request) == Search::bookings)
            return FakeHubSpot::searchAnswer({}, 9);
        if (test::filterValue(request.json(), "car_location_at_time_of_sale", "EQ") == QJsonValue("QLD")) {
            ++queenslandReads;
            gate.wait();
            return FakeHubSpot::searchAnswer({ sold("q1") });
        }
        return FakeHubSpot::searchAnswer({ sold("v1", "VIC"), sold("v2", "VIC") });
    });
    oneCheckedIn(fixture, "VIC");
    SessionViewModel& session = connected(fixture);
    const QDateTime today(QDate(2025, 3, 14), QTime(0, 0));

    QCoro::Task<> first = session.loadVASBoard(QStringLiteral("QLD"), today, std::nullopt);
    // Makes sure the QLD request is really in flight before the VIC one starts; otherwise the two
    // might not overlap in the intended order.
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return queenslandReads == 1; }));
    EXPECT_TRUE(session.boards()->vasLoading());
    test::await(session.loadVASBoard(QStringLiteral("VIC"), std::nullopt, std::nullopt));
    EXPECT_EQ(session.boards()->vas().deals, 2);
    EXPECT_EQ(session.boards()->vas().checkedIn, 1);
    EXPECT_EQ(session.boards()->vas().booked, 9);
    // The flag follows the latest request: it is already down although the QLD read is still
    // blocked.
    EXPECT_FALSE(session.boards()->vasLoading());

    gate.open();
    test::await(std::move(first));
    // QLD has one deal and VIC two, so a late publish by the first request would show as 1.
    EXPECT_EQ(session.boards()->vas().deals, 2);
    EXPECT_EQ(session.boards()->vas().checkedIn, 1);
    EXPECT_FALSE(session.boards()->vasLoading());
    // The earlier request still ran to its end: its list is cached.
    EXPECT_EQ(cachedIDs(session, "sold|QLD|" + seconds(today) + "|0"), std::vector<QString>({ "q1" }));
    // A missing start is the start of today; a missing end is "0".
    EXPECT_EQ(cachedIDs(session, "sold|VIC|" + seconds(today) + "|0"), std::vector<QString>({ "v1", "v2" }));
}

TEST(VASBoard, CountsThatFailAreUnknownNeverZero)
{
    SoldDeals crm;
    std::atomic<bool> countsFail = false;
    ControllerFixture fixture;
    fixture.hubspot.handle("POST", FakeHubSpot::dealSearch, [&](const RecordedRequest& request) {
        if (countsFail && searchOf(request) == Search::bookings)
            return FakeHubSpot::error(400, "Invalid search.");
        return crm.answer(request);
    });
    crm.all = { sold("v1", "VIC"), sold("v2", "VIC") };
    oneCheckedIn(fixture, "VIC");
    SessionViewModel& session = connected(fixture);
    const QDateTime since(QDate(2025, 3, 7), QTime(0, 0));
    test::await(session.loadVASBoard(QStringLiteral("VIC"), since, std::nullopt));
    // The counts are known at first, so the empty values later on are proof that the failed reads
    // were not covered by the old figures.
    ASSERT_EQ(session.boards()->vas().checkedIn, 1);
    ASSERT_EQ(session.boards()->vas().booked, 9);

    countsFail = true;
    fixture.hubspot.script("POST", FakeHubSpot::contactSearch, FakeHubSpot::error(400, "Invalid search."));
    {
        std::lock_guard<std::mutex> held(crm.lock);
        crm.changed = { sold("v3", "VIC") };
    }
    struct Drawn {
        int deals;
        std::optional<int> checkedIn;
        std::optional<int> booked;
        bool operator==(const Drawn&) const = default;
    };
    std::vector<Drawn> drawn;
    QObject::connect(session.boards(), &BoardsState::vasChanged, [&] {
        const VASBoard& board = session.boards()->vas();
        // Copies the figures at the moment of the signal, because the board behind the reference
        // changes with later loads. The counts stay optional so that unknown and 0 remain
        // different.
        drawn.push_back({ board.deals, board.checkedIn, board.booked });
    });
    // The follow-up read is due after only 60 s, a gap within which the national board would still
    // hold off.
    fixture.now = fixture.now.addSecs(60);
    test::await(session.loadVASBoard(QStringLiteral("VIC"), since, std::nullopt));

    // The cached board (as shown, so not drawn again), then the fresh one with its counts unknown
    // until counted; the failed counts leave them unknown, never 0.
    ASSERT_EQ(drawn.size(), 1u);
    // Two cached deals plus the changed v3 make 3.
    EXPECT_TRUE(drawn[0] == (Drawn { 3, std::nullopt, std::nullopt }));
    EXPECT_EQ(session.boards()->vas().deals, 3);
    EXPECT_EQ(session.boards()->vas().checkedIn, std::nullopt);
    EXPECT_EQ(session.boards()->vas().booked, std::nullopt);
    // With the counts unknown, the rates have no value either.
    EXPECT_EQ(session.boards()->vas().showRate(), std::nullopt);
    EXPECT_EQ(session.boards()->vas().closingRate(), std::nullopt);
}

// MARK: The diary

TEST(Diary, TheLatestDayPublishesAndAFailureKeepsTheDiaryWithItsDayAndState)
{
    test::AnswerGate gate;
    std::atomic<int> calls = 0;
    ControllerFixture fixture;
    fixture.hubspot.handle("POST", FakeHubSpot::dealSearch, [&](const RecordedRequest&) {
        // The answer depends on the order of arrival: the first search waits, the second gives
        // Tuesday and later ones fail. Waiting for calls == 1 below is what ties the first answer
        // to Monday.
        const int call = ++calls;
        if (call == 1) {
            gate.wait();
            return FakeHubSpot::searchAnswer({ test::dealRecord("monday", { { "dealname", "A" } }) });
        }
        if (call == 2)
            return FakeHubSpot::searchAnswer({ test::dealRecord("tuesday", { { "dealname", "B" } }) });
        return FakeHubSpot::error(400, "Invalid search.");
    });
    SessionViewModel& session = connected(fixture);
    const QDateTime monday(QDate(2025, 3, 17), QTime(9, 0));
    const QDateTime tuesday(QDate(2025, 3, 18), QTime(9, 0));

    QCoro::Task<> first = session.loadFloorDay(QStringLiteral("QLD"), monday);
    ASSERT_TRUE(ControllerFixture::waitUntil([&] { return calls == 1; }));
    test::await(session.loadFloorDay(QStringLiteral("VIC"), tuesday));
    gate.open();
    test::await(std::move(first));

    // Monday's answer arrives last but belongs to the older request, so it must not replace
    // Tuesday's diary.
    ASSERT_EQ(session.boards()->floorBookings().size(), 1u);
    EXPECT_EQ(session.boards()->floorBookings()[0].id(), "tuesday");
    // The load was given 9:00, but the diary keeps the start of the day.
    EXPECT_EQ(session.boards()->floorBookingsDay(), QDateTime(tuesday.date(), QTime(0, 0)));
    EXPECT_EQ(session.boards()->floorBookingsState(), QString("VIC"));
    EXPECT_FALSE(session.boards()->floorLoading());
    const QJsonObject asked = fixture.hubspot.requests("POST", FakeHubSpot::dealSearch).back().json();
    EXPECT_EQ(asked["limit"], QJsonValue(100));
    EXPECT_FALSE(test::filterShape(asked).contains("ticket_owner EQ")); // whoever owns it

    // Wednesday's search is the third and fails. Day and state must stay with the bookings still
    // shown; moving them to Wednesday and QLD would put Tuesday's VIC bookings under the wrong
    // heading.
    test::await(session.loadFloorDay(QStringLiteral("QLD"), monday.addDays(2)));
    ASSERT_EQ(session.boards()->floorBookings().size(), 1u);
    EXPECT_EQ(session.boards()->floorBookingsDay(), QDateTime(tuesday.date(), QTime(0, 0)));
    EXPECT_EQ(session.boards()->floorBookingsState(), QString("VIC"));
    const std::optional<QString> problem = session.boards()->floorProblem();
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->startsWith("Couldn't read the bookings: ")) << problem->toStdString();
    EXPECT_FALSE(session.boards()->floorLoading());
}

TEST(Boards, WithoutATokenNothingIsReadAndNoFlagMoves)
{
    ControllerFixture fixture;
    // Made with make() and not connected(), so the session has no token.
    SessionViewModel& session = fixture.make();
    bool moved = false;
    // The three signals have the same type, so one loop can watch them all. A flag that went up
    // and down again would leave no trace in its final value, but it would set moved.
    for (auto changed : { &BoardsState::vasLoadingChanged, &BoardsState::executiveLoadingChanged,
             &BoardsState::floorLoadingChanged })
        QObject::connect(session.boards(), changed, [&] { moved = true; });
    test::await(session.loadExecutive());
    test::await(session.loadVASBoard(std::nullopt, std::nullopt, std::nullopt));
    test::await(session.loadFloorDay(std::nullopt, fixture.now));
    EXPECT_FALSE(moved);
    EXPECT_EQ(fixture.hubspot.count("POST", FakeHubSpot::dealSearch), 0);
}

TEST(Boards, AnOwnerIsNamedByTheSalesPeopleElseAsARep)
{
    ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    EXPECT_EQ(session.name("11"), "Rep 11");
    session.readiness()->setSalesPeople({ SalesPerson("11", "Sam Lee", std::nullopt), SalesPerson("ab", "Al", {}) });
    EXPECT_EQ(session.name("11"), "Sam Lee");
    // The list holds "ab", so "AB" finds nobody and falls back to the id as it was passed in.
    EXPECT_EQ(session.name("AB"), "Rep AB"); // letter case counts
}

} // namespace
} // namespace kestrove
