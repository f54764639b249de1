/*
 * Signs a seat in and out around a session and checks which token it holds and what it still
 * shows. A sign-in lends the session a token, "hs-token-1" for the first; a sign-out takes it
 * back, and the session falls to the pasted key or to no token. The tests wait with holdsToken()
 * until a sign-in has fully landed before they go on, because its own reads and checks would blur
 * the result. The later tests sign out while a borrow or a read is still waiting, which fixes the
 * order: start, sign out, then let the answer through.
 */
#include "controller_fixture.h"
#include "controller_test_crm.h"

#include "boards/rep_figure.h"
#include "fake_backend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace kestrove {
namespace {

using fakes::FakeBackend;
using fakes::FakeHubSpot;

// The holder brings owner id "11", so signing in also settles who is selling, with no match by
// e-mail needed.
const SeatSession::Holder ann { QStringLiteral("Ann Lee"), std::nullopt, QStringLiteral("ws"), QStringLiteral("11"),
    SeatSession::Tier::recorder };

// Waits until the session has `token` and its readiness check has ended with both rows in place.
// Pass an empty string to wait for a session without a token. The result is false when that state
// isn't reached in time, so callers must check it.
bool holdsToken(SessionViewModel& session, const QString& token)
{
    return test::ControllerFixture::waitUntil([&] {
        return session.readiness()->hubSpotToken() == token && session.readiness()->checks().size() == 2
            && !session.readiness()->isCheckingReadiness();
    });
}

// What was read with a seat's borrowed token goes with the seat; a pasted key stays.
TEST(SignOut, DropsTheBorrowedTokenAndWhatWasReadWithIt)
{
    test::ControllerFixture fixture;
    fixture.keychain->put("hubspot-token", "pat-9");
    SessionViewModel& session = fixture.make();
    fixture.signIn(ann);
    ASSERT_TRUE(holdsToken(session, "hs-token-1"));

    // Filled by hand only after the sign-in has landed, since taking a new rep empties the lists
    // and pay figures itself. Each value differs from its empty state, so that a field left out of
    // the clearing shows up below.
    session.floor()->setFollowUps({ FollowUp { "c1", "Cy Dow", {}, {}, {}, {}, {} } }, 4);
    session.floor()->followUpsRead = fixture.now;
    session.floor()->setWaiting({ WaitingCustomer { "d1", "AB12CD", {}, {}, {}, {}, fixture.now, {}, {} } });
    session.floor()->setGreeted({ { "d1", Team::Greeting { "d1", fixture.now, QStringLiteral("Ann Lee") } } });
    session.floor()->setDayBookings({ HubSpotDeal("d2", "XY99 - Di Ray", {}, {}, false, {}, {}, {}) });
    CommissionStatement statement;
    statement.cars = 3;
    session.pay()->setPay(statement);
    session.pay()->paidFor = QStringLiteral("11");
    session.pay()->setScore(RepScore { 1, 2, 3, 4, 5 });
    session.pay()->setMonthMargin(4200);
    ExecutiveBoard executive;
    executive.cars = 12;
    session.boards()->setExecutive(executive);
    session.boards()->executiveReadAt = fixture.now;
    VASBoard board;
    board.deals = 7;
    session.boards()->setVas(board);
    session.boards()->setFloorBookings({ HubSpotDeal("d3", "QQ11 - Ed Fox", {}, {}, false, {}, {}, {}) });

    fixture.signOut();
    // The pasted key takes over as soon as the sign-out is through, without waiting for a
    // readiness check.
    EXPECT_EQ(session.readiness()->hubSpotToken(), "pat-9");
    EXPECT_TRUE(session.floor()->followUps().empty());
    EXPECT_EQ(session.floor()->followUpTotal(), 0);
    EXPECT_EQ(session.floor()->followUpsRead, std::nullopt);
    EXPECT_TRUE(session.floor()->waiting().empty());
    EXPECT_TRUE(session.floor()->greeted().isEmpty());
    EXPECT_TRUE(session.floor()->dayBookings().empty());
    EXPECT_EQ(session.pay()->pay().cars, 0);
    EXPECT_EQ(session.pay()->paidFor, std::nullopt);
    // A cleared score is RepScore::unknown(), not a score of zeros.
    EXPECT_EQ(session.pay()->score(), RepScore::unknown());
    EXPECT_EQ(session.pay()->monthMargin(), 0);
    EXPECT_EQ(session.boards()->executive().cars, 0);
    EXPECT_EQ(session.boards()->executiveReadAt, std::nullopt);
    EXPECT_EQ(session.boards()->vas().deals, 0);
    EXPECT_TRUE(session.boards()->floorBookings().empty());
    // Who is selling, and the pasted key, stay.
    test::await(Keychain::flushed());
    EXPECT_EQ(fixture.keychain->item("hubspot-token"), QString("pat-9"));
    // The owner id came with the seat's holder, yet it outlives the sign-out: what was read goes,
    // who is selling doesn't.
    EXPECT_EQ(session.settings()->ownerID(), "11");
    // The readiness rows are checked again with the pasted key.
    ASSERT_TRUE(holdsToken(session, "pat-9"));

    // The same holder signing in again is taken again, on a token of their own.
    fixture.signIn(ann);
    // A second token shows that the session borrowed afresh; "hs-token-1" went with the first
    // sign-in and isn't used again.
    EXPECT_TRUE(holdsToken(session, "hs-token-2"));
}

TEST(SignOut, WithoutAPastedKeyNothingIsConnected)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    fixture.signIn(ann);
    ASSERT_TRUE(holdsToken(session, "hs-token-1"));
    fixture.signOut();
    EXPECT_EQ(session.readiness()->hubSpotToken(), "");
    // The readiness check runs to its end without a token too, and both rows are still given.
    EXPECT_TRUE(holdsToken(session, ""));
    // With neither a seat nor a pasted key there is nothing to connect with, so the refresh
    // reports false.
    EXPECT_FALSE(test::await(session.refreshCRM()));
}

TEST(SignOut, ABorrowUnderWayWhenTheSeatSignsOutIsNotTaken)
{
    test::ControllerFixture fixture;
    fixture.keychain->put("hubspot-token", "pat-9");
    fixture.keychain->put("seat-key", "seat-key-1");
    // Here the seat is signed in before the session exists, so the session finds the holder when
    // it starts.
    fixture.signIn(ann);
    SessionViewModel& session = fixture.make();
    ASSERT_TRUE(holdsToken(session, "hs-token-1"));
    // Done after the first token has arrived, so that the refresh below has to wait for a borrow
    // instead of ending at once.
    fixture.crm->forget();

    bool refreshed = false;
    // Runs at once up to its first wait and goes on by itself after the returned task is dropped.
    // The session and the flag are passed as parameters because captures would die with the
    // temporary lambda, while the coroutine is still waiting.
    [](SessionViewModel& session, bool& refreshed) -> QCoro::Task<> {
        co_await session.refreshCRM();
        refreshed = true;
    }(session, refreshed);
    // Proves that the refresh is still waiting; had it ended already, the sign-out below would
    // come too late to test anything.
    ASSERT_FALSE(refreshed);
    fixture.signOut();
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return refreshed; }));
    // The refresh has ended by now, and the token it was waiting for must not have pushed out the
    // pasted key.
    EXPECT_EQ(session.readiness()->hubSpotToken(), "pat-9");
}

// A deal that every read makes something of: sold, booked and checked in, at a site.
QJsonObject readable(const QString& id)
{
    // Owner "11" is the owner id of `ann` and "QLD" the site the diary row asks for, so the reads
    // that filter by rep or site have a reason to keep the deal.
    return test::dealRecord(id,
        QJsonObject { { "dealname", id + " - Cy Dow" }, { "date_of_sale", "2025-03-14" }, { "amount", "30000" },
            { "ticket_owner", "11" }, { "car_location_at_time_of_sale", "QLD" },
            { "test_drive_booking_date", "2025-03-14T11:00:00Z" }, { "check_inwalk_in_date", "2025-03-14T09:00:00Z" },
            { "test_drive_status", "Checked-In" } });
}

struct HeldRead {
    const char* name;
    // Begins the read and returns its task, which the test awaits only after the sign-out.
    std::function<QCoro::Task<>(SessionViewModel&)> start;
    // Whether anything of the read shows, or it still says it loads.
    std::function<bool(SessionViewModel&)> shows;
};

// Each read begun for a seat, held by the CRM while the seat signs out: whenever its answer
// comes, nothing of it is published and nothing is left loading.
TEST(SignOut, ReadsUnderWayPublishNothingAfterwards)
{
    // Most rows test two things in one: the data itself and the loading flag, as a read that drops
    // its answer must still clear its flag. The score and the drill-down are judged by their value
    // alone.
    const HeldRead reads[] = {
        { "national board", [](SessionViewModel& s) { return s.loadExecutive(); },
            [](SessionViewModel& s) { return s.boards()->executive().cars > 0 || s.boards()->executiveLoading(); } },
        { "value-added board",
            [](SessionViewModel& s) { return s.loadVASBoard(std::nullopt, std::nullopt, std::nullopt); },
            [](SessionViewModel& s) { return s.boards()->vas().deals > 0 || s.boards()->vasLoading(); } },
        { "test-drive diary",
            [](SessionViewModel& s) { return s.loadFloorDay(QStringLiteral("QLD"), s.now()); },
            [](SessionViewModel& s) { return !s.boards()->floorBookings().empty() || s.boards()->floorLoading(); } },
        { "floor list", [](SessionViewModel& s) { return s.loadWaiting(); },
            [](SessionViewModel& s) { return !s.floor()->waiting().empty() || s.floor()->waitingLoading(); } },
        { "day", [](SessionViewModel& s) { return s.loadDay(s.now(), true); },
            [](SessionViewModel& s) { return !s.floor()->dayBookings().empty() || s.floor()->dayLoading(); } },
        { "follow-ups", [](SessionViewModel& s) { return s.loadFollowUps(true); },
            [](SessionViewModel& s) { return !s.floor()->followUps().empty() || s.floor()->followUpsLoading(); } },
        { "pay", [](SessionViewModel& s) { return s.loadPay(true); },
            [](SessionViewModel& s) { return s.pay()->pay().cars > 0 || s.pay()->payLoading(); } },
        { "score", [](SessionViewModel& s) { return s.refreshScore(); },
            [](SessionViewModel& s) { return s.pay()->score() != RepScore::unknown(); } },
        { "drill-down",
            [](SessionViewModel& s) -> QCoro::Task<> {
                // openDrilldown() gives no task to await, so this one ends at once while the read
                // goes on. That is why the test also waits for the network replies to be gone.
                s.openDrilldown(RepFigure::soldThisMonth);
                co_return;
            },
            [](SessionViewModel& s) { return s.pay()->drilldown().has_value(); } },
    };
    for (const HeldRead& read : reads) {
        SCOPED_TRACE(read.name);
        test::ControllerFixture fixture;
        // Answers with content are needed here: an empty answer would publish nothing visible, and
        // the test would pass without proving anything.
        fixture.hubspot.script("POST", FakeHubSpot::dealSearch,
            FakeHubSpot::searchAnswer({ readable("d1"), readable("d2") }));
        fixture.hubspot.script("POST", FakeHubSpot::contactSearch,
            FakeHubSpot::searchAnswer({ FakeHubSpot::record("c1", QJsonObject { { "firstname", "Cy" } }) }));
        SessionViewModel& session = fixture.make();
        fixture.signIn(ann);
        ASSERT_TRUE(holdsToken(session, "hs-token-1"));
        // No request of the sign-in may be left when the gate goes up; it would be held too, and
        // could be taken for the request of the read under test.
        ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return fixture.hubspot.inFlight() == 0; }));
        test::ControllerFixture::settle();

        auto gate = std::make_shared<test::AnswerGate>();
        // The handler holds the gate by shared pointer, so the gate lives as long as either side
        // needs it. It blocks each request until the gate opens and then returns no answer of its
        // own, which leaves the scripted one in place.
        fixture.hubspot.setGate([gate](const fakes::RecordedRequest&) -> std::optional<fakes::Answer> {
            gate->wait();
            return std::nullopt;
        });
        const std::size_t before = fixture.hubspot.requests().size();
        QCoro::Task<> reading = read.start(session);
        // The request must have reached the server before the sign-out, otherwise the read might
        // never have been under way.
        ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return fixture.hubspot.requests().size() > before; }));
        fixture.signOut();
        // Opened only after the sign-out, so the answers come to a session whose seat is gone.
        gate->open();
        test::await(std::move(reading));
        // Every answer has reached the controller.
        ASSERT_TRUE(test::ControllerFixture::waitUntil(
            [&] { return Network::manager().findChildren<QNetworkReply*>().isEmpty(); }));
        // A finished reply may still have a continuation queued; settling lets it run before the
        // state is judged.
        test::ControllerFixture::settle();
        EXPECT_FALSE(read.shows(session));
    }
}

} // namespace
} // namespace kestrove
