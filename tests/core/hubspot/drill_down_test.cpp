#include "boards_test_support.h"
#include "test_support.h"

using namespace kestrove;
using namespace kestrove::test;
using fakes::Answer;
using fakes::FakeHubSpot;
using test::failureOf;

namespace {

} // namespace

class DrillDown : public test::BoardsTest {
protected:
    QDateTime monthStart = QDateTime(QDate(2024, 5, 1), QTime(0, 0), QTimeZone("Australia/Brisbane"));
};

TEST_F(DrillDown, ListsTheDealsOfAFigureNewestFirst)
{
    crm.script("POST", FakeHubSpot::dealSearch, Answer::json(R"({"total": 3, "results": [
            {"id": "8003", "properties": {"dealname": "SAL003 - Ann Lee", "date_of_sale": "2024-05-20",
                                          "ticket_owner": "41230001", "dealstage": "closedwon"}},
            {"properties": {"dealname": "no id"}},
            {"id": "8001", "properties": {"dealname": "SAL001 - Bo Ng", "date_of_sale": "2024-05-02",
                                          "ticket_owner": "41230001", "dealstage": "closedwon"}}]})"));
    const auto deals
        = QCoro::waitFor(client().deals("41230001", "date_of_sale", monthStart, HubSpotClient::cancelledStages, 50));
    EXPECT_EQ(idsOf(deals), (QStringList { "8003", "8001" }));

    EXPECT_EQ(onlyBody("POST", FakeHubSpot::dealSearch), fullDealSearch(R"({"filterGroups": [{"filters": [
        {"propertyName": "ticket_owner", "operator": "EQ", "value": "41230001"},
        {"propertyName": "date_of_sale", "operator": "GTE", "value": 1714485600000},
        {"propertyName": "dealstage", "operator": "NOT_IN", "values": ["14804242", "1310031289"]},
        {"propertyName": "cancelled___return_date", "operator": "NOT_HAS_PROPERTY"}]}],
        "sorts": [{"propertyName": "date_of_sale", "direction": "DESCENDING"}], "limit": 50})"));
}

TEST_F(DrillDown, ListWithoutResultsIsEmpty)
{
    crm.script("POST", FakeHubSpot::dealSearch, Answer::json(R"({"total": 4})"));
    EXPECT_TRUE(QCoro::waitFor(client().deals("1", "date_of_sale", monthStart, {}, 50)).empty());
    EXPECT_EQ(onlyBody("POST", FakeHubSpot::dealSearch)["filterGroups"][0]["filters"].toArray().size(), 2);
}

TEST_F(DrillDown, CancelledDealsAreTheOwnersCancellationsSinceNewestFirst)
{
    crm.script("POST", FakeHubSpot::dealSearch, Answer::json(R"({"total": 2, "results": [
            {"id": "9002", "properties": {"dealname": "CAN002 - Max Roe", "cancelled___return_date": "2024-04-30"}},
            {"id": "9001", "properties": {"dealname": "CAN001 - Ida Fox", "cancelled___return_date": "2024-04-29"}}]})"));
    const QDateTime since = now.addSecs(-259200);
    const auto deals = QCoro::waitFor(client().cancelledDeals(since, "41230001", 50));
    EXPECT_EQ(idsOf(deals), (QStringList { "9002", "9001" }));

    // Three days before 2024-05-01T00:00:00Z.
    EXPECT_EQ(onlyBody("POST", FakeHubSpot::dealSearch), fullDealSearch(R"({"filterGroups": [{"filters": [
        {"propertyName": "ticket_owner", "operator": "EQ", "value": "41230001"},
        {"propertyName": "cancelled___return_date", "operator": "HAS_PROPERTY"},
        {"propertyName": "cancelled___return_date", "operator": "GTE", "value": 1714262400000}]}],
        "sorts": [{"propertyName": "cancelled___return_date", "direction": "DESCENDING"}], "limit": 50})"));
}

TEST_F(DrillDown, ListFailuresPassThrough)
{
    crm.script("POST", FakeHubSpot::dealSearch, FakeHubSpot::error(401, "Authentication credentials not found."));
    EXPECT_EQ(failureOf(client().cancelledDeals(monthStart, "1", 50)).status(), 401);
}
