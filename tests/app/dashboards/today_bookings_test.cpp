/*
 * Checks how a day's deals become hour groups, an arrival count, row texts and a menu. Deals built
 * with the fixtures go straight into the functions of TodayBookings, and the current hour, zone
 * and locale are passed as arguments where a result depends on them. For the grouping test, the
 * hours are first reduced to labels, flags and deal ids, which can be compared one by one.
 */
#include "today_bookings.h"

#include "dashboard_fixtures.h"

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using test::arrived;
using test::at;
using test::australian;
using test::bookedAt;
using test::brisbane;
using test::deal;

struct Group {
    QString label;
    bool now;
    QStringList ids;
};

// Keeps the order of the hours and of the deals inside each, since the test below checks both.
std::vector<Group> groups(const std::vector<TodayBookings::Hour>& hours)
{
    std::vector<Group> list;
    for (const TodayBookings::Hour& hour : hours) {
        Group group { hour.label, hour.now, {} };
        for (const HubSpotDeal& booked : hour.deals)
            group.ids << booked.id();
        list.push_back(group);
    }
    return list;
}

// The input is deliberately out of order, so ascending hours can only come from the grouping.
// Hours with no deals get no group: nothing stands between 12 am and 9 am.
TEST(TodayBookings, HoursAscendingWithTheirLabelsAndNoTimeLast)
{
    HubSpotDeal bySlot = deal("slot", "SL1");
    // This deal is given only slot text, no booked time through bookedAt. Its start, 2:30 pm, puts
    // it in the 2 pm group with the deals at 14:45 and 14:00.
    bySlot.bookingSlot = QStringLiteral("2:30 pm - 3:00 pm");
    const std::vector<HubSpotDeal> deals {
        deal("none", "NO1"),
        bookedAt(deal("14a", "AA1"), at(14, 45)),
        bookedAt(deal("9", "BB1"), at(9, 0)),
        bookedAt(deal("0", "CC1"), at(0, 15)),
        bySlot,
        bookedAt(deal("12", "DD1"), at(12, 0)),
        bookedAt(deal("14b", "EE1"), at(14, 0)),
    };
    // 14 is the current hour, so only the 2 pm group is expected to be marked as now.
    const std::vector<Group> got = groups(TodayBookings::hours(deals, 14, brisbane()));
    const std::vector<Group> expected {
        { "12 am", false, { "0" } },
        { "9 am", false, { "9" } },
        { "12 pm", false, { "12" } },
        // Two deals in one hour keep the day's order.
        { "2 pm", true, { "14a", "slot", "14b" } },
        { "No time", false, { "none" } },
    };
    // Has to stop the test on a mismatch: the loop runs to the size of `got` and would read past
    // the end of `expected` if there were more groups.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(expected[i].label.toStdString());
        EXPECT_EQ(got[i].label, expected[i].label);
        EXPECT_EQ(got[i].now, expected[i].now);
        EXPECT_EQ(got[i].ids, expected[i].ids);
    }
    // Nothing booked for the current hour: nothing is highlighted.
    for (const Group& group : groups(TodayBookings::hours(deals, 10, brisbane())))
        EXPECT_FALSE(group.now) << group.label.toStdString();
}

TEST(TodayBookings, TheBookedHourIsTheZones)
{
    // 04:10 UTC is 14:10 in Brisbane.
    const HubSpotDeal booked = bookedAt(deal("1", "AB1"), QDateTime(QDate(2028, 12, 12), QTime(4, 10), QTimeZone::utc()));
    // The hour is taken after conversion to the zone passed in; read in the deal's own UTC it
    // would be 4.
    EXPECT_EQ(TodayBookings::bookedHour(booked, brisbane()), 14);
    EXPECT_EQ(TodayBookings::label(13), QStringLiteral("1 pm"));
    EXPECT_EQ(TodayBookings::label(23), QStringLiteral("11 pm"));
    EXPECT_EQ(TodayBookings::label(11), QStringLiteral("11 am"));
}

TEST(TodayBookings, CountAndEmptyTexts)
{
    std::vector<HubSpotDeal> deals;
    // An empty day gives no count at all, rather than "0 of 0 in".
    EXPECT_FALSE(TodayBookings::count(deals));
    for (int i = 0; i < 5; ++i)
        deals.push_back(i < 2 ? arrived(deal(QString::number(i), "R")) : deal(QString::number(i), "R"));
    // Ids 0 and 1 are the arrived ones, out of five.
    EXPECT_EQ(TodayBookings::count(deals), QStringLiteral("2 of 5 in"));

    const std::optional<QString> problem = QStringLiteral("Couldn't read the bookings: timed out");
    // The first argument decides first: while it is false, the prompt to pick a person wins even
    // over a read problem. Once it is true, a problem's own text replaces "Nothing booked in
    // today."
    EXPECT_EQ(TodayBookings::emptyText(false, std::nullopt), QStringLiteral("Pick who you are in Settings."));
    EXPECT_EQ(TodayBookings::emptyText(false, problem), QStringLiteral("Pick who you are in Settings."));
    EXPECT_EQ(TodayBookings::emptyText(true, std::nullopt), QStringLiteral("Nothing booked in today."));
    EXPECT_EQ(TodayBookings::emptyText(true, problem), *problem);
}

TEST(TodayBookings, RowTextsAndMenu)
{
    HubSpotDeal booked = bookedAt(deal("1", "AB1234", "Mia Chen"), at(14, 30));
    EXPECT_EQ(TodayBookings::name(booked), QStringLiteral("Mia Chen"));
    EXPECT_EQ(TodayBookings::bookedTime(booked, brisbane(), australian()), QStringLiteral("2:30 PM"));
    EXPECT_EQ(TodayBookings::startHelp(booked), QStringLiteral("Start the visit — checks Mia Chen in"));
    EXPECT_EQ(TodayBookings::menu(booked, true),
        (QStringList { "Mark as no show", "Attempting rebook", "", "Open the deal in HubSpot" }));
    // No CRM account to link to: no item that would open nothing.
    EXPECT_EQ(TodayBookings::menu(booked, false), (QStringList { "Mark as no show", "Attempting rebook" }));

    // No customer part: the deal's name on the row, the reference in the help.
    HubSpotDeal bare = deal("2", "cd5678 walk-in");
    // The name stays as typed, while the help takes just the reference from it, in upper case.
    EXPECT_EQ(TodayBookings::name(bare), QStringLiteral("cd5678 walk-in"));
    EXPECT_EQ(TodayBookings::startHelp(bare), QStringLiteral("Start the visit — checks CD5678 in"));
    EXPECT_FALSE(TodayBookings::bookedTime(bare, brisbane(), australian()));

    // Arrived, with a listing: no no-show items.
    HubSpotDeal here = arrived(booked);
    here.vehicle = HubSpotDeal::Vehicle(QStringLiteral("Mazda"), QStringLiteral("CX-5"), QStringLiteral("2021"),
        std::nullopt, QUrl(QStringLiteral("https://cars.example/1")), std::nullopt, std::nullopt);
    // `here` is a copy of the 14:30 booking, so arrival alone takes away both no-show items; the
    // listing item comes from the vehicle's URL.
    EXPECT_EQ(TodayBookings::menu(here, true), (QStringList { "Open the deal in HubSpot", "Open the listing" }));
}

} // namespace
} // namespace kestrove
