/*
 * Checks the JSON bodies built for HubSpot searches and how the answers are read back, by handing
 * literal dates and JSON to static functions, with no client involved. The filter list that
 * salesFilters returns is what salesPageBody wraps, and the optional text that nextCursor reads
 * from an answer has the type salesPageBody takes for the next page. Two kinds of time run through
 * the expectations: some properties are compared with midnight UTC of a Brisbane calendar day,
 * others with an exact millisecond. Optional owners and states follow one rule throughout, that an
 * empty text counts like an absent one. Tables of cases print their input on failure, so a broken
 * row can be told from its neighbours.
 */
#include "hubspot/board_lists.h"
#include "hubspot/crm_answer.h"
#include "test_support.h"

#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace kestrove;
using namespace kestrove::test;

namespace {

// "property OPERATOR" of each filter, in order.
QStringList shape(const QJsonArray& filters)
{
    // Leaves the operands out, so a test can pin the order of filters first and check selected
    // values by index afterwards.
    QStringList names;
    for (const auto& value : filters) {
        const QJsonObject filter = value.toObject();
        names << filter["propertyName"].toString() + " " + filter["operator"].toString();
    }
    return names;
}

// Unwraps a body that should hold exactly one filter group. The size check is an EXPECT because a
// fatal ASSERT cannot be used in a function that returns a value; with no groups, the chain of
// lenient Qt conversions ends in an empty array and the caller's comparison fails too.
QJsonArray onlyGroupFilters(const QJsonObject& body)
{
    const QJsonArray groups = body["filterGroups"].toArray();
    EXPECT_EQ(groups.size(), 1);
    return groups.first().toObject()["filters"].toArray();
}

const qint64 march5Utc = 1709596800000; // 2024-03-05T00:00:00Z

} // namespace

// The time of day must not leak into date_of_sale: 23:30 on 5 March becomes 1709596800000,
// midnight UTC of 5 March. The excluded stages go out under "values", while the cancellation
// filter has no operand.
TEST(SalesFilters, OnlySinceGivesTheThreeStandingFilters)
{
    const QJsonArray filters = BoardLists::salesFilters(brisbane(2024, 3, 5, 23, 30), std::nullopt, std::nullopt,
        std::nullopt, std::nullopt, { "14804242", "1310031289" });
    EXPECT_EQ(filters,
        test::props(R"({"f":[
            {"propertyName":"date_of_sale","operator":"GTE","value":1709596800000},
            {"propertyName":"dealstage","operator":"NOT_IN","values":["14804242","1310031289"]},
            {"propertyName":"cancelled___return_date","operator":"NOT_HAS_PROPERTY"}]})")["f"]
            .toArray());
}

TEST(SalesFilters, EveryOptionAddsItsFilterInTheFixedOrder)
{
    // 10:00:00.123 UTC on 1 May 2024; the odd 123 milliseconds would vanish if the moment were cut
    // to a day or a second.
    const QDateTime modified = QDateTime::fromMSecsSinceEpoch(1714557600123, QTimeZone::utc());
    // The argument order is not the filter order: the state is passed before the modified moment,
    // but its filter comes out last.
    const QJsonArray filters = BoardLists::salesFilters(
        brisbane(2024, 3, 5, 9, 0), brisbane(2024, 3, 6, 0, 0), QString("77"), QString("QLD"), modified, { "x" });
    EXPECT_EQ(shape(filters),
        QStringList({ "date_of_sale GTE", "dealstage NOT_IN", "cancelled___return_date NOT_HAS_PROPERTY",
            "date_of_sale LT", "ticket_owner EQ", "hs_lastmodifieddate GTE", "car_location_at_time_of_sale EQ" }));
    // The end is exclusive and also a day: midnight starting 6 March gives 5 March plus 86400000
    // ms, so sales dated 5 March match and those dated 6 March do not.
    EXPECT_EQ(filters[3].toObject()["value"].toInteger(), march5Utc + 86400000);
    EXPECT_EQ(filters[4].toObject()["value"], QJsonValue("77"));
    // The exact moment, as an integer, not a day.
    EXPECT_EQ(QJsonDocument(filters[5].toObject()).toJson(QJsonDocument::Compact),
        R"({"operator":"GTE","propertyName":"hs_lastmodifieddate","value":1714557600123})");
    EXPECT_EQ(filters[6].toObject()["value"], QJsonValue("QLD"));
}

// An empty text sent as an EQ value would ask for deals whose owner is blank, so just the three
// standing filters may remain. An empty list of excluded stages still keeps its NOT_IN filter in
// that count.
TEST(SalesFilters, EmptyOwnerAndStateCountAsAbsent)
{
    const QJsonArray filters = BoardLists::salesFilters(
        brisbane(2024, 3, 5, 9, 0), std::nullopt, QString(""), QString(""), std::nullopt, {});
    EXPECT_EQ(filters.size(), 3);
}

TEST(SalesProperties, BothFormsEndWithTheLastModifiedDate)
{
    // The lean form takes nothing from the caller's list, which is why "ignored" must not turn up.
    // The count of 58 has to change along with the built-in list.
    const QStringList lean = BoardLists::salesProperties(true, { "ignored" });
    EXPECT_EQ(lean.size(), 58);
    EXPECT_EQ(lean.first(), "dealname");
    EXPECT_EQ(lean.last(), "hs_lastmodifieddate");
    EXPECT_FALSE(lean.contains("ignored"));
    EXPECT_FALSE(lean.contains("vehicle_make"));

    // The full form is the caller's list followed by five fixed names. Duplicates are not removed:
    // hs_lastmodifieddate is passed in and appended, so it appears twice.
    const QStringList full = BoardLists::salesProperties(false, { "dealname", "hs_lastmodifieddate" });
    EXPECT_EQ(full,
        QStringList({ "dealname", "hs_lastmodifieddate", "ticket_owner", "car_location_at_time_of_sale",
            "interstate_sale_yesno", "date_of_sale", "hs_lastmodifieddate" }));
}

TEST(SalesPage, TheCursorGoesOutAsTextOnlyWhenThereIsOne)
{
    const QJsonArray filters { QJsonObject { { "propertyName", "a" } } };
    // Comparing the whole object also proves that no "after" key is sent for a first page, not
    // even a null one.
    const QJsonObject first = BoardLists::salesPageBody(filters, { "dealname" }, 100, std::nullopt);
    EXPECT_EQ(first, test::props(R"({"filterGroups":[{"filters":[{"propertyName":"a"}]}],"properties":["dealname"],
            "sorts":[{"propertyName":"date_of_sale","direction":"DESCENDING"}],"limit":100})"));
    const QJsonObject later = BoardLists::salesPageBody(filters, { "dealname" }, 50, QString("200"));
    EXPECT_EQ(later["after"], QJsonValue("200"));
    EXPECT_EQ(later["limit"], QJsonValue(50));
}

// A cursor is passed on, not computed with, so the number 200 becomes the text "200". A fraction,
// a boolean or a gap at some level of paging.next.after gives no cursor, which reads the same as
// having no further page.
TEST(SalesPage, NextCursorIsTextOrTheDigitsOfAnInteger)
{
    const struct {
        const char* answer;
        std::optional<QString> cursor;
    } cases[] = {
        { R"({"paging":{"next":{"after":"abc"}}})", QString("abc") },
        { R"({"paging":{"next":{"after":200}}})", QString("200") },
        { R"({"paging":{"next":{"after":2.5}}})", std::nullopt },
        { R"({"paging":{"next":{"after":true}}})", std::nullopt },
        { R"({"paging":{"next":{}}})", std::nullopt },
        { R"({"paging":{}})", std::nullopt },
        { R"({"results":[]})", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BoardLists::nextCursor(test::props(c.answer)), c.cursor) << c.answer;
}

// Malformed answers degrade instead of failing: a "results" that is an object gives an empty list,
// and entries that are not objects are skipped, leaving one of three. A total counts just as a
// whole JSON number, so both "42" and 4.5 read as 0.
TEST(SearchAnswers, ResultsAndTotalOfOddShapesCountAsNothing)
{
    EXPECT_TRUE(CrmAnswer::results(test::props(R"({"results":{"id":"1"}})")).empty());
    EXPECT_TRUE(CrmAnswer::results(test::props(R"({})")).empty());
    EXPECT_EQ(CrmAnswer::results(test::props(R"({"results":[{"id":"1"},"x",2]})")).size(), 1u);
    EXPECT_EQ(CrmAnswer::total(test::props(R"({"total":42})")), 42);
    EXPECT_EQ(CrmAnswer::total(test::props(R"({"total":"42"})")), 0);
    EXPECT_EQ(CrmAnswer::total(test::props(R"({"total":4.5})")), 0);
    EXPECT_EQ(CrmAnswer::total(test::props(R"({})")), 0);
}

TEST(Bookings, BodyTakesTheBookingGroupsAndTheLimitUnchanged)
{
    const QJsonObject body = BoardLists::bookingsBody(
        brisbane(2024, 3, 5, 0, 0), brisbane(2024, 3, 6, 0, 0), std::nullopt, QString("QLD"), 100, { "dealname" });
    // QJsonObject returns its keys sorted, so this exact list also shows that the body carries no
    // sort order and no cursor.
    EXPECT_EQ(body.keys(), QStringList({ "filterGroups", "limit", "properties" }));
    EXPECT_EQ(body["filterGroups"].toArray().size(), 3);
    EXPECT_EQ(body["limit"], QJsonValue(100));
    EXPECT_EQ(body["properties"], QJsonArray({ "dealname" }));
}

// Unlike the contact search below, the count starts at the exact millisecond, so check-ins earlier
// on the same day stay out. The limit of 1 keeps the rows returned to a minimum, since HubSpot
// reports the total separately from them.
TEST(CheckIns, CountingUsesTheExactMomentAndTheRepWhenGiven)
{
    const QDateTime since = QDateTime::fromMSecsSinceEpoch(1714557600123, QTimeZone::utc());
    // Absent and empty representatives must both give the same body, without a sales_associate_
    // filter.
    for (const std::optional<QString>& nobody : { std::optional<QString>(), std::optional<QString>("") }) {
        EXPECT_EQ(BoardLists::checkInCountBody(nobody, since), test::props(R"({"filterGroups":[{"filters":[
                {"propertyName":"check_in_walk_in_date","operator":"GTE","value":1714557600123}]}],"limit":1})"));
    }
    const QJsonArray filters = onlyGroupFilters(BoardLists::checkInCountBody(QString("77"), since));
    EXPECT_EQ(shape(filters), QStringList({ "check_in_walk_in_date GTE", "sales_associate_ EQ" }));
}

// Both ends lose their time of day: 23:30 on 5 March to 08:00 on 6 March becomes midnight to
// midnight UTC. As the upper bound is exclusive, the window covers 5 March and nothing of 6 March.
TEST(CheckIns, TheContactSearchUsesLocalDays)
{
    const QJsonObject body = BoardLists::checkedInContactsBody(
        QString("77"), brisbane(2024, 3, 5, 23, 30), brisbane(2024, 3, 6, 8, 0), 60);
    const QJsonArray filters = onlyGroupFilters(body);
    EXPECT_EQ(shape(filters),
        QStringList({ "check_in_walk_in_date GTE", "check_in_walk_in_date LT", "sales_associate_ EQ" }));
    EXPECT_EQ(filters[0].toObject()["value"].toInteger(), march5Utc);
    EXPECT_EQ(filters[1].toObject()["value"].toInteger(), march5Utc + 86400000);
    EXPECT_EQ(body["properties"], QJsonArray({ "check_in_walk_in_date", "firstname", "lastname" }));
    EXPECT_EQ(body["sorts"],
        test::props(R"({"s":[{"propertyName":"check_in_walk_in_date","direction":"DESCENDING"}]})")["s"]);
    EXPECT_EQ(body["limit"], QJsonValue(60));
}

// Each part is trimmed before joining, so a null or blank part leaves no stray space. A contact
// with a text id stays even without properties and gets an empty name, while a missing or numeric
// id drops the entry.
TEST(CheckIns, ContactNamesAreTrimmedAndJoined)
{
    const auto contacts = BoardLists::checkedInContacts(test::props(R"({"results":[
        {"id":"1","properties":{"firstname":" \tJane  ","lastname":null}},
        {"id":"2","properties":{"firstname":"Jane","lastname":"Citizen"}},
        {"id":"3","properties":{"firstname":"  ","lastname":"Citizen"}},
        {"id":"4"},
        {"id":5,"properties":{"firstname":"Dropped"}},
        {"properties":{"firstname":"Dropped"}}]})"));
    const std::vector<BoardLists::CheckedInContact> expected { { "1", "Jane" }, { "2", "Jane Citizen" },
        { "3", "Citizen" }, { "4", "" } };
    EXPECT_EQ(contacts, expected);
}

// Integers become their digits, so 123 and "9001" end up in one list of texts. Fractions, nulls
// and entries without the key are skipped without disturbing the order of the rest.
TEST(CheckIns, AssociationIdsAreTextOrDigits)
{
    EXPECT_EQ(CrmAnswer::associatedIds(test::props(R"({"results":[
        {"toObjectId":"9001"},{"toObjectId":123},{"toObjectId":1.5},{"toObjectId":null},{}]})")),
        QStringList({ "9001", "123" }));
}

// Each id is wrapped in an object of its own, in the order given.
TEST(CheckIns, BatchReadAsksForEveryIdOnce)
{
    EXPECT_EQ(BoardLists::batchReadBody({ "1", "2" }, { "dealname" }),
        test::props(R"({"properties":["dealname"],"inputs":[{"id":"1"},{"id":"2"}]})"));
}

// A deal stays when its owner is the one asked for or, with nobody asked for, when it has an owner
// at all. A checked-in status also keeps it, whoever owns it, and "Checked-In" and "CHECKED IN"
// both count. A state that is asked for must match exactly as well, so "qld" fails against "QLD"
// and a deal without a location fails too.
TEST(CheckIns, WhichDealsStayInTheList)
{
    const std::optional<QString> none;
    const struct {
        const char* properties;
        std::optional<QString> owner;
        std::optional<QString> state;
        bool kept;
    } cases[] = {
        { R"({"ticket_owner":"77"})", QString("77"), none, true },
        { R"({"ticket_owner":"88","test_drive_status":"Checked-In"})", QString("77"), none, true },
        { R"({"ticket_owner":"88","test_drive_status":"Test Drive Done"})", QString("77"), none, false },
        { R"({"test_drive_status":"No Show"})", none, none, false },
        { R"({"ticket_owner":"88","test_drive_status":"No Show"})", none, none, true },
        { R"({"ticket_owner":"88","test_drive_status":"No Show"})", QString(""), none, true },
        { R"({"test_drive_status":"CHECKED IN"})", none, none, true },
        { R"({"ticket_owner":"77","car_location_at_time_of_sale":"QLD"})", none, QString("QLD"), true },
        { R"({"ticket_owner":"77","car_location_at_time_of_sale":"qld"})", none, QString("QLD"), false },
        { R"({"ticket_owner":"77"})", none, QString("QLD"), false },
        { R"({"ticket_owner":"77"})", none, QString(""), true },
    };
    for (const auto& c : cases) {
        // The dash in the message sets an absent owner or state apart from an empty one.
        EXPECT_EQ(BoardLists::keepsCheckedInDeal(test::props(c.properties), c.owner, c.state), c.kept)
            << c.properties << " owner " << c.owner.value_or("-").toStdString() << " state "
            << c.state.value_or("-").toStdString();
    }
}

// A name counts as having a customer when something other than white space follows the separator.
// For "12345 - \t" nothing does, so the contact is appended, but the original text is left as it
// was, tab included. Without a contact name the deal name comes back unchanged.
TEST(CheckIns, DealNamesWithoutACustomerTakeTheContactsName)
{
    const struct {
        const char* deal;
        std::optional<QString> contact;
        const char* expected;
    } cases[] = {
        { "12345", QString("Jane Citizen"), "12345 - Jane Citizen" },
        { "12345 - Sam Smith", QString("Jane Citizen"), "12345 - Sam Smith" },
        { "12345 - \t", QString("Jane Citizen"), "12345 - \t - Jane Citizen" },
        { "12345", std::nullopt, "12345" },
        { "12345", QString(""), "12345" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(BoardLists::nameWithCustomer(c.deal, c.contact), c.expected) << c.deal;
}
