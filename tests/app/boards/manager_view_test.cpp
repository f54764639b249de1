/*
 * Checks the functions behind the manager board: the time range of a period, date texts by locale,
 * headings, tiles, product and rep rows, and the diary of test drives. Each takes plain values and
 * returns rows or texts, so the tests need no session. Names of people come in through a function
 * that maps an id to a name. A figure that is unknown or cannot be worked out is expected as a
 * dash, which keeps it apart from a real zero.
 */
#include "diary.h"
#include "board_text.h"
#include "manager_view.h"

#include "test_support.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <limits>

// A namespace of its own: batched with other tests, its names and using-directives meet none of theirs.
namespace kestrove::manager_view_test {
namespace {

using namespace ManagerView;

// Local time on the machine running the test, at midnight unless an hour is given. That suits both
// the current time and the expected bounds of a range.
QDateTime at(int year, int month, int day, int hour = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

TEST(PeriodRange, CountsCalendarDaysFromTheStartOfToday)
{
    struct Case {
        Period period;
        QDateTime now;
        Range expected;
    };
    // An empty end means the period is still running. The week starts seven calendar days before
    // today: 15 March gives 8 March, and 3 January reaches back to 27 December of the year before.
    // The month starts on its first day, even when that is today. Yesterday on 1 March 2026 is 28
    // February, as 2026 is no leap year.
    const Case cases[] = {
        { Period::today, at(2026, 3, 15, 10), { at(2026, 3, 15), std::nullopt } },
        { Period::yesterday, at(2026, 3, 15, 10), { at(2026, 3, 14), at(2026, 3, 15) } },
        { Period::week, at(2026, 3, 15, 10), { at(2026, 3, 8), std::nullopt } },
        { Period::month, at(2026, 3, 15, 10), { at(2026, 3, 1), std::nullopt } },
        { Period::month, at(2026, 3, 1, 10), { at(2026, 3, 1), std::nullopt } },
        { Period::yesterday, at(2026, 3, 1, 10), { at(2026, 2, 28), at(2026, 3, 1) } },
        { Period::week, at(2026, 1, 3, 0), { at(2025, 12, 27), std::nullopt } },
    };
    for (const Case& each : cases) {
        const Range got = range(each.period, each.now);
        EXPECT_EQ(got.since, each.expected.since) << raw(each.period).toStdString() << " at "
                                                  << each.now.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(got.until, each.expected.until) << raw(each.period).toStdString();
    }
}

TEST(PeriodRange, YesterdayAcrossADaylightSavingChangeStartsAtThatDaysMidnight)
{
    const QTimeZone sydney("Australia/Sydney");
    // The zone comes from the system's time zone data. Where that lacks it, the test stops here
    // instead of comparing invalid times.
    ASSERT_TRUE(sydney.isValid());
    // Clocks went back an hour at 3:00 on 5 April 2026 and forward at 2:00 on 4 October 2026.
    const Range autumn = range(Period::yesterday, QDateTime(QDate(2026, 4, 6), QTime(10, 0), sydney), sydney);
    EXPECT_EQ(autumn.since, QDateTime(QDate(2026, 4, 5), QTime(0, 0), sydney));
    // That day had 25 hours, so stepping back a fixed 24 from midnight on the 6th would land at
    // 1:00 on the 5th, not at its midnight.
    EXPECT_EQ(autumn.since.secsTo(*autumn.until), 25 * 3600);
    const Range spring = range(Period::yesterday, QDateTime(QDate(2026, 10, 5), QTime(0, 30), sydney), sydney);
    EXPECT_EQ(spring.since, QDateTime(QDate(2026, 10, 4), QTime(0, 0), sydney));
    // The opposite case, a day of 23 hours: 24 hours back from midnight on the 5th would be 23:00
    // on the 3rd, a day too early.
    EXPECT_EQ(spring.since.secsTo(*spring.until), 23 * 3600);
}

// The parts of a date come in the locale's own order, with its own words between them, and the
// month's name as it stands alone.
TEST(BoardText, DatePartsFollowTheLocale)
{
    const QDate tuesday(2026, 12, 15);
    struct Case {
        QLocale locale;
        const char* monthYear;
        const char* weekdayDay;
    };
    // The expected texts rest on the locale data that Qt carries. The Russian row shows the
    // standalone month, "декабрь", where a full date would use "декабря". The Japanese and
    // Hungarian rows put the day before the weekday.
    const Case cases[] = {
        { QLocale(QLocale::English, QLocale::Australia), "December 2026", "Tue 15" },
        { QLocale(QLocale::English, QLocale::UnitedStates), "December 2026", "Tue, 15" },
        { QLocale(QLocale::German, QLocale::Germany), "Dezember 2026", "Di. 15." },
        { QLocale(QLocale::French, QLocale::France), "décembre 2026", "mar. 15" },
        { QLocale(QLocale::Japanese, QLocale::Japan), "2026年12月", "15日火" },
        { QLocale(QLocale::Russian, QLocale::Russia), "декабрь 2026 г.", "вт 15" },
        { QLocale(QLocale::Hungarian, QLocale::Hungary), "2026. december", "15., K" },
    };
    for (const Case& c : cases) {
        // "My" asks for month and year, "Ed" for weekday and day. These name the parts only; their
        // order and punctuation are the locale's. The expected bytes are decoded as UTF-8 because
        // several rows hold letters beyond ASCII.
        EXPECT_EQ(BoardText::dateParts(tuesday, u"My", c.locale), QString::fromUtf8(c.monthYear)) << c.locale.name().toStdString();
        EXPECT_EQ(BoardText::dateParts(tuesday, u"Ed", c.locale), QString::fromUtf8(c.weekdayDay)) << c.locale.name().toStdString();
    }
}

TEST(ManagerHeader, NamesThePeriodAndTodayOrTheMonth)
{
    const QDateTime saturday = at(2026, 12, 12, 9);
    EXPECT_EQ(title(Site::qld), "The floor");
    EXPECT_EQ(subtitle(Site::qld, Period::week, saturday), "7 days · Saturday");
    EXPECT_EQ(title(Site::national), "The country");
    // Yesterday is passed in but leaves no trace: the national subtitle names the month whatever
    // the period.
    EXPECT_EQ(subtitle(Site::national, Period::yesterday, saturday), "December 2026 so far");
    EXPECT_EQ(columnWidth(Site::vic), 720);
    EXPECT_EQ(columnWidth(Site::national), 880);
    EXPECT_EQ(comingNext(Site::vic), "VIC is coming next");
    // The national site is found by its label and by its case name alike.
    EXPECT_EQ(siteFrom("CEO"), Site::national);
    EXPECT_EQ(siteFrom("national"), Site::national);
    EXPECT_EQ(periodFrom("7 days"), Period::week);
    // Period labels match by exact case, and a text that matches none gives no period rather than
    // a default one.
    EXPECT_EQ(periodFrom("7 Days"), std::nullopt);
}

// Looks a tile up by its label in both rows, so a test does not depend on where the tile stands. A
// missing label records a failure and returns an empty text, which lets the rest of the test run.
// The colour is written only when the caller passes a place for it.
QString value(const std::array<std::vector<Tile>, 2>& rows, const QString& label, QString* colour = nullptr)
{
    for (const auto& row : rows)
        for (const Tile& tile : row)
            if (tile.label == label) {
                if (colour)
                    *colour = tile.colour;
                return tile.value;
            }
    ADD_FAILURE() << "no tile " << label.toStdString();
    return {};
}

TEST(ManagerTiles, TheEmptyBoard)
{
    VASBoard empty;
    // Both counts are set to zero by hand, because left unset they would mean that the count could
    // not be read.
    empty.booked = 0;
    empty.checkedIn = 0;
    const auto rows = tiles(empty);
    ASSERT_EQ(rows[0].size(), 5u);
    ASSERT_EQ(rows[1].size(), 6u);
    QStringList values;
    for (const auto& row : rows)
        for (const Tile& tile : row)
            values << tile.value;
    // The second value is the checked-in tile: a count of zero reads "…", while an unknown count
    // reads the dash. The two rates are dashes because their divisors are zero.
    EXPECT_EQ(values, QStringList({ "0", "…", "0", "—", "—", "0", "0", "0", "0", "$0", "0" }));
    QString bare;
    value(rows, "sold bare", &bare);
    EXPECT_EQ(bare, "secondary");
    EXPECT_TRUE(products(empty).empty());
    EXPECT_TRUE(reps(empty, [](const QString& id) { return id; }).empty());
}

TEST(ManagerTiles, ACountThatCouldNotBeReadShowsTheDashAndSoDoesItsRate)
{
    VASBoard board;
    board.deals = 3;
    // The checked-in count is left unset on purpose, and the closing rate that divides by it goes
    // with it.
    board.booked = 5;
    const auto rows = tiles(board);
    EXPECT_EQ(value(rows, "drives booked"), "5");
    EXPECT_EQ(value(rows, "checked in"), "—");
    EXPECT_EQ(value(rows, "closing rate"), "—");
    board.booked.reset();
    board.checkedIn = 2;
    EXPECT_EQ(value(tiles(board), "drives booked"), "—");
    // 3 deals over 2 checked in is 150%. The rate does not use the booked count, so losing that
    // one leaves it standing.
    EXPECT_EQ(value(tiles(board), "closing rate"), "150%");
}

TEST(ManagerTiles, RatesAreCutTowardZeroAndMayPassAHundred)
{
    struct Case {
        int deals, checkedIn, inHouse;
        const char* closing;
        const char* finance;
    };
    // Closing is deals over checked in, finance is in-house over deals. 2 of 3 is 66.67%, cut to
    // 66%. The row with 57 of 100 guards the cut: in doubles 0.57 times 100 comes out just under
    // 57, so cutting that product would read 56%. With nobody checked in there is no closing rate,
    // but finance still has its 1 deal.
    const Case cases[] = {
        { 3, 2, 0, "150%", "0%" },
        { 57, 100, 57, "57%", "100%" },
        { 2, 3, 2, "66%", "100%" },
        { 1, 0, 1, "—", "100%" },
    };
    for (const Case& each : cases) {
        VASBoard board;
        board.deals = each.deals;
        board.checkedIn = each.checkedIn;
        board.inHouse = each.inHouse;
        const auto rows = tiles(board);
        EXPECT_EQ(value(rows, "closing rate"), each.closing) << each.deals << " of " << each.checkedIn;
        EXPECT_EQ(value(rows, "finance pen."), each.finance) << each.inHouse << " of " << each.deals;
    }
}

TEST(ManagerTiles, DollarsAreGroupedWholeAndBareTurnsWarning)
{
    VASBoard board;
    board.revenue = 12345.99;
    board.bare = 2;
    board.checkedIn = 4;
    const auto rows = tiles(board);
    EXPECT_EQ(value(rows, "VAS taken"), "$12,345");
    EXPECT_EQ(value(rows, "checked in"), "4");
    QString bare;
    EXPECT_EQ(value(rows, "sold bare", &bare), "2");
    EXPECT_EQ(bare, "warning");
    board.revenue = -250.5;
    // The cents are dropped toward zero, so a loss of 250.50 reads -250 and not -251.
    EXPECT_EQ(value(tiles(board), "VAS taken"), "$-250");
}

// A figure that could not be worked out reads the dash, never $0 or 0%.
TEST(ManagerTiles, AFigureThatIsNotANumberReadsADash)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    VASBoard board;
    board.revenue = nan;
    // The revenue and the rate are both unusable here, but the product was taken 3 times, so the
    // dashes come from the figures and not from a product nobody took.
    board.lines = { { "Tint", 3, nan, nan } };
    board.reps = { { "11", 4, nan, 0 } };
    EXPECT_EQ(value(tiles(board), "VAS taken"), "—");
    const auto rows = products(board);
    EXPECT_EQ(rows[0].figure, "—");
    EXPECT_EQ(rows[0].revenue, "—");
    EXPECT_EQ(reps(board, [](const QString&) { return QStringLiteral("Ava Quill"); })[0].vas, "—");
}

TEST(ManagerProducts, AProductNoneTookIsDimmedWithoutFigures)
{
    VASBoard board;
    board.lines = {
        { "Tint", 3, 1350.75, 0.75 },
        { "Cover", 0, 0, 0 },
        { "Mats", 5, 500, 1.25 },
    };
    const auto rows = products(board);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (ManagerView::ProductRow { "Tint", "primary", 0.75, "good", "75%", "good", "$1,350" }));
    // Nobody took Cover, so its revenue is left blank instead of reading $0, and its bar is empty
    // without a colour.
    EXPECT_EQ(rows[1], (ManagerView::ProductRow { "Cover", "secondary", 0, "", "—", "secondary", "" }));
    // Sold more than once a car: the figure says so, the bar stops at the track's end.
    EXPECT_EQ(rows[2].figure, "125%");
    EXPECT_EQ(rows[2].fill, 1.0);
}

TEST(ManagerLeaderboard, PlacesNamesAndThePill)
{
    VASBoard board;
    board.reps = { { "11", 4, 2100.9, 3 }, { "99", 1, 0, 0 } };
    // The caller decides what an unknown id is called; here 99 becomes "Rep 99". The view shows
    // the answer as it is.
    const auto rows = reps(board, [](const QString& id) { return id == "11" ? QString("Ava Quill") : "Rep " + id; });
    ASSERT_EQ(rows.size(), 2u);
    // The place is the position in the list, counted from 1. The pill appears only when there is
    // an in-house count, so the second row has an empty one.
    EXPECT_EQ(rows[0], (RepRow { "1", "Ava Quill", "3 in-house", "$2,100", "4" }));
    EXPECT_EQ(rows[1], (RepRow { "2", "Rep 99", "", "$0", "1" }));
}

// Builds a deal with just what the diary needs. The owner is assigned after construction, and an
// empty optional leaves the booking unassigned.
HubSpotDeal booking(const QString& id, const QString& name, std::optional<QString> owner)
{
    HubSpotDeal deal(id, name, std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, std::nullopt);
    deal.ownerID = std::move(owner);
    return deal;
}

TEST(Diary, BadgeCountsBookingsWithoutAnOwner)
{
    std::vector<HubSpotDeal> bookings {
        booking("1", "AB1 - Jo Bloggs", "11"),
        booking("2", "AB2 - Sam Lee", std::nullopt),
        booking("3", "ab3", QString()),
        booking("4", "AB4 - Kim Wu", "12"),
        booking("5", "AB5", std::nullopt),
    };
    // Bookings 2 and 5 have no owner and 3 has an empty one; both kinds count as unassigned, which
    // makes three.
    EXPECT_EQ(diaryBadge(bookings), (Badge { "3 unassigned", "warning" }));

    const auto rows = drives(bookings, [](const QString& id) { return "Rep " + id; });
    ASSERT_EQ(rows.size(), 5u);
    QStringList owners, colours, symbols;
    for (const DriveRow& row : rows) {
        owners << row.owner;
        colours << row.ownerColour;
        symbols << row.ownerSymbol;
    }
    EXPECT_EQ(owners, QStringList({ "Rep 11", "Assign", "Assign", "Rep 12", "Assign" }));
    EXPECT_EQ(colours, QStringList({ "accent", "warning", "warning", "accent", "warning" }));
    EXPECT_EQ(symbols, QStringList({ "person", "person-plus", "person-plus", "person", "person-plus" }));
    EXPECT_EQ(rows[0].customer, "Jo Bloggs");
    // A name without the dash has no customer part, so the row falls back to the reference, put in
    // capitals.
    EXPECT_EQ(rows[2].customer, "AB3");
    EXPECT_EQ(rows[0].slot, "—");

    for (auto& deal : bookings)
        deal.ownerID = "11";
    EXPECT_EQ(diaryBadge(bookings), (Badge { "all assigned", "good" }));
    // A day without bookings has no badge at all, rather than claiming that all are assigned.
    EXPECT_EQ(diaryBadge({}), std::nullopt);
}

// The owner's control says whose drive it gives, the customer's name or else the deal's reference.
TEST(Diary, TheOwnersControlSaysWhoseDrive)
{
    const auto rows = drives({ booking("1", "AB1 - Jo Bloggs", "11"), booking("2", "ab2", std::nullopt) },
        [](const QString& id) { return "Rep " + id; });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].ownerName, "Rep 11 has Jo Bloggs's drive");
    EXPECT_EQ(rows[1].ownerName, "Assign AB2's drive");
}

TEST(Diary, DividersSitBetweenRowsOnly)
{
    const auto name = [](const QString& id) { return id; };
    // A single row is also the last one, so it has no divider.
    EXPECT_FALSE(drives({ booking("1", "A", "1") }, name)[0].divider);
    const auto three = drives({ booking("1", "A", "1"), booking("2", "B", "1"), booking("3", "C", "1") }, name);
    EXPECT_TRUE(three[0].divider);
    EXPECT_TRUE(three[1].divider);
    EXPECT_FALSE(three[2].divider);
}

TEST(Diary, ARowShowsTheSlotTheCarAndArrival)
{
    HubSpotDeal deal = booking("7", "KX44 - Jane Citizen", std::nullopt);
    deal.bookingSlot = "10:00 am - 10:30 am";
    deal.testDriveStatus = "Checked In";
    // Make, model and year go in here in that order, but the row puts the year first.
    deal.vehicle = HubSpotDeal::Vehicle("Toyota", "Hilux SR5", "2019", QUrl("https://cars.example/7.jpg"), std::nullopt,
        std::nullopt, std::nullopt);
    DriveRow row = drives({ deal }, [](const QString& id) { return id; })[0];
    EXPECT_EQ(row.slot, "10:00 am - 10:30 am");
    EXPECT_TRUE(row.arrived);
    EXPECT_EQ(row.vehicle, "2019 Toyota Hilux SR5");
    EXPECT_EQ(row.image, "https://cars.example/7.jpg");
    // A photo address that is not a web address is not loaded.
    deal.vehicle->imageURL = QUrl("file:///etc/passwd");
    EXPECT_EQ(drives({ deal }, [](const QString& id) { return id; })[0].image, "");
}

TEST(Diary, TextSaysWhyTheDayIsMissing)
{
    // The first argument says whether the day has no bookings. A day with bookings and no problem
    // needs no text, and a problem takes the place of the text for an empty day.
    EXPECT_EQ(diaryText(true, std::nullopt), "Nothing booked for this day.");
    EXPECT_EQ(diaryText(false, std::nullopt), "");
    EXPECT_EQ(diaryText(true, QString("Couldn't read the bookings: The CRM did not answer.")),
        "Couldn't read the bookings: The CRM did not answer.");
}

} // namespace
} // namespace kestrove::manager_view_test
