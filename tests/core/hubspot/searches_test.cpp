#include "crm_test_support.h"

#include <QJsonArray>

using namespace kestrove;
using namespace kestrove::test;
using namespace std::chrono_literals;
using fakes::Answer;
using fakes::FakeHubSpot;
using test::failureOf;

namespace {

QJsonObject dealRecord(const QString& id, const QString& name)
{
    return FakeHubSpot::record(id, QJsonObject { { "dealname", name } });
}

// The "value"s of a search body's groups, in order, each group holding exactly one filter.
QStringList filterValues(const QJsonObject& body, const QString& property, const QString& op = "CONTAINS_TOKEN")
{
    QStringList values;
    for (const QJsonValue& group : body.value("filterGroups").toArray()) {
        const QJsonArray filters = group.toObject().value("filters").toArray();
        EXPECT_EQ(filters.size(), 1);
        const QJsonObject filter = filters.first().toObject();
        EXPECT_EQ(filter.value("operator"), op);
        if (!property.isEmpty()) {
            EXPECT_EQ(filter.value("propertyName"), property);
        }
        values.append(filter.value("value").toString());
    }
    return values;
}

} // namespace

class Searches : public test::CrmTest { };

TEST_F(Searches, ReferencesAreSearchedFiveToARequestAndEachDealTakenOnce)
{
    crm.script("POST", FakeHubSpot::dealSearch,
        { FakeHubSpot::searchAnswer(
              { dealRecord("1", "ABC1 - Ann"), dealRecord("2", "ABC2 - Bo"), dealRecord("1", "ABC1 - Ann") }),
            FakeHubSpot::searchAnswer({ dealRecord("3", "ABC7 - Cy"), dealRecord("2", "ABC2 - Bo") }) });
    const auto deals
        = test::await(client().dealsMatchingReferences({ "ABC1", "ABC2", "ABC3", "ABC4", "ABC5", "ABC6", "abc7 " }));
    EXPECT_EQ(idsOf(deals), (QStringList { "1", "2", "3" }));

    const auto sent = crm.requests("POST", FakeHubSpot::dealSearch);
    ASSERT_EQ(sent.size(), 2u);
    const QJsonObject first = sent[0].json();
    EXPECT_EQ(filterValues(first, "dealname"), (QStringList { "ABC1*", "ABC2*", "ABC3*", "ABC4*", "ABC5*" }));
    EXPECT_EQ(filterValues(sent[1].json(), "dealname"), (QStringList { "ABC6*", "abc7 *" }));
    EXPECT_EQ(first.value("limit"), 20);
    EXPECT_EQ(first.value("properties").toVariant().toStringList(), HubSpotClient::dealProperties());
    EXPECT_EQ(first.keys(), (QStringList { "filterGroups", "limit", "properties" }));
}

TEST_F(Searches, NoReferencesSendNothing)
{
    EXPECT_TRUE(test::await(client().dealsMatchingReferences({})).empty());
    EXPECT_TRUE(crm.requests().empty());
}

TEST_F(Searches, AFailedBatchFailsTheWholeSearch)
{
    crm.script("POST", FakeHubSpot::dealSearch,
        { FakeHubSpot::searchAnswer({ dealRecord("1", "ABC1 - Ann") }), FakeHubSpot::error(400, "bad filter") });
    const HubSpotError error = failureOf(client().dealsMatchingReferences({ "A1", "A2", "A3", "A4", "A5", "A6" }));
    EXPECT_EQ(error.status(), 400);
    EXPECT_EQ(error.text(), "bad filter");
}

TEST_F(Searches, APrefixIsSearchedFromThreeCharactersOn)
{
    EXPECT_TRUE(test::await(client().dealsWithReferencePrefix("AB")).empty());
    EXPECT_TRUE(test::await(client().dealsWithReferencePrefix("e\u0301e\u0301")).empty()); // two characters
    EXPECT_TRUE(crm.requests().empty());

    crm.script("POST", FakeHubSpot::dealSearch,
        FakeHubSpot::searchAnswer(
            { dealRecord("1", "ABC1 - Ann"), dealRecord("1", "ABC1 - Ann"), QJsonObject { { "id", 5 } } }));
    EXPECT_EQ(idsOf(test::await(client().dealsWithReferencePrefix("ABC"))), (QStringList { "1", "1" }));
    const auto sent = crm.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(filterValues(sent[0].json(), "dealname"), QStringList { "ABC*" });
    EXPECT_EQ(sent[0].json().value("limit"), 50);
}

TEST_F(Searches, ASearchIsTriedAgainAfterALostConnection)
{
    // Unlike a note or a file, a search may go twice: it changes nothing.
    crm.script("POST", FakeHubSpot::dealSearch, Answer::dropped());
    EXPECT_EQ(failureOf(client().dealsWithReferencePrefix("ABC")).kind(), HubSpotError::Kind::transport);
    EXPECT_EQ(waits, (std::vector<test::milliseconds> { 400ms, 800ms }));
}

TEST_F(Searches, PhoneNumbersAreSearchedByTheirLastNineDigits)
{
    struct Case {
        QString typed;
        std::optional<QString> tail; // none: nothing is sent
    };
    const std::vector<Case> cases {
        { "041 234", std::nullopt }, { "0412 345", "0412345" }, { "+61 7 3123 4567", "731234567" },
        { "(07) 3123-4567", "731234567" }, { "call 0412 345 678 now", "412345678" },
        { QString::fromUtf8("٠٤١٢٣٤٥٦٧"), QString::fromUtf8("٠٤١٢٣٤٥٦٧") }, // Arabic-Indic digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        crm.clearRequests();
        test::await(client().contactsWithPhone(c.typed));
        const auto sent = crm.requests();
        if (!c.tail) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].rawPath, "/crm/v3/objects/contacts/search");
        const QJsonObject body = sent[0].json();
        EXPECT_EQ(filterValues(body, {}), QStringList(4, "*" + *c.tail));
        QStringList properties;
        for (const QJsonValue& group : body.value("filterGroups").toArray())
            properties.append(group["filters"][0]["propertyName"].toString());
        EXPECT_EQ(properties,
            (QStringList { "phone", "mobilephone", "hs_searchable_calculated_phone_number",
                "hs_searchable_calculated_mobile_number" }));
        EXPECT_EQ(body.value("properties").toVariant().toStringList(),
            (QStringList { "firstname", "lastname", "phone", "mobilephone" }));
        EXPECT_EQ(body.value("limit"), 20);
    }
}

TEST_F(Searches, ContactsAreNamedAndPhonedFromTheirProperties)
{
    crm.script("POST", FakeHubSpot::contactSearch,
        FakeHubSpot::searchAnswer({
            FakeHubSpot::record("1", test::props(R"({"firstname":"Jo","lastname":"Citizen","phone":"0412345678"})")),
            FakeHubSpot::record("2", test::props(R"({"firstname":null,"lastname":null})")),
            FakeHubSpot::record("3", test::props(R"({"firstname":"Jo","phone":null,"mobilephone":"+61412"})")),
            FakeHubSpot::record("4", test::props(R"({"firstname":"","lastname":"Lee"})")),
            QJsonObject { { "id", 5 } },
            QJsonObject { { "id", "6" } },
        }));
    const auto contacts = test::await(client().contactsWithPhone("0412345678"));
    const std::vector<HubSpotContact> expected { HubSpotContact("1", "Jo Citizen", "0412345678"),
        HubSpotContact("2", "Contact 2", std::nullopt), HubSpotContact("3", "Jo", "+61412"),
        HubSpotContact("4", " Lee", std::nullopt), HubSpotContact("6", "Contact 6", std::nullopt) };
    EXPECT_EQ(contacts, expected);
}

TEST_F(Searches, AContactsDealsAreReadOneByOneSkippingTheUnreadable)
{
    crm.script("GET", FakeHubSpot::dealsOfContact, FakeHubSpot::associations(QJsonArray { "11", 12, "13" }));
    crm.putDeal("11", test::props(R"({"dealname":"A1 - Ann"})"));
    crm.putDeal("13", test::props(R"({"dealname":"A3 - Cy"})"));
    EXPECT_EQ(idsOf(test::await(client().dealsForContact("c/1"))), (QStringList { "11", "13" }));
    const auto sent = crm.requests();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].rawPath, "/crm/v4/objects/contacts/c%2F1/associations/deals");
    EXPECT_EQ(sent[2].rawPath, "/crm/v3/objects/deals/12");

    crm.script("GET", FakeHubSpot::dealsOfContact, FakeHubSpot::error(502, "bad gateway"));
    EXPECT_EQ(failureOf(client().dealsForContact("c1")).status(), 502);
}

TEST_F(Searches, ADealsContactsAreTheAssociatedIds)
{
    crm.script("GET", FakeHubSpot::contactsOfDeal,
        Answer::json(R"({"results":[{"toObjectId":123},{"toObjectId":"456"},{"other":1},{"toObjectId":1.5}]})"));
    EXPECT_EQ(test::await(client().contactsOnDeal("9")), (QStringList { "123", "456" }));
    EXPECT_EQ(crm.requests()[0].rawPath, "/crm/v4/objects/deals/9/associations/contacts");
}
