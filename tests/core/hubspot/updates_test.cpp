#include "crm_test_support.h"

#include <QJsonArray>
#include <QTimeZone>

#include <limits>

using namespace kestrove;
using fakes::Answer;
using fakes::FakeHubSpot;
using test::failureOf;

namespace {

const QDateTime arrival = QDateTime(QDate(2024, 5, 1), QTime(9, 30, 0, 1), QTimeZone::utc());

} // namespace

class Updates : public test::CrmTest {
protected:
    // method, raw path and body of every request, in order.
    std::vector<std::tuple<QByteArray, QByteArray, QJsonObject>> sent() const
    {
        std::vector<std::tuple<QByteArray, QByteArray, QJsonObject>> all;
        for (const auto& request : crm.requests())
            all.emplace_back(request.method, request.rawPath, request.json());
        return all;
    }
};

TEST_F(Updates, ACheckInWithNothingElseSendsTheDealStatusAlone)
{
    EXPECT_TRUE(test::await(client().checkIn("8812", std::nullopt, std::nullopt, arrival, false)));
    const auto all = crm.requests();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].method, "PATCH");
    EXPECT_EQ(all[0].rawPath, "/crm/v3/objects/deals/8812");
    EXPECT_EQ(all[0].body, R"({"properties":{"test_drive_status":"Checked-In"}})");
}

TEST_F(Updates, ACheckInStampsEveryContactOfTheDeal)
{
    crm.script("GET", FakeHubSpot::contactsOfDeal, FakeHubSpot::associations(QJsonArray { "21", 22 }));
    EXPECT_TRUE(test::await(client().checkIn("8812", QStringLiteral("Sam Rep"), QStringLiteral("77"), arrival, true)));
    const auto contactStamp
        = test::props(R"({"properties":{"check_in_walk_in_date":1714555800001,"sales_associate_":"77"}})");
    const decltype(sent()) expected {
        { "PATCH", "/crm/v3/objects/deals/8812",
            test::props(
                R"({"properties":{"test_drive_status":"Checked-In","sales_associate_name":"Sam Rep","ticket_owner":"77"}})") },
        { "GET", "/crm/v4/objects/deals/8812/associations/contacts", {} },
        { "PATCH", "/crm/v3/objects/contacts/21", contactStamp },
        { "PATCH", "/crm/v3/objects/contacts/22", contactStamp },
    };
    EXPECT_EQ(sent(), expected);
    EXPECT_TRUE(crm.requests()[2].body.contains("1714555800001")); // an integer, not a float
}

TEST_F(Updates, EmptyNamesAndOwnersAreNotWritten)
{
    crm.script("GET", FakeHubSpot::contactsOfDeal, FakeHubSpot::associations(QJsonArray { "21" }));
    test::await(client().checkIn("1", QString(), QString(), arrival, true));
    const auto all = sent();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(std::get<2>(all[0]), test::props(R"({"properties":{"test_drive_status":"Checked-In"}})"));
    EXPECT_EQ(std::get<2>(all[2]), test::props(R"({"properties":{"check_in_walk_in_date":1714555800001}})"));
}

TEST_F(Updates, OnlyTheDealUpdateCanFailACheckIn)
{
    crm.script("PATCH", FakeHubSpot::deal, FakeHubSpot::error(400, "Property values were not valid"));
    EXPECT_EQ(failureOf(client().checkIn("1", std::nullopt, QStringLiteral("77"), arrival, true)).status(), 400);
    EXPECT_EQ(crm.requests().size(), 1u);

    crm.clearRequests();
    crm.script("PATCH", FakeHubSpot::deal, Answer::json(R"({"id":"1"})"));
    crm.script("GET", FakeHubSpot::contactsOfDeal, FakeHubSpot::associations(QJsonArray { "21", "22" }));
    crm.script("PATCH", "crm/v3/objects/contacts/21", FakeHubSpot::error(404, "gone"));
    EXPECT_TRUE(test::await(client().checkIn("1", std::nullopt, QStringLiteral("77"), arrival, false)));
    EXPECT_EQ(crm.count("PATCH", FakeHubSpot::contact), 2);

    crm.clearRequests();
    crm.script("GET", FakeHubSpot::contactsOfDeal, FakeHubSpot::error(500, "down"));
    EXPECT_TRUE(test::await(client().checkIn("1", std::nullopt, QStringLiteral("77"), arrival, false)));
    EXPECT_EQ(crm.count("PATCH", FakeHubSpot::contact), 0);
}

TEST_F(Updates, AssignPutsTheRepOnTheDealAndRefusesAnEmptyOwner)
{
    test::await(client().assign("8812", "77", QStringLiteral("Sam Rep")));
    test::await(client().assign("8812", "78", QString()));
    const auto all = crm.requests();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].json(), test::props(R"({"properties":{"ticket_owner":"77","sales_associate_name":"Sam Rep"}})"));
    EXPECT_EQ(all[1].body, R"({"properties":{"ticket_owner":"78"}})");

    const HubSpotError error = failureOf(client().assign("8812", "", QStringLiteral("Sam Rep")));
    EXPECT_EQ(error.userText(), "Owner not found in HubSpot");
    EXPECT_EQ(crm.requests().size(), 2u);
}

TEST_F(Updates, ValuesGoOutUnchangedButANonFiniteNumberIsNeverSent)
{
    test::await(client().updateContact("5", test::props(R"({"a":"x","b":2,"c":true,"d":null})")));
    EXPECT_EQ(crm.requests()[0].json(), test::props(R"({"properties":{"a":"x","b":2,"c":true,"d":null}})"));

    crm.clearRequests();
    for (const double bad : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() }) {
        const QJsonObject properties { { "amount", QJsonArray { 1, bad } } };
        const HubSpotError error = failureOf(client().updateDeal("5", properties));
        EXPECT_EQ(error.kind(), HubSpotError::Kind::transport);
    }
    EXPECT_TRUE(crm.requests().empty());
}
