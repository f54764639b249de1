#include "assigner.h"

#include "controller_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using fakes::FakeHubSpot;

SeatSession::Holder holder(SeatSession::Tier tier)
{
    return { QStringLiteral("Mo Reyes"), std::nullopt, QStringLiteral("ws"), QStringLiteral("11"), tier };
}

struct Reloaded {
    QString state;
    QDateTime day;
    std::optional<QString> assigning; // as the reload found it
};

// A manager's board over the fakes: the day it shows and every reload of it.
struct Board {
    explicit Board(SeatSession::Tier tier = SeatSession::Tier::manager)
    {
        session = &fixture.make();
        fixture.signIn(holder(tier));
        session->readiness()->setHubSpotToken(QStringLiteral("pat-1"));
        fixture.hubspot.requireToken("pat-1");
    }

    Assigner assigner()
    {
        return Assigner(*session, [this] { return day; },
            [this](QString state, QDateTime start) -> QCoro::Task<> {
                reloads.push_back({ state, start, session->boards()->assigning() });
                co_return;
            });
    }

    QJsonObject patched() const
    {
        const auto requests = fixture.hubspot.requests("PATCH", FakeHubSpot::deal);
        if (requests.size() != 1) {
            ADD_FAILURE() << requests.size() << " writes";
            return {};
        }
        EXPECT_EQ(requests[0].path, "/crm/v3/objects/deals/d7");
        return QJsonDocument::fromJson(requests[0].body).object().value("properties").toObject();
    }

    test::ControllerFixture fixture;
    SessionViewModel* session = nullptr;
    std::optional<Assigner::Day> day = Assigner::Day { "QLD", QDate(2026, 3, 15).startOfDay() };
    std::vector<Reloaded> reloads;
};

TEST(Assigner, WritesTheOwnerAndNameThenReadsTheDayAgain)
{
    Board board;
    test::await(board.assigner().assign("d7", SalesPerson("42", "Ava Quill", std::nullopt)));
    const QJsonObject properties = board.patched();
    EXPECT_EQ(properties.value("ticket_owner").toString(), "42");
    EXPECT_EQ(properties.value("sales_associate_name").toString(), "Ava Quill");
    ASSERT_EQ(board.reloads.size(), 1u);
    EXPECT_EQ(board.reloads[0].state, "QLD");
    EXPECT_EQ(board.reloads[0].day, QDate(2026, 3, 15).startOfDay());
    // The row shows its spinner until the day is read again, then its menu.
    EXPECT_EQ(board.reloads[0].assigning, "d7");
    EXPECT_EQ(board.session->boards()->assigning(), std::nullopt);
}

TEST(Assigner, AFailedWriteStillReadsTheDayAgain)
{
    Board board;
    board.fixture.hubspot.script("PATCH", FakeHubSpot::deal, FakeHubSpot::error(500, "Something went wrong"));
    test::await(board.assigner().assign("d7", SalesPerson("42", "", std::nullopt)));
    // No name, no name property.
    EXPECT_FALSE(board.patched().contains("sales_associate_name"));
    EXPECT_EQ(board.reloads.size(), 1u);
    EXPECT_EQ(board.session->boards()->assigning(), std::nullopt);
}

TEST(Assigner, ReadsTheDayTheBoardShowsWhenTheWriteEnds)
{
    Board board;
    Assigner assigner = board.assigner();
    // The manager moves to Yesterday while the write is under way.
    QCoro::Task<> running = assigner.assign("d7", SalesPerson("42", "Ava Quill", std::nullopt));
    board.day = Assigner::Day { "QLD", QDate(2026, 3, 14).startOfDay() };
    test::await(std::move(running));
    ASSERT_EQ(board.reloads.size(), 1u);
    EXPECT_EQ(board.reloads[0].day, QDate(2026, 3, 14).startOfDay());

    // On the national board there is no diary to read.
    board.day = std::nullopt;
    test::await(assigner.assign("d7", SalesPerson("42", "Ava Quill", std::nullopt)));
    EXPECT_EQ(board.reloads.size(), 1u);
}

TEST(Assigner, WritesNothingWithoutAManagersSeatOrAToken)
{
    {
        Board board(SeatSession::Tier::bridgetop);
        test::await(board.assigner().assign("d7", SalesPerson("42", "Ava Quill", std::nullopt)));
        EXPECT_TRUE(board.fixture.hubspot.requests("PATCH", FakeHubSpot::deal).empty());
        EXPECT_TRUE(board.reloads.empty());
    }
    {
        Board board;
        board.session->readiness()->setHubSpotToken(QString());
        test::await(board.assigner().assign("d7", SalesPerson("42", "Ava Quill", std::nullopt)));
        EXPECT_TRUE(board.fixture.hubspot.requests("PATCH", FakeHubSpot::deal).empty());
        EXPECT_TRUE(board.reloads.empty());
        EXPECT_EQ(board.session->boards()->assigning(), std::nullopt);
    }
}

TEST(Assigner, ALaterAssignmentKeepsItsMarkWhenAnEarlierOneEnds)
{
    Board board;
    Assigner assigner = board.assigner();
    QCoro::Task<> first = assigner.assign("d7", SalesPerson("42", "Ava Quill", std::nullopt));
    EXPECT_EQ(board.session->boards()->assigning(), "d7");
    // Another row's write begins while this one runs.
    board.session->boards()->setAssigning(QStringLiteral("d8"));
    test::await(std::move(first));
    EXPECT_EQ(board.session->boards()->assigning(), "d8");
}

} // namespace
} // namespace kestrove
