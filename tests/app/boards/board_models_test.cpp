/*
 * Drives the manager and executive models on a session whose CRM is a fake that records requests.
 * A test either puts figures into the session's board state and reads what the model shows, or
 * acts on the model, waits, and looks at the requests and the state left behind. Loads and writes
 * end later than the calls that start them, so a wait has to stand between an action and the
 * checks on its result.
 */
#include "executive_view.h"
#include "manager_view.h"

#include "controller_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace kestrove {
namespace {

using fakes::FakeHubSpot;

// Members are destroyed in reverse order, so the model goes before the fixture that holds the
// session it points to. Keep the board last.
struct ManagerRig {
    ManagerRig()
    {
        session = &fixture.make();
        // The token is in place before the board gets its session, because without one a load
        // returns at once and no search would be counted.
        session->readiness()->setHubSpotToken(QStringLiteral("pat-1"));
        board.setSession(session);
    }

    // Tests compare this with an earlier count instead of a fixed number, so they hold however
    // many searches one load takes.
    int reads() const { return fixture.hubspot.count("POST", FakeHubSpot::dealSearch); }

    // Lets every load started so far end.
    void settle()
    {
        // Both flags have to be down: a count taken while either board still loads could miss a
        // search.
        EXPECT_TRUE(test::ControllerFixture::waitUntil([this] {
            return !session->boards()->vasLoading() && !session->boards()->floorLoading();
        }));
        test::ControllerFixture::settle();
    }

    test::ControllerFixture fixture;
    SessionViewModel* session = nullptr;
    ManagerModel board;
};

TEST(ManagerModel, LoadsWhenShownAndAtEachChangeButNotForTheNationalBoard)
{
    ManagerRig board;
    board.board.setSite("qld"); // the main window's initial value, by case name
    EXPECT_EQ(board.board.site(), "QLD");
    // A site chosen before the board is shown reads nothing; shown() starts the first load.
    EXPECT_EQ(board.reads(), 0);
    board.board.shown();
    board.settle();
    const int shown = board.reads();
    EXPECT_GT(shown, 0);

    board.board.setSite("CEO");
    board.settle();
    // Equal, not greater: moving to the national board sends no deal search.
    EXPECT_EQ(board.reads(), shown);
    EXPECT_EQ(board.board.content(), "national");
    EXPECT_EQ(board.board.columnWidth(), 880);

    board.board.setSite("QLD");
    board.settle();
    const int back = board.reads();
    // QLD was read before, yet coming back reads it again rather than keeping the earlier figures.
    EXPECT_GT(back, shown);
    board.board.setPeriod("7 days");
    board.settle();
    EXPECT_GT(board.reads(), back);
}

TEST(ManagerModel, AnUnreadDayShowsWhyInsteadOfRows)
{
    ManagerRig board;
    board.session->boards()->setFloorBookings(
        { HubSpotDeal("d1", "AB1 - Jo Bloggs", std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, std::nullopt) });
    EXPECT_EQ(board.board.drives().size(), 1);
    EXPECT_EQ(board.board.badge().value("text").toString(), "1 unassigned");
    EXPECT_EQ(board.board.diaryText(), "");

    // The booking set above is not taken away here, so the problem alone has to empty the rows and
    // the badge.
    board.session->boards()->setFloorProblem(QStringLiteral("Couldn't read the bookings: The CRM is down."));
    EXPECT_TRUE(board.board.drives().isEmpty());
    EXPECT_TRUE(board.board.badge().isEmpty());
    EXPECT_EQ(board.board.diaryText(), "Couldn't read the bookings: The CRM is down.");
}

TEST(ManagerModel, AnUnknownCountShowsTheDash)
{
    ManagerRig board;
    VASBoard vas;
    vas.deals = 3;
    // The closing rate divides the deals by this count, so both tiles lose their figure while the
    // booked one keeps its 5.
    vas.checkedIn = std::nullopt;
    vas.booked = 5;
    board.session->boards()->setVas(vas);
    const QVariantList first = board.board.tiles()[0].toList();
    EXPECT_EQ(first[0].toMap().value("value").toString(), "5");
    EXPECT_EQ(first[1].toMap().value("value").toString(), "—"); // checked in
    EXPECT_EQ(first[3].toMap().value("value").toString(), "—"); // closing rate
}

TEST(ManagerModel, AnAssignmentWritesTheOwnerAndReadsTheBoardsDayAgain)
{
    ManagerRig board;
    board.fixture.signIn({ QStringLiteral("Mo Reyes"), std::nullopt, QStringLiteral("ws"), QStringLiteral("11"),
        SeatSession::Tier::manager });
    board.session->readiness()->setSalesPeople({ SalesPerson("42", "Ava Quill", std::nullopt) });
    // A day other than today, so the checks below can tell the board's own day from a default one.
    board.board.setPeriod("Yesterday");
    const int before = board.reads();
    board.board.assign("d7", "42");
    // The read follows the write, so settle() alone could find both loading flags down before that
    // read has begun.
    EXPECT_TRUE(test::ControllerFixture::waitUntil([&] { return !board.session->boards()->assigning(); }));
    board.settle();
    EXPECT_EQ(board.fixture.hubspot.requests("PATCH", FakeHubSpot::deal).size(), 1u);
    EXPECT_GT(board.reads(), before);
    EXPECT_EQ(board.session->boards()->floorBookingsState(), "QLD");
    EXPECT_EQ(board.session->boards()->floorBookingsDay(),
        ManagerView::range(ManagerView::Period::yesterday, board.session->now()).since);
}

TEST(ManagerModel, AnAssignmentOutlivesTheBoardAndReadsTheDayItNoted)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    fixture.signIn({ QStringLiteral("Mo Reyes"), std::nullopt, QStringLiteral("ws"), QStringLiteral("11"),
        SeatSession::Tier::manager });
    session.readiness()->setHubSpotToken(QStringLiteral("pat-1"));
    session.readiness()->setSalesPeople({ SalesPerson("42", "Ava Quill", std::nullopt) });
    // The write is held until the board has gone.
    auto release = std::make_shared<std::atomic<bool>>(false);
    // Holds the answer to the PATCH while other requests pass. The 30 second limit keeps a failed
    // test from hanging, and the shared pointer keeps the flag alive for a gate still looping when
    // the test body ends.
    fixture.hubspot.setGate([release](const fakes::RecordedRequest& request) -> std::optional<fakes::Answer> {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (request.method == "PATCH" && !*release && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return std::nullopt;
    });
    auto board = std::make_unique<ManagerModel>();
    board->setSession(&session);
    board->setPeriod("Yesterday");
    board->assign("d7", "42");
    // Without this wait the board could go before the write was sent, and the test would prove
    // nothing about a write under way.
    ASSERT_TRUE(test::ControllerFixture::waitUntil(
        [&] { return fixture.hubspot.count("PATCH", FakeHubSpot::deal) == 1; }));
    board.reset();
    *release = true;
    // The session's state carries on without the model: first the write ends, then the read of the
    // day.
    EXPECT_TRUE(test::ControllerFixture::waitUntil([&] { return !session.boards()->assigning(); }));
    EXPECT_TRUE(test::ControllerFixture::waitUntil([&] { return !session.boards()->floorLoading(); }));
    EXPECT_EQ(session.boards()->floorBookingsState(), "QLD");
    EXPECT_EQ(session.boards()->floorBookingsDay(),
        ManagerView::range(ManagerView::Period::yesterday, session.now()).since);
}

TEST(ManagerModel, AnUnknownPersonWritesNothing)
{
    ManagerRig board;
    board.fixture.signIn({ QStringLiteral("Mo Reyes"), std::nullopt, QStringLiteral("ws"), QStringLiteral("11"),
        SeatSession::Tier::manager });
    // The list of sales people was not filled, so the id 42 matches nobody and no PATCH goes out.
    board.board.assign("d7", "42");
    board.settle();
    EXPECT_TRUE(board.fixture.hubspot.requests("PATCH", FakeHubSpot::deal).empty());
}

TEST(ExecutiveModel, GrowsItsBarsOnceTheFirstLoadReturns)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    ExecutiveBoard executive;
    executive.cars = 2;
    executive.days = { { QDate(2026, 3, 2).startOfDay(), 2, 400, 0 } };
    session.boards()->setExecutive(executive);
    ExecutiveModel board;
    board.setSession(&session);
    EXPECT_FALSE(board.appeared());
    // The one day is its own peak, so its bar has the full 108. bars() gives that height even
    // while appeared() is false.
    EXPECT_EQ(board.bars()[0].toMap().value("height").toDouble(), 108);
    // Without a CRM token the load returns at once, and the bars still grow.
    test::await(board.appear());
    EXPECT_TRUE(board.appeared());
}

} // namespace
} // namespace kestrove
