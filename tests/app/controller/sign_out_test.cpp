#include "controller_fixture.h"

#include "fake_backend.h"

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using fakes::FakeBackend;

const SeatSession::Holder ann { QStringLiteral("Ann Lee"), std::nullopt, QStringLiteral("ws"), QStringLiteral("11"),
    SeatSession::Tier::recorder };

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

    session.floor()->setFollowUps({ FollowUp { "c1", "Cy Dow", {}, {}, {}, {}, {} } });
    session.floor()->setFollowUpTotal(4);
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
    EXPECT_EQ(session.readiness()->hubSpotToken(), "pat-9");
    EXPECT_TRUE(session.floor()->followUps().empty());
    EXPECT_EQ(session.floor()->followUpTotal(), 0);
    EXPECT_EQ(session.floor()->followUpsRead, std::nullopt);
    EXPECT_TRUE(session.floor()->waiting().empty());
    EXPECT_TRUE(session.floor()->greeted().isEmpty());
    EXPECT_TRUE(session.floor()->dayBookings().empty());
    EXPECT_EQ(session.pay()->pay().cars, 0);
    EXPECT_EQ(session.pay()->paidFor, std::nullopt);
    EXPECT_EQ(session.pay()->score(), RepScore());
    EXPECT_EQ(session.pay()->monthMargin(), 0);
    EXPECT_EQ(session.boards()->executive().cars, 0);
    EXPECT_EQ(session.boards()->executiveReadAt, std::nullopt);
    EXPECT_EQ(session.boards()->vas().deals, 0);
    EXPECT_TRUE(session.boards()->floorBookings().empty());
    // Who is selling, and the pasted key, stay.
    test::await(Keychain::flushed());
    EXPECT_EQ(fixture.keychain->item("hubspot-token"), QString("pat-9"));
    EXPECT_EQ(session.settings()->ownerID(), "11");
    // The readiness rows are checked again with the pasted key.
    ASSERT_TRUE(holdsToken(session, "pat-9"));

    // The same holder signing in again is taken again, on a token of their own.
    fixture.signIn(ann);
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
    EXPECT_TRUE(holdsToken(session, ""));
    EXPECT_FALSE(test::await(session.refreshCRM()));
}

TEST(SignOut, ABorrowUnderWayWhenTheSeatSignsOutIsNotTaken)
{
    test::ControllerFixture fixture;
    fixture.keychain->put("hubspot-token", "pat-9");
    fixture.keychain->put("seat-key", "seat-key-1");
    fixture.signIn(ann);
    SessionViewModel& session = fixture.make();
    ASSERT_TRUE(holdsToken(session, "hs-token-1"));
    fixture.crm->forget();

    bool refreshed = false;
    [](SessionViewModel& session, bool& refreshed) -> QCoro::Task<> {
        co_await session.refreshCRM();
        refreshed = true;
    }(session, refreshed);
    ASSERT_FALSE(refreshed);
    fixture.signOut();
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return refreshed; }));
    EXPECT_EQ(session.readiness()->hubSpotToken(), "pat-9");
}

} // namespace
} // namespace kestrove
