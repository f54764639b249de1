/*
 * Checks how the client reads sales people, an owner's site and the pipeline stages from the fake
 * CRM. The first two show which request goes out and how names and teams are read. Stages go
 * through a cache that all clients share and that ages by the fixture's `now`, so those tests
 * count the pipeline requests as well as compare the results. The counts hold only if the cache is
 * empty when a test begins.
 */
#include "boards_test_support.h"

using namespace kestrove;
using fakes::Answer;
using fakes::FakeHubSpot;
using test::failureOf;

namespace {

// The owners are out of name order, one first name is in lower case, and the paging block offers a
// further page; the sales people test depends on all three.
const char* const ownerList = R"({"results": [
    {"id": "41230001", "email": "zoe.adams@example.com", "type": "PERSON", "firstName": "Zoe", "lastName": "Adams",
     "userId": 9120001, "createdAt": "2023-02-01T03:04:05.678Z", "updatedAt": "2024-04-01T00:00:00Z", "archived": false},
    {"id": "41230002", "email": "amy.brown@example.com", "type": "PERSON", "firstName": "amy", "lastName": "Brown",
     "userId": 9120002, "archived": false},
    {"id": "41230003", "email": "ben.carter@example.com", "type": "PERSON", "firstName": "Ben", "lastName": "Carter",
     "userId": 9120003, "archived": false}
  ],
  "paging": {"next": {"after": "3", "link": "https://api.hubapi.com/crm/v3/owners?after=3"}}})";

// The stages are listed out of display order, and isClosed is the text "true" or "false", not a
// JSON boolean.
const char* const pipelineList = R"({"results": [
    {"label": "Sales Pipeline", "displayOrder": 0, "id": "default", "archived": false, "stages": [
        {"label": "Test Drive Booked", "displayOrder": 1, "metadata": {"isClosed": "false", "probability": "0.2"},
         "id": "appointmentscheduled", "archived": false},
        {"label": "New Enquiry", "displayOrder": 0, "metadata": {"isClosed": "false", "probability": "0.1"},
         "id": "qualifiedtobuy", "archived": false},
        {"label": "Sold", "displayOrder": 2, "metadata": {"isClosed": "true", "probability": "1.0"},
         "id": "closedwon", "archived": false}
    ]}
]})";

} // namespace

class OwnersAndStages : public test::BoardsTest { };

TEST_F(OwnersAndStages, SalesPeopleReadOnePageOfOwnersSortedByName)
{
    crm.requireToken("pat-test-token");
    crm.script("GET", FakeHubSpot::owners, Answer::json(ownerList));
    const auto people = QCoro::waitFor(client().salesPeople());
    // Sorting is by character code, so upper case comes before lower case: "Zoe" stands ahead of
    // "amy".
    const std::vector<SalesPerson> expected { { "41230003", "Ben Carter", "ben.carter@example.com" },
        { "41230001", "Zoe Adams", "zoe.adams@example.com" }, { "41230002", "amy Brown", "amy.brown@example.com" } };
    EXPECT_EQ(people, expected);
    const auto sent = crm.requests("GET", FakeHubSpot::owners);
    // One request only, although the answer names a next page.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query, (QList<QPair<QString, QString>> { { "limit", "200" } }));
}

TEST_F(OwnersAndStages, SiteIsReadFromTheOwnersPrimaryTeam)
{
    // The primary team comes second, so taking the first one would fail. Its name "nsw Sales"
    // yields the state in capitals.
    crm.script("GET", FakeHubSpot::owner,
        Answer::json(R"({"id": "41230001", "email": "zoe.adams@example.com", "firstName": "Zoe", "lastName": "Adams",
            "userId": 9120001, "archived": false, "teams": [
                {"id": "5510001", "name": "Brisbane", "primary": false},
                {"id": "5510002", "name": "nsw Sales", "primary": true}]})"));
    EXPECT_EQ(QCoro::waitFor(client().site("41230001")), "NSW");
    const auto sent = crm.requests("GET", FakeHubSpot::owner);
    ASSERT_EQ(sent.size(), 1u);
    // The fake's route stands for any owner, so the path is what proves that the right id was
    // asked for.
    EXPECT_EQ(sent[0].path, "/crm/v3/owners/41230001");
}

TEST_F(OwnersAndStages, SiteOfTheEmptyOwnerIdSendsNothing)
{
    // An empty id would leave the path without an owner, so the answer is given without asking.
    EXPECT_EQ(QCoro::waitFor(client().site("")), std::nullopt);
    EXPECT_TRUE(crm.requests().empty());
}

TEST_F(OwnersAndStages, SiteOfAnUnknownOwnerFailsWithTheCrmsAnswer)
{
    // No owner is scripted, so the 404 is the fake's own answer. It must surface as an error,
    // unlike the empty id above, which gives no site.
    const HubSpotError error = failureOf(client().site("999"));
    EXPECT_EQ(error.kind(), HubSpotError::Kind::api);
    EXPECT_EQ(error.status(), 404);
}

TEST_F(OwnersAndStages, StagesComeInDisplayOrderAndAreHeldForADay)
{
    crm.script("GET", FakeHubSpot::pipelines, Answer::json(pipelineList));
    // Ordered by displayOrder 0, 1, 2, with the text of isClosed turned into a bool.
    const std::vector<HubSpotClient::Stage> expected { { "qualifiedtobuy", "New Enquiry", 0, false },
        { "appointmentscheduled", "Test Drive Booked", 1, false }, { "closedwon", "Sold", 2, true } };
    EXPECT_EQ(QCoro::waitFor(client().stages("default")), expected);
    EXPECT_TRUE(crm.requests("GET", FakeHubSpot::pipelines).front().query.isEmpty());

    // Any client value, any pipeline: the one cached list, until it is a day old.
    now = now.addSecs(86399);
    // One second short of a day the list still holds. The pipeline id plays no part: "other" gets
    // the same stages and no second request.
    EXPECT_EQ(QCoro::waitFor(client().stages("other")), expected);
    EXPECT_EQ(QCoro::waitFor(client().stageNames()), (QStringList { "New Enquiry", "Test Drive Booked", "Sold" }));
    EXPECT_EQ(crm.count("GET", FakeHubSpot::pipelines), 1);
    // The age is now exactly 86400 seconds, and that already counts as too old.
    now = now.addSecs(1);
    QCoro::waitFor(client().stages("default"));
    EXPECT_EQ(crm.count("GET", FakeHubSpot::pipelines), 2);
}

TEST_F(OwnersAndStages, AFailedOrEmptyReadIsNotHeld)
{
    // The three answers are used up in this order, one per call. Had the failure or the empty list
    // been kept, a later call would have repeated it for a day and the count would stay below 3.
    crm.script("GET", FakeHubSpot::pipelines,
        { FakeHubSpot::error(403, "This oauth-token does not have proper permissions!"),
            Answer::json(R"({"results": []})"), Answer::json(pipelineList) });
    const HubSpotError error = failureOf(client().stages("default"));
    EXPECT_EQ(error.status(), 403);
    EXPECT_EQ(error.text(), "This oauth-token does not have proper permissions!");
    EXPECT_TRUE(QCoro::waitFor(client().stages("default")).empty());
    EXPECT_EQ(QCoro::waitFor(client().stages("default")).size(), 3u);
    EXPECT_EQ(crm.count("GET", FakeHubSpot::pipelines), 3);
}
