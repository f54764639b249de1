/*
 * Checks how typed text is turned into a sequence of deal searches that stops at the first hit.
 * Each test runs the real client against a fake HubSpot that records its requests, so the searches
 * sent matter as much as the deal returned. The fixture sets which search succeeds, runs the
 * look-up to its end and lists what was asked. Tests with several look-ups clear the recorded
 * requests in between, as the lists would otherwise run together.
 */
#include "crm_test_support.h"

#include <QJsonArray>

using namespace kestrove;
using fakes::Answer;
using fakes::FakeHubSpot;
using fakes::RecordedRequest;
using test::failureOf;

namespace {

// "property operator value" of each filter of each group of a deal search.
QString searched(const RecordedRequest& request)
{
    // Only text operands show up here: toString gives an empty text for a number or for a list
    // under "values".
    QStringList filters;
    for (const QJsonValue& group : request.json()["filterGroups"].toArray()) {
        for (const QJsonValue& filter : group["filters"].toArray()) {
            filters << filter["propertyName"].toString() + " " + filter["operator"].toString() + " "
                    + filter["value"].toString();
        }
    }
    return filters.join(" | ");
}

} // namespace

// Wraps the fake CRM for look-ups: `finds` chooses the one search that succeeds, and `searches`
// gives back the queries in the order sent.
class CarLookUp : public test::CrmTest {
protected:
    // Deal searches find `found` (a deal with that id) when a filter's value is `value`, else nothing.
    void finds(const QString& value, const QString& found)
    {
        // The handler runs later, during the look-up, so it copies both texts instead of referring
        // to the parameters. It examines the first filter of the first group, which is where these
        // searches carry their operand.
        crm.handle("POST", FakeHubSpot::dealSearch, [value, found](const RecordedRequest& request) {
            const bool hit = request.json()["filterGroups"][0]["filters"][0]["value"].toString() == value;
            return FakeHubSpot::searchAnswer(hit
                    ? QList<QJsonObject> { FakeHubSpot::record(found, { { "dealname", found + " - Jane" } }) }
                    : QList<QJsonObject> {});
        });
    }
    // The look-up is a coroutine; waitFor blocks until it has finished, so tests can inspect the
    // recorded requests right afterwards.
    std::optional<HubSpotDeal> lookUp(const QString& text) { return QCoro::waitFor(client().car(text)); }
    QStringList searches()
    {
        QStringList made;
        for (const RecordedRequest& request : crm.requests())
            made << searched(request);
        return made;
    }
};

TEST_F(CarLookUp, BlankTextFindsNothingWithoutARequest)
{
    EXPECT_FALSE(lookUp(" \t\n "));
    EXPECT_TRUE(crm.requests().empty());
}

// Text of five digits is tried as an appointment id, then as a stock id, then as the start of a
// word in the deal name, and last by its first four characters. "1234" skips the number searches,
// and its last two queries are equal because it has just four characters. Letters are put in
// capitals first, so "ab123" ends with AB12*.
TEST_F(CarLookUp, EachStepIsTriedInTurnWhileNothingMatches)
{
    const struct {
        const char* typed;
        QStringList searches;
    } cases[] = {
        { " 12345\n",
            { "appointment_id EQ 12345", "stock_id EQ 12345", "dealname CONTAINS_TOKEN 12345*",
                "dealname CONTAINS_TOKEN 1234*" } },
        { "1234", { "dealname CONTAINS_TOKEN 1234*", "dealname CONTAINS_TOKEN 1234*" } }, // too short a number
        { "ab123", { "dealname CONTAINS_TOKEN AB123*", "dealname CONTAINS_TOKEN AB12*" } },
        { "١٢٣٤٥", // digits of another script are numbers too
            { "appointment_id EQ ١٢٣٤٥", "stock_id EQ ١٢٣٤٥", "dealname CONTAINS_TOKEN ١٢٣٤٥*",
                "dealname CONTAINS_TOKEN ١٢٣٤*" } },
    };
    for (const auto& c : cases) {
        crm.clearRequests();
        // The literals include non-ASCII digits, so they are decoded explicitly as UTF-8.
        EXPECT_FALSE(lookUp(QString::fromUtf8(c.typed))) << c.typed;
        EXPECT_EQ(searches(), c.searches) << c.typed;
    }
}

TEST_F(CarLookUp, TheNumberSearchAsksForOneFullDeal)
{
    finds("12345", "d1");
    ASSERT_TRUE(lookUp("12345"));
    const QJsonObject body = crm.requests().at(0).json();
    EXPECT_EQ(body["limit"], QJsonValue(1));
    EXPECT_EQ(body["properties"], QJsonArray::fromStringList(HubSpotClient::dealProperties()));
}

// Covers a hit at three different steps: the appointment id, the full reference and the shortened
// prefix. For the last, the AB123* search comes back empty before AB12* matches.
TEST_F(CarLookUp, TheFirstStepThatFindsADealEndsTheLookUp)
{
    finds("12345", "appointment");
    EXPECT_EQ(lookUp("12345")->id(), "appointment");
    EXPECT_EQ(searches(), QStringList({ "appointment_id EQ 12345" })); // the stock number is not searched

    crm.clearRequests();
    finds("AB123*", "reference");
    EXPECT_EQ(lookUp("ab123")->id(), "reference");
    EXPECT_EQ(crm.requests().size(), 1u);

    crm.clearRequests();
    finds("AB12*", "prefix");
    EXPECT_EQ(lookUp("ab123")->id(), "prefix");
}

// An error is not treated as "nothing found": it reaches the caller, and the three searches that
// would follow an empty answer are never sent.
TEST_F(CarLookUp, AFailedSearchEndsTheLookUp)
{
    crm.script("POST", FakeHubSpot::dealSearch, FakeHubSpot::error(400, "bad filter"));
    EXPECT_EQ(failureOf(client().car("12345")), HubSpotError::api(400, "bad filter"));
    EXPECT_EQ(crm.requests().size(), 1u);
}
