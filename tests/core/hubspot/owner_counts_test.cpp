/*
 * Checks countDeals and countBookings, which have the CRM count for them: they send a deal search
 * with limit 1 and return the answer's total instead of fetching the deals. The tests script that
 * total on the fake CRM, then compare the returned number and the filters sent. Both calls start
 * their window at monthStart, whose UTC date is still 30 April, so the expected values show which
 * filters go by the moment and which by the local day.
 */
#include "boards_test_support.h"
#include "test_support.h"

using namespace kestrove;
using fakes::Answer;
using fakes::FakeHubSpot;
using test::failureOf;

class OwnerCounts : public test::BoardsTest {
protected:
    // Local midnight of 1 May 2024 in Brisbane: 2024-04-30T14:00:00Z.
    QDateTime monthStart = QDateTime(QDate(2024, 5, 1), QTime(0, 0), QTimeZone("Australia/Brisbane"));
};

TEST_F(OwnerCounts, CountWithoutExcludedStagesSendsTwoFilters)
{
    // The total and the number of results differ on purpose: 7 can only come from the total.
    crm.script("POST", FakeHubSpot::dealSearch, Answer::json(R"({"total": 7, "results": [{"id": "1"}]})"));
    // The property counted here is the cancellation date itself. A filter ruling out deals that
    // have one would contradict it and leave nothing to count, so it is not sent when no stages
    // are excluded.
    EXPECT_EQ(QCoro::waitFor(client().countDeals("41230001", "cancelled___return_date", monthStart, {})), 7);
    EXPECT_EQ(onlyBody("POST", FakeHubSpot::dealSearch), test::props(R"({"filterGroups": [{"filters": [
        {"propertyName": "ticket_owner", "operator": "EQ", "value": "41230001"},
        {"propertyName": "cancelled___return_date", "operator": "GTE", "value": 1714485600000}]}],
        "limit": 1})"));
}

TEST_F(OwnerCounts, CountWithExcludedStagesAlsoRulesOutCancelledAndReturnedDeals)
{
    crm.script("POST", FakeHubSpot::dealSearch, Answer::json(R"({"total": 3, "results": []})"));
    // The expected "values" follow this order, cancelled stages before returned ones, since JSON
    // arrays compare in order.
    const QStringList excluded = HubSpotClient::cancelledStages + HubSpotClient::returnedStages;
    EXPECT_EQ(QCoro::waitFor(client().countDeals("41230001", "actual_delivery_date", monthStart, excluded)), 3);
    EXPECT_EQ(onlyBody("POST", FakeHubSpot::dealSearch), test::props(R"({"filterGroups": [{"filters": [
        {"propertyName": "ticket_owner", "operator": "EQ", "value": "41230001"},
        {"propertyName": "actual_delivery_date", "operator": "GTE", "value": 1714485600000},
        {"propertyName": "dealstage", "operator": "NOT_IN", "values": ["14804242", "1310031289", "14804241", "14804240"]},
        {"propertyName": "cancelled___return_date", "operator": "NOT_HAS_PROPERTY"}]}],
        "limit": 1})"));
}

TEST_F(OwnerCounts, CountsWithoutAnIntegerTotalAreZero)
{
    // One true zero, then a missing total, a total as text, a fractional one, and an array where
    // an object belongs. None may be rounded, converted or raised as an error.
    for (const char* answer : { R"({"total": 0, "results": []})", R"({"results": [{"id": "1"}]})", R"({"total": "12"})",
             R"({"total": 2.5})", R"([{"total": 5}])" }) {
        crm.script("POST", FakeHubSpot::dealSearch, Answer::text(200, answer, "application/json"));
        EXPECT_EQ(QCoro::waitFor(client().countDeals("1", "date_of_sale", monthStart, {})), 0) << answer;
        EXPECT_EQ(QCoro::waitFor(client().countBookings(monthStart, std::nullopt, std::nullopt)), 0) << answer;
    }
}

TEST_F(OwnerCounts, CountFailuresPassThrough)
{
    // A refused search must not come back as 0, which would read as a real count.
    crm.script("POST", FakeHubSpot::dealSearch, FakeHubSpot::error(400, "Invalid input JSON on line 1"));
    const HubSpotError error = failureOf(client().countDeals("1", "date_of_sale", monthStart, {}));
    EXPECT_EQ(error.kind(), HubSpotError::Kind::api);
    EXPECT_EQ(error.text(), "Invalid input JSON on line 1");
}

TEST_F(OwnerCounts, BookingCountSendsTheThreeBookingGroupsOfAStateWithoutOwner)
{
    crm.script("POST", FakeHubSpot::dealSearch, Answer::json(R"({"total": 41, "results": [{"id": "9"}]})"));
    // The end is exclusive (LT), so the window holds 1 to 7 May and leaves out 8 May.
    const QDateTime until = monthStart.addDays(7);
    EXPECT_EQ(QCoro::waitFor(client().countBookings(monthStart, until, QString("QLD"))), 41);
    // Date-only properties by the local day (midnight UTC of 1 and 8 May), the third by the moment.
    EXPECT_EQ(onlyBody("POST", FakeHubSpot::dealSearch), test::props(R"({"filterGroups": [
        {"filters": [{"propertyName": "test_drive_booking_date", "operator": "GTE", "value": 1714521600000},
                     {"propertyName": "test_drive_booking_date", "operator": "LT", "value": 1715126400000},
                     {"propertyName": "car_location_at_time_of_sale", "operator": "EQ", "value": "QLD"}]},
        {"filters": [{"propertyName": "td_booking_slot_date", "operator": "GTE", "value": 1714521600000},
                     {"propertyName": "td_booking_slot_date", "operator": "LT", "value": 1715126400000},
                     {"propertyName": "car_location_at_time_of_sale", "operator": "EQ", "value": "QLD"}]},
        {"filters": [{"propertyName": "test_drive_booking_date_and_time__do_not_edit_", "operator": "GTE",
                      "value": 1714485600000},
                     {"propertyName": "test_drive_booking_date_and_time__do_not_edit_", "operator": "LT",
                      "value": 1715090400000},
                     {"propertyName": "car_location_at_time_of_sale", "operator": "EQ", "value": "QLD"}]}],
        "limit": 1})"));
}

TEST_F(OwnerCounts, BookingCountWithoutEndOrStageHasOnlyTheStartFilters)
{
    // The two absent arguments are the end and the state, and each would have added one filter to
    // every group.
    QCoro::waitFor(client().countBookings(monthStart, std::nullopt, std::nullopt));
    const QJsonArray groups = onlyBody("POST", FakeHubSpot::dealSearch)["filterGroups"].toArray();
    // Must hold before the loop, which would pass on an empty list.
    ASSERT_EQ(groups.size(), 3);
    for (const QJsonValue& group : groups)
        EXPECT_EQ(group["filters"].toArray().size(), 1);
}
