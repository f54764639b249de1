/*
 * Checks three HubSpot queries, followUps, waitingNow and awaitingDeposit, against a scripted fake
 * CRM. A test scripts an answer on the fixture's crm where it needs one, runs the query to its end
 * with QCoro::waitFor, then compares the parsed result or the JSON body that was sent. Scripting
 * has to come before the call, because the client asks during it. The windows count back from the
 * fixture's clock, 2024-05-01T00:00:00Z, so the epoch values in the expected bodies hold only for
 * that time.
 */
#include "boards_test_support.h"
#include "test_support.h"

#include <QJsonDocument>

using namespace kestrove;
using namespace kestrove::test;
using fakes::Answer;
using fakes::FakeHubSpot;
using test::failureOf;

namespace {

// A contact as the CRM's search answers it: the properties asked for plus its own.
QJsonObject contact(const QString& id, QJsonObject properties)
{
    // Replaces any value the caller gave under these three names. The object is a by-value copy,
    // so the caller's own stays as it was.
    properties.insert("hs_object_id", id);
    properties.insert("createdate", "2024-03-02T05:06:07.890Z");
    properties.insert("lastmodifieddate", "2024-04-30T22:01:02.345Z");
    return QJsonObject { { "id", id }, { "properties", properties }, { "createdAt", "2024-03-02T05:06:07.890Z" },
        { "updatedAt", "2024-04-30T22:01:02.345Z" }, { "archived", false } };
}

} // namespace

class FollowUps : public test::BoardsTest { };

TEST_F(FollowUps, AskForTheOwnersContactsOfTheWindowNotYetDone)
{
    // The result is dropped because only the request matters here, and so no answer is scripted.
    // Owner, days back and limit each turn up in the body below.
    QCoro::waitFor(client().followUps("41230001", 7, 100));
    // Now is 2024-05-01T00:00:00Z; seven whole days back is 2024-04-24T00:00:00Z.
    EXPECT_EQ(onlyBody("POST", FakeHubSpot::contactSearch), test::props(R"({
        "filterGroups": [{"filters": [
            {"propertyName": "hubspot_owner_id", "operator": "EQ", "value": "41230001"},
            {"propertyName": "check_in_walk_in_date", "operator": "GTE", "value": 1713916800000},
            {"propertyName": "bc_done_", "operator": "NOT_HAS_PROPERTY"}]}],
        "properties": ["firstname", "lastname", "phone", "mobilephone", "email", "check_in_walk_in_date",
                       "latest_td_conducted_date", "customer_status__active_inactive_"],
        "sorts": [{"propertyName": "check_in_walk_in_date", "direction": "ASCENDING"}],
        "limit": 100})"));
}

// A bad field costs the contact only that field, but an id that is not a string costs the whole
// entry: 105 is dropped, while 106 stays although its properties are not an object.
TEST_F(FollowUps, ReadEachContactLeniently)
{
    crm.script("POST", FakeHubSpot::contactSearch,
        FakeHubSpot::searchAnswer(
            {
                contact(
                    "101", test::props(R"({"firstname": "Jane", "lastname": "Citizen", "mobilephone": "0412 345 678",
                        "phone": "07 3123 4567", "email": "jane@example.com",
                        "check_in_walk_in_date": "2024-04-25T01:30:00.000Z",
                        "latest_td_conducted_date": "1714003200000",
                        "customer_status__active_inactive_": "Inactive"})")),
                contact("102",
                    test::props(R"({"firstname": null, "lastname": "Nguyen", "mobilephone": "", "phone": "07 3999 0000",
                        "check_in_walk_in_date": "2024-04-26"})")),
                contact("103", test::props(R"({"firstname": "", "lastname": "", "email": "lee@example.com"})")),
                contact("104", test::props(R"({"check_in_walk_in_date": "yesterday", "mobilephone": 412345678})")),
                QJsonObject { { "id", 105 }, { "properties", test::props(R"({"firstname": "Numeric"})") } },
                QJsonObject { { "id", "106" }, { "properties", "none" } },
            },
            140));
    const auto found = QCoro::waitFor(client().followUps("41230001", 7, 100));
    // The name joins first and last name, then falls back to the email (103) and at last to
    // "Unnamed" (104, 106). The mobile number wins over the phone (101) unless it is empty (102).
    // Dates are read from ISO text, from a bare day, which becomes midnight UTC (102), and from
    // epoch milliseconds in a string: 1714003200000 is 2024-04-25T00:00:00Z (101). The word
    // "yesterday" and a phone number sent as a JSON number both read as nothing (104).
    const std::vector<HubSpotClient::FollowUp> expected {
        { "101", "Jane Citizen", "0412 345 678", "jane@example.com", utc(2024, 4, 25, 1, 30), utc(2024, 4, 25, 0, 0),
            "Inactive" },
        { "102", "Nguyen", "07 3999 0000", std::nullopt, utc(2024, 4, 26, 0, 0), std::nullopt, std::nullopt },
        { "103", "lee@example.com", std::nullopt, "lee@example.com", std::nullopt, std::nullopt, std::nullopt },
        { "104", "Unnamed", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt },
        { "106", "Unnamed", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt },
    };
    EXPECT_EQ(found.people, expected);
    // The CRM's own total wins over the five contacts read, since it also covers matches beyond
    // this page.
    EXPECT_EQ(found.total, 140);
}

TEST_F(FollowUps, TotalFallsBackToThePeopleRead)
{
    // Three results come without a total. The numeric id 2 cannot be read, so the count is 2; "3"
    // counts although it has no properties at all.
    crm.script("POST", FakeHubSpot::contactSearch,
        Answer::json(R"({"results": [{"id": "1", "properties": {}}, {"id": 2}, {"id": "3"}]})"));
    EXPECT_EQ(QCoro::waitFor(client().followUps("1", 7, 100)).total, 2);
    // Results of the wrong type read as an empty list and a null total as a missing one, so the
    // fallback gives 0 rather than an error.
    crm.script("POST", FakeHubSpot::contactSearch, Answer::json(R"({"results": "none", "total": null})"));
    const auto none = QCoro::waitFor(client().followUps("1", 7, 100));
    EXPECT_TRUE(none.people.empty());
    EXPECT_EQ(none.total, 0);
}

TEST_F(FollowUps, FailuresPassThrough)
{
    // The status must reach the caller as an error. An empty list instead would look like an owner
    // with nobody to follow up.
    crm.script("POST", FakeHubSpot::contactSearch, FakeHubSpot::busy(503));
    const HubSpotError error = failureOf(client().followUps("1", 7, 100));
    EXPECT_EQ(error.status(), 503);
}

class WaitingNow : public test::BoardsTest {
protected:
    // A checked-in deal as the CRM's search answers it.
    static QJsonObject deal(const QString& id, QJsonObject properties)
    {
        properties.insert("hs_object_id", id);
        properties.insert("createdate", "2024-04-20T02:00:00.000Z");
        // Deals keep their last change under this name, where contact() above uses
        // lastmodifieddate.
        properties.insert("hs_lastmodifieddate", "2024-04-30T23:10:00.000Z");
        return QJsonObject { { "id", id }, { "properties", properties }, { "createdAt", "2024-04-20T02:00:00.000Z" },
            { "updatedAt", "2024-04-30T23:10:00.000Z" }, { "archived", false } };
    }
};

TEST_F(WaitingNow, AsksForTheDealsCheckedInSinceLocalMidnight)
{
    // The clock reads 10:00 on 1 May in Brisbane, so the local day began ten hours earlier. A
    // window cut at UTC midnight would start at 1714521600000 and miss everyone who came in that
    // morning.
    QCoro::waitFor(client().waitingNow(100));
    // Midnight of 1 May in Brisbane is 2024-04-30T14:00:00Z.
    EXPECT_EQ(onlyBody("POST", FakeHubSpot::dealSearch), test::props(R"({
        "filterGroups": [{"filters": [
            {"propertyName": "test_drive_status", "operator": "EQ", "value": "Checked-In"},
            {"propertyName": "check_inwalk_in_date", "operator": "GTE", "value": 1714485600000}]}],
        "properties": ["dealname", "hs_is_closed", "ticket_owner", "vehicle_make", "vehicle_variant", "vehicle_year",
                       "car_images", "vehicle_url", "car_location_at_time_of_sale", "check_inwalk_in_date",
                       "td_address"],
        "sorts": [{"propertyName": "check_inwalk_in_date", "direction": "ASCENDING"}],
        "limit": 100})"));
}

// An entry needs a string id and a readable check-in time. 5003 (null), 5004 (not a date) and 5005
// (numeric id) each lack one of them and are left out without failing the rest.
TEST_F(WaitingNow, ReadsTheWaitingCustomersAndSkipsThoseWithoutACheckInTime)
{
    crm.script("POST", FakeHubSpot::dealSearch,
        FakeHubSpot::searchAnswer({
            deal("5001", test::props(R"({"dealname": "abc123 - Jane Citizen", "hs_is_closed": "false",
                    "ticket_owner": "41230001", "vehicle_make": "Toyota", "vehicle_variant": "Hilux SR5",
                    "vehicle_year": "2019", "car_images": " https://img.example.com/1.jpg;https://img.example.com/2.jpg",
                    "vehicle_url": "https://cars.example.com/5001", "car_location_at_time_of_sale": "NSW",
                    "check_inwalk_in_date": "2024-04-30T14:05:00.000Z",
                    "td_address": "12 Logan Rd, Mount Gravatt QLD 4122"})")),
            deal("5002",
                test::props(R"({"dealname": "XYZ789", "ticket_owner": null, "car_location_at_time_of_sale": "VIC",
                    "check_inwalk_in_date": "1714491000000", "td_address": ""})")),
            deal("5003", test::props(R"({"dealname": "NOTIME - Lee", "check_inwalk_in_date": null})")),
            deal("5004", test::props(R"({"dealname": "BADTIME - Kim", "check_inwalk_in_date": "this morning"})")),
            QJsonObject {
                { "id", 5005 }, { "properties", test::props(R"({"check_inwalk_in_date": "1714491000000"})") } },
        }));
    const auto waiting = QCoro::waitFor(client().waitingNow(100));
    // The deal name splits at " - " into an upper-cased first part and the customer, who is absent
    // when there is no separator (5002). Only the first of the images parted by semicolons is
    // kept, with its leading space trimmed. The state comes from the test drive address, so QLD
    // beats the car's NSW in 5001; the car's location serves when the address is empty (5002).
    // 1714491000000 is 15:30 UTC on 30 April.
    const std::vector<HubSpotClient::Waiting> expected {
        { "5001", "ABC123", "Jane Citizen", "2019 Toyota Hilux SR5", QUrl("https://img.example.com/1.jpg"),
            QUrl("https://cars.example.com/5001"), utc(2024, 4, 30, 14, 5), "41230001", "QLD" },
        { "5002", "XYZ789", std::nullopt, std::nullopt, std::nullopt, std::nullopt, utc(2024, 4, 30, 15, 30),
            std::nullopt, "VIC" },
    };
    EXPECT_EQ(waiting, expected);
    // From 14:05 to midnight UTC is 9 hours 55 minutes, or 595.
    EXPECT_EQ(waiting[0].minutes(now), 9 * 60 + 55);
}

class AwaitingDeposit : public test::BoardsTest {
protected:
    // Scripts a list of one pipeline whose stages are the given JSON array text. Malformed text
    // parses to an empty array, so a typo in a test means no stages rather than an error.
    void pipeline(const char* stages)
    {
        crm.script("GET", FakeHubSpot::pipelines,
            Answer::json(QJsonObject { { "results",
                QJsonArray { QJsonObject { { "id", "default" }, { "label", "Sales Pipeline" },
                    { "stages", QJsonDocument::fromJson(stages).array() } } } } }));
    }
};

TEST_F(AwaitingDeposit, WithoutAConductedTestDriveStageFindsNothingWithoutSearching)
{
    // The second label contains "Test Drive Conducted" and still must not be taken for the
    // conducted stage.
    pipeline(R"([{"id": "s1", "label": "Test Drive Booked", "displayOrder": 0},
                 {"id": "s2", "label": "Test Drive Conducted - Interstate", "displayOrder": 1}])");
    const auto found = QCoro::waitFor(client().awaitingDeposit("41230001", 14, 50));
    EXPECT_TRUE(found.deals.empty());
    EXPECT_EQ(found.total, 0);
    EXPECT_EQ(found.stage, std::nullopt);
    // Without a stage to filter on, a search would bring back deals from other stages too, so none
    // may be sent.
    EXPECT_EQ(crm.count("POST", FakeHubSpot::dealSearch), 0);
}

TEST_F(AwaitingDeposit, SearchesTheOwnersDealsRestingInTheConductedStage)
{
    // The raw string needs its own delimiter, because the label's closing bracket and quote would
    // end a plain one. The wanted stage stands neither first in the list nor first in display
    // order, so it has to be found by its label.
    pipeline(R"json([{"id": "s1", "label": "Test Drive Booked", "displayOrder": 0},
                     {"id": "s9", "label": "Conducted (TD)", "displayOrder": 2},
                     {"id": "s3", "label": "Test Drive Conducted - Interstate", "displayOrder": 1}])json");
    crm.script("POST", FakeHubSpot::dealSearch,
        Answer::json(R"({"results": [{"id": "7001", "properties": {"dealname": "DEP001 - Sam Lowe"}},
                                     {"properties": {"dealname": "no id"}}]})"));
    const auto found = QCoro::waitFor(client().awaitingDeposit("41230001", 14, 50));
    // Stops the test here on a wrong size, before deals[0] is indexed.
    ASSERT_EQ(found.deals.size(), 1u);
    EXPECT_EQ(found.deals[0].id(), "7001");
    EXPECT_EQ(found.total, 2); // without a total, the unreadable result counts too
    EXPECT_EQ(found.stage, "Conducted (TD)");

    // Fourteen days before 2024-05-01T00:00:00Z.
    EXPECT_EQ(onlyBody("POST", FakeHubSpot::dealSearch), fullDealSearch(R"({"filterGroups": [{"filters": [
        {"propertyName": "ticket_owner", "operator": "EQ", "value": "41230001"},
        {"propertyName": "dealstage", "operator": "EQ", "value": "s9"},
        {"propertyName": "cancelled___return_date", "operator": "NOT_HAS_PROPERTY"},
        {"propertyName": "hs_lastmodifieddate", "operator": "GTE", "value": 1713312000000}]}],
        "sorts": [{"propertyName": "hs_lastmodifieddate", "direction": "ASCENDING"}], "limit": 50})"));
}
