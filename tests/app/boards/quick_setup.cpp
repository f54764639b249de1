// One controller on the fakes for the boards' QML tests, and a fixture to set what the boards read:
// the value-added board, the day's bookings, the sales people and the national board.

#include "controller_fixture.h"

#include <QQmlEngine>
#include <QtQml/qqml.h>

namespace kestrove::test {

namespace {

class BoardsFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* session READ session CONSTANT)

public:
    // No CRM token: the boards' loads return at once and leave what the fixture sets.
    BoardsFixture()
    {
        fixture_.make();
        ControllerFixture::settle();
    }

    QObject* session() const { return fixture_.session.get(); }

    Q_INVOKABLE void reset()
    {
        BoardsState& boards = *fixture_.session->boards();
        boards.setVas({});
        boards.setFloorBookings({});
        boards.setFloorProblem(std::nullopt);
        boards.setAssigning(std::nullopt);
        boards.setExecutive({});
        fixture_.session->readiness()->setSalesPeople({});
    }

    // A day at the showroom: counts, two products (one nobody took) and two reps.
    Q_INVOKABLE void sellCars()
    {
        VASBoard board;
        board.deals = 3;
        board.checkedIn = 2;
        board.booked = 5;
        board.inHouse = 1;
        board.revenue = 2450.5;
        board.lines = { { "Tint", 2, 1350.75, 0.66 }, { "Cover", 0, 0, 0 } };
        board.reps = { { "42", 2, 2100, 1 }, { "77", 1, 350.5, 0 } };
        fixture_.session->boards()->setVas(board);
        fixture_.session->readiness()->setSalesPeople(
            { SalesPerson("42", "Ava Quill", std::nullopt), SalesPerson("43", "Ben Ortiz", std::nullopt) });
    }

    // Three bookings: one given to Ava, one to nobody, one whose customer has arrived.
    Q_INVOKABLE void bookDrives()
    {
        fixture_.session->boards()->setFloorBookings({
            booking("d1", "AB1 - Jo Bloggs", "42", "9:30 am"),
            booking("d2", "AB2 - Sam Lee", std::nullopt, "11:00 am"),
            booking("d3", "ab3", "77", std::nullopt, "Checked in"),
        });
    }

    Q_INVOKABLE void failDay(const QString& why) { fixture_.session->boards()->setFloorProblem(why); }

    // The manager board is assigning the test drive of deal `dealID`; an empty id for none.
    Q_INVOKABLE void assigning(const QString& dealID)
    {
        fixture_.session->boards()->setAssigning(dealID.isEmpty() ? std::nullopt : std::optional<QString>(dealID));
    }

    // A month of the country: two days tied at the peak and a quiet one, two states, products.
    Q_INVOKABLE void sellTheCountry(int products)
    {
        ExecutiveBoard board;
        board.cars = 7;
        board.vas = 5400;
        board.inHouse = 3;
        board.bare = 1;
        board.days = { { QDate(2026, 3, 2).startOfDay(), 3, 2000, 1 }, { QDate(2026, 3, 3).startOfDay(), 0, 0, 0 },
            { QDate(2026, 3, 4).startOfDay(), 4, 2000, 2 } };
        board.sites = { { "QLD", 5, 4000, 2, 1 }, { "NSW", 2, 1400, 1, 0 } };
        for (int i = 0; i < products; ++i)
            board.products.push_back({ QStringLiteral("Product %1").arg(i + 1), 1000.0 / (i + 1), 1 });
        fixture_.session->boards()->setExecutive(board);
    }

private:
    static HubSpotDeal booking(const QString& id, const QString& name, std::optional<QString> owner,
        std::optional<QString> slot, std::optional<QString> status = std::nullopt)
    {
        HubSpotDeal deal(id, name, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, std::nullopt);
        deal.ownerID = std::move(owner);
        deal.bookingSlot = std::move(slot);
        deal.testDriveStatus = std::move(status);
        return deal;
    }

    ControllerFixture fixture_;
};

} // namespace

void quickSetup(QQmlEngine&)
{
    // One fixture per engine, which owns it and ends it while the application is still there.
    static const bool registered = [] {
        qmlRegisterSingletonType<BoardsFixture>("Kestrove.TestFixtures", 1, 0, "BoardsFixture",
            [](QQmlEngine*, QJSEngine*) -> QObject* { return new BoardsFixture; });
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace kestrove::test

#include "quick_setup.moc"
