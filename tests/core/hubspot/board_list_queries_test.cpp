/*
 * Drives the client's board list calls against a fake HubSpot and checks both the deals returned
 * and the requests sent. Tests set up the fake's routes, block on the call, then look at the
 * recorded requests. Bookings take one search, while sales and deals no longer sold follow the
 * paging cursor. Checked-in deals take three steps: a contact search, an association read per
 * contact, and a batch read of the deals found. Their fixture holds the map from contact to deal
 * ids that the fake answers from.
 */
#include "crm_test_support.h"
#include "hubspot/board_lists.h"

#include <QJsonArray>
#include <QTimeZone>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace kestrove;
using namespace kestrove::test;
using namespace std::chrono_literals;
using fakes::Answer;
using fakes::FakeHubSpot;
using fakes::RecordedRequest;
using test::failureOf;

namespace {

// Ids run from first to first + count - 1, so records(2000, 3) gives 2000, 2001 and 2002, named
// D2000 to D2002. Tests can tell from an id which page it came from.
QList<QJsonObject> records(int first, int count)
{
    QList<QJsonObject> made;
    for (int id = first; id < first + count; ++id)
        made << FakeHubSpot::record(QString::number(id), QJsonObject { { "dealname", QString("D%1").arg(id) } });
    return made;
}

QStringList namesOf(const std::vector<HubSpotDeal>& deals)
{
    QStringList names;
    for (const HubSpotDeal& deal : deals)
        names << deal.name;
    return names;
}

// A value that is not a string becomes an empty one, so a wrongly typed entry shows up in a
// comparison and is not skipped.
QStringList stringsOf(const QJsonValue& array)
{
    QStringList strings;
    for (const QJsonValue& value : array.toArray())
        strings << value.toString();
    return strings;
}

} // namespace

class BoardListQueries : public test::CrmTest { };

TEST_F(BoardListQueries, BookingsSendOneSearchWithTheCallersLimit)
{
    // The middle record has no id and must be dropped without disturbing the others, whose order
    // is kept as answered and not sorted.
    crm.script("POST", FakeHubSpot::dealSearch,
        Answer::json(R"({"results":[{"id":"2","properties":{"dealname":"B"}},{"properties":{}},
            {"id":"1","properties":{"dealname":"A","test_drive_status":"Booked"}}]})"));
    const auto deals = QCoro::waitFor(
        client().bookings(brisbane(2024, 3, 5), brisbane(2024, 3, 6), std::nullopt, QString("QLD"), 100));

    EXPECT_EQ(idsOf(deals), QStringList({ "2", "1" }));
    EXPECT_EQ(deals[1].testDriveStatus, "Booked");
    const auto sent = crm.requests();
    ASSERT_EQ(sent.size(), 1u);
    const QJsonObject body = sent[0].json();
    // The exact key list also shows that a bookings search sends neither a sort order nor a
    // cursor.
    EXPECT_EQ(body.keys(), QStringList({ "filterGroups", "limit", "properties" }));
    EXPECT_EQ(body["limit"], QJsonValue(100));
    EXPECT_EQ(body["filterGroups"].toArray().size(), 3);
    EXPECT_EQ(stringsOf(body["properties"]), HubSpotClient::dealProperties() + BoardLists::bookingAdditions());
}

TEST_F(BoardListQueries, BookingsOfAnAnswerWithoutAListAreNone)
{
    // The results are an object where a list belongs; that reads as no bookings and does not fail
    // the call.
    crm.script("POST", FakeHubSpot::dealSearch, Answer::json(R"({"results":{"id":"1"}})"));
    EXPECT_TRUE(
        QCoro::waitFor(client().bookings(brisbane(2024, 3, 5), std::nullopt, std::nullopt, std::nullopt, 60)).empty());
}

TEST_F(BoardListQueries, SalesOfNoLimitSendNothing)
{
    // A negative limit is treated like zero, before any request goes out.
    for (int limit : { 0, -5 }) {
        EXPECT_TRUE(QCoro::waitFor(client().dealsSold(brisbane(2024, 3, 1), std::nullopt, std::nullopt, std::nullopt,
                                       limit, true, std::nullopt))
                        .empty());
    }
    EXPECT_TRUE(crm.requests().empty());
}

TEST_F(BoardListQueries, SalesArePagedOverTheCursorUpToTheLimit)
{
    // Every page is full and offers a further cursor; the third one's comes as a JSON number.
    int page = 0;
    // The fake returns as many rows as it is asked for, with ids starting at page * 1000. A limit
    // of 250 therefore takes 100 + 100 + 50 rows, and the last id is 3000 + 49 = 3049.
    crm.handle("POST", FakeHubSpot::dealSearch, [&page](const RecordedRequest& request) {
        const int asked = request.json()["limit"].toInt();
        ++page;
        QJsonObject answer { { "results", QJsonArray() } };
        QJsonArray rows;
        for (const QJsonObject& row : records(page * 1000, asked))
            rows.append(row);
        answer["results"] = rows;
        // The second answer carries the number, so it is the third request that has to send it
        // back as text.
        const QJsonValue after = page == 2 ? QJsonValue(200) : QJsonValue(QString("c%1").arg(page));
        answer["paging"] = QJsonObject { { "next", QJsonObject { { "after", after } } } };
        return Answer::json(answer);
    });
    const auto deals = QCoro::waitFor(
        client().dealsSold(brisbane(2024, 3, 1), std::nullopt, QString("77"), std::nullopt, 250, false, std::nullopt));

    EXPECT_EQ(deals.size(), 250u);
    EXPECT_EQ(deals.front().id(), "1000");
    EXPECT_EQ(deals.back().id(), "3049");
    const auto sent = crm.requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].json()["limit"], QJsonValue(100));
    EXPECT_EQ(sent[1].json()["limit"], QJsonValue(100));
    EXPECT_EQ(sent[2].json()["limit"], QJsonValue(50));
    EXPECT_FALSE(sent[0].json().contains("after"));
    EXPECT_EQ(sent[1].json()["after"], QJsonValue("c1"));
    EXPECT_EQ(sent[2].json()["after"], QJsonValue("200")); // the number's digits, as text
    // A cursor continues one particular search, so filters and properties have to stay the same
    // from page to page.
    for (const RecordedRequest& request : sent) {
        EXPECT_EQ(request.json()["filterGroups"], sent[0].json()["filterGroups"]);
        EXPECT_EQ(stringsOf(request.json()["properties"]),
            HubSpotClient::dealProperties() + BoardLists::saleAdditions() + QStringList { "hs_lastmodifieddate" });
    }
}

TEST_F(BoardListQueries, SalesStopAtTheLastPageOrAtAPageWithoutDeals)
{
    // The first page always gives one deal and a cursor, so each row describes what the second
    // page does to the loop. An empty page ends it even when a further cursor is offered, which
    // keeps a server that repeats cursors from being asked without end.
    const struct {
        const char* second;
        int requests;
        int deals;
    } cases[] = {
        { R"({"results":[{"id":"2"}]})", 2, 2 }, // no cursor: the last page
        { R"({"results":[{"properties":{}}],"paging":{"next":{"after":"c2"}}})", 2, 1 }, // nothing readable
        { R"({"paging":{"next":{"after":"c2"}}})", 2, 1 }, // no results at all
        { R"({"results":[{"id":"2"}],"paging":{"next":{"after":2.5}}})", 2, 2 }, // no usable cursor
    };
    for (const auto& c : cases) {
        // The fake lives through the whole loop, so the previous case's requests would otherwise
        // be counted again.
        crm.clearRequests();
        // The third answer is there to be left alone: one request too many would show as a third
        // request and, with it, deal 3.
        crm.script("POST", FakeHubSpot::dealSearch,
            { Answer::json(R"({"results":[{"id":"1"}],"paging":{"next":{"after":"c1"}}})"), Answer::json(c.second),
                Answer::json(R"({"results":[{"id":"3"}]})") });
        const auto deals = QCoro::waitFor(client().dealsSold(
            brisbane(2024, 3, 1), std::nullopt, std::nullopt, std::nullopt, 500, true, std::nullopt));
        EXPECT_EQ(crm.requests().size(), size_t(c.requests)) << c.second;
        EXPECT_EQ(deals.size(), size_t(c.deals)) << c.second;
    }
}

TEST_F(BoardListQueries, ALeanSalesListAsksForTheBoardProperties)
{
    crm.script("POST", FakeHubSpot::dealSearch, Answer::json(R"({"results":[]})"));
    // The true flag selects the board's property list in place of the longer one checked in the
    // paging test. Owner and state are passed as empty strings and not as missing values.
    QCoro::waitFor(client().dealsSold(brisbane(2024, 3, 1), brisbane(2024, 4, 1), QString(""), QString(""), 2000, true,
        QDateTime::fromMSecsSinceEpoch(1714557600123, QTimeZone::utc())));
    const QJsonObject body = crm.requests().at(0).json();
    EXPECT_EQ(stringsOf(body["properties"]), HubSpotClient::boardProperties() + QStringList { "hs_lastmodifieddate" });
    EXPECT_EQ(body["properties"].toArray().size(), 58);
    const QJsonArray filters = body["filterGroups"][0]["filters"].toArray();
    QStringList names;
    for (const QJsonValue& filter : filters)
        names << filter["propertyName"].toString();
    // The empty owner and state add no filter. The sale date appears twice because the window's
    // lower and upper bounds are separate filters.
    EXPECT_EQ(names,
        QStringList({ "date_of_sale", "dealstage", "cancelled___return_date", "date_of_sale", "hs_lastmodifieddate" }));
    EXPECT_EQ(stringsOf(filters[1]["values"]), HubSpotClient::cancelledStages);
    EXPECT_EQ(body["sorts"],
        QJsonArray({ QJsonObject { { "propertyName", "date_of_sale" }, { "direction", "DESCENDING" } } }));
}

TEST_F(BoardListQueries, AFailedPageFailsTheWholeSalesList)
{
    // The first page has already delivered a deal when the second fails; the caller gets the error
    // and no partial list that could pass for a complete one.
    crm.script("POST", FakeHubSpot::dealSearch,
        { Answer::json(R"({"results":[{"id":"1"}],"paging":{"next":{"after":"c1"}}})"),
            FakeHubSpot::error(400, "bad cursor") });
    const HubSpotError error = failureOf(
        client().dealsSold(brisbane(2024, 3, 1), std::nullopt, std::nullopt, std::nullopt, 500, true, std::nullopt));
    EXPECT_EQ(error, HubSpotError::api(400, "bad cursor"));
}

TEST_F(BoardListQueries, DealsNoLongerSoldAreTheWindowsCancelledOrReturnedDealsSinceAMoment)
{
    // Deal 12 comes on both pages and is kept once, since the result is a set.
    crm.script("POST", FakeHubSpot::dealSearch,
        { Answer::json(R"({"results":[{"id":"11"},{"id":"12"}],"paging":{"next":{"after":"c1"}}})"),
            Answer::json(R"({"results":[{"id":"12"},{"id":"13"}]})") });
    const QDateTime modified = QDateTime::fromMSecsSinceEpoch(1714557600123, QTimeZone::utc());
    const QSet<QString> gone = QCoro::waitFor(client().dealsNoLongerSold(
        brisbane(2024, 3, 1), brisbane(2024, 4, 1), QString("QLD"), modified, 500));

    EXPECT_EQ(gone, QSet<QString>({ "11", "12", "13" }));
    const auto sent = crm.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].json()["after"], QJsonValue("c1"));
    // Either in a cancelled stage or carrying a cancellation or return date, within the window,
    // changed since the moment: what the sales list of that window leaves out.
    const QJsonArray groups = sent[0].json()["filterGroups"].toArray();
    // HubSpot joins groups with OR and the filters inside a group with AND. Both groups therefore
    // repeat the whole window; a group without it would match deals from outside.
    ASSERT_EQ(groups.size(), 2);
    // The sale date bounds are midnight UTC of the calendar dates, not midnight in Brisbane ten
    // hours earlier. LT leaves 1 April itself out, and the modification time keeps its
    // milliseconds.
    const QJsonArray window = test::props(R"({"f":[
            {"propertyName":"date_of_sale","operator":"GTE","value":1709251200000},
            {"propertyName":"hs_lastmodifieddate","operator":"GTE","value":1714557600123},
            {"propertyName":"date_of_sale","operator":"LT","value":1711929600000},
            {"propertyName":"car_location_at_time_of_sale","operator":"EQ","value":"QLD"}]})")["f"]
                                  .toArray();
    QJsonArray inStage = window;
    inStage.append(QJsonObject {
        { "propertyName", "dealstage" }, { "operator", "IN" }, { "values", QJsonArray { "14804242", "1310031289" } } });
    QJsonArray dated = window;
    dated.append(QJsonObject { { "propertyName", "cancelled___return_date" }, { "operator", "HAS_PROPERTY" } });
    EXPECT_EQ(groups[0].toObject()["filters"].toArray(), inStage);
    EXPECT_EQ(groups[1].toObject()["filters"].toArray(), dated);
}

class CheckedInDeals : public test::CrmTest {
protected:
    void contacts(const char* results)
    {
        crm.script("POST", FakeHubSpot::contactSearch, Answer::json(QByteArray("{\"results\":") + results + "}"));
    }
    // The contact's deal associations; a contact without any fails its read.
    void dealsOf(const QString& contact, const QJsonArray& ids)
    {
        // Each call installs the same handler again, which looks the contact up only when a
        // request arrives. The map must be complete before read() starts, because several requests
        // may then be answered at once.
        associations[contact] = ids;
        crm.handle("GET", FakeHubSpot::dealsOfContact, [this](const RecordedRequest& request) {
            // The contact id is the third segment from the end of the path; an id that is not in
            // the map gets the error below.
            const QString contact = request.path.section('/', -3, -3);
            if (!associations.contains(contact))
                return FakeHubSpot::error(500, "association store down");
            return FakeHubSpot::associations(std::as_const(associations).value(contact));
        });
    }
    void batch(const char* results)
    {
        crm.script("POST", FakeHubSpot::dealBatchRead, Answer::json(QByteArray("{\"results\":") + results + "}"));
    }
    std::vector<HubSpotDeal> read(
        std::optional<QString> owner, std::optional<QString> state = std::nullopt, int limit = 60)
    {
        // Blocks until the coroutine is done and rethrows its failure, so tests that expect an
        // error call the client directly through failureOf.
        return QCoro::waitFor(client().checkedInDeals(owner, brisbane(2024, 3, 5, 8), std::nullopt, state, limit));
    }
    QStringList batchInputs()
    {
        QStringList ids;
        for (const QJsonValue& input :
            crm.requests("POST", FakeHubSpot::dealBatchRead).at(0).json()["inputs"].toArray())
            ids << input["id"].toString();
        return ids;
    }

    QHash<QString, QJsonArray> associations;
};

TEST_F(CheckedInDeals, DealsOfTheCheckedInContactsAreReadOnceAndNamed)
{
    // The padded " Jane " must be trimmed before it is joined to the last name, and c2 has no name
    // to offer at all.
    contacts(R"([{"id":"c1","properties":{"firstname":" Jane ","lastname":"Citizen"}},
        {"id":"c2","properties":{}},
        {"id":"c3","properties":{"firstname":"Sam"}},
        {"id":"c4","properties":{"firstname":"Lost"}}])");
    // One id is a string and one a number; the number must reach the batch read as the text "42".
    dealsOf("c1", { "d1", 42 });
    dealsOf("c2", { "d3" });
    dealsOf("c3", { "d1", "d4" }); // c4 has no answer: its read fails
    batch(R"([{"id":"d4","properties":{"dealname":"D4 - Sam Smith","ticket_owner":"77"}},
        {"id":"42","properties":{"dealname":"12345","ticket_owner":"77"}},
        {"id":"d3","properties":{"dealname":"777","ticket_owner":"77"}},
        {"id":"d1","properties":{"dealname":"9","ticket_owner":"88","test_drive_status":"Test Drive Done"}}])");

    const auto deals = read(QString("77"));

    // The order is that of the batch answer. D4 already names a customer and stays as it is, 12345
    // gains its contact's name, and 777 stays bare because c2 has none. d1 belongs to owner 88 and
    // is left out of a read for 77. The failed read of c4 costs only that contact's deals.
    EXPECT_EQ(namesOf(deals), QStringList({ "D4 - Sam Smith", "12345 - Jane Citizen", "777" }));
    EXPECT_EQ(crm.count("GET", FakeHubSpot::dealsOfContact), 4);
    ASSERT_EQ(crm.count("POST", FakeHubSpot::dealBatchRead), 1);
    QStringList inputs = batchInputs();
    EXPECT_EQ(inputs.size(), 4); // d1 only once
    // Contact reads may finish in any order, so the ids are sorted before they are compared.
    inputs.sort();
    EXPECT_EQ(inputs, QStringList({ "42", "d1", "d3", "d4" }));
    EXPECT_EQ(stringsOf(crm.requests("POST", FakeHubSpot::dealBatchRead).at(0).json()["properties"]),
        HubSpotClient::dealProperties() + BoardLists::checkedInAdditions());
}

TEST_F(CheckedInDeals, AtMostFiveAssociationReadsRunAtOnce)
{
    QByteArray list = "[";
    for (int i = 1; i <= 8; ++i) {
        list += QString(R"(%1{"id":"c%2"})").arg(i > 1 ? "," : "").arg(i).toUtf8();
        // Called for its map entries; the handler it installs is replaced below, so that
        // replacement has to come after this loop.
        dealsOf(QString("c%1").arg(i), { QString("d%1").arg(i) });
    }
    // Each read is held until five are open at once (or a bounded wait ends), so a loaded machine
    // cannot make the reads miss each other and a wider pool still shows as more than five.
    crm.handle("GET", FakeHubSpot::dealsOfContact, [this](const RecordedRequest& request) {
        // The last reads may find fewer than five open, and then only this bound lets them go.
        const auto until = std::chrono::steady_clock::now() + 3s;
        while (crm.inFlight() < 5 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(2ms);
        return FakeHubSpot::associations(std::as_const(associations).value(request.path.section('/', -3, -3)));
    });
    contacts(list + "]");
    batch(R"([])");

    read(std::nullopt);

    EXPECT_EQ(crm.count("GET", FakeHubSpot::dealsOfContact), 8);
    // Exactly five: a smaller number would mean the reads wait for each other needlessly, a larger
    // one that the cap is gone.
    EXPECT_EQ(crm.mostInFlight(), 5);
    EXPECT_EQ(batchInputs().size(), 8);
}

TEST_F(CheckedInDeals, ASharedDealIsNamedByTheContactWhoseReadFinishedFirst)
{
    // "Quick" (c2) is answered at once; every other read is held until c6 is asked for. c6 is only
    // asked for by the reader that is done with c2, so c2's names are in before "Slow" answers.
    contacts(R"([{"id":"c1","properties":{"firstname":"Slow"}},{"id":"c2","properties":{"firstname":"Quick"}},
        {"id":"c3"},{"id":"c4"},{"id":"c5"},{"id":"c6"}])");
    // c1 lists d2 before d1 and is the first contact. Going by contact order would therefore ask
    // for d2 first and name d1 after "Slow", so the two orders cannot be confused.
    const QHash<QString, QJsonArray> dealsOfContact { { "c1", { "d2", "d1" } }, { "c2", { "d1" } }, { "c3", {} },
        { "c4", {} }, { "c5", {} }, { "c6", {} } };
    // Requests are answered concurrently, so the flag is only touched under the lock. wait_for
    // gives the lock up while it waits, which lets c6 in to set it.
    std::mutex lock;
    std::condition_variable changed;
    bool lastAskedFor = false;
    crm.handle("GET", FakeHubSpot::dealsOfContact, [&](const RecordedRequest& request) {
        const QString contact = request.path.section('/', -3, -3);
        std::unique_lock held(lock);
        // With five readers, c1 to c5 are asked for first. c6 follows only once one of them is
        // free, and c2 is the only one that is not held.
        if (contact == "c6") {
            lastAskedFor = true;
            changed.notify_all();
        } else if (contact != "c2") {
            // Bounded, so a fault shows as a failed expectation rather than a hang.
            changed.wait_for(held, 20s, [&] { return lastAskedFor; });
        }
        return FakeHubSpot::associations(dealsOfContact.value(contact));
    });
    batch(R"([{"id":"d1","properties":{"dealname":"1","ticket_owner":"7"}},
        {"id":"d2","properties":{"dealname":"2","ticket_owner":"7"}}])");
    EXPECT_EQ(namesOf(read(std::nullopt)), QStringList({ "1 - Quick", "2 - Slow" }));
    EXPECT_EQ(batchInputs(), QStringList({ "d1", "d2" })); // in the order the reads finished
}

TEST_F(CheckedInDeals, NoDealsMeansNoBatchRead)
{
    // Both contacts are known but have no deals, so there are no ids to send and the third step is
    // left out.
    contacts(R"([{"id":"c1"},{"id":"c2"}])");
    dealsOf("c1", {});
    dealsOf("c2", {});
    EXPECT_TRUE(read(std::nullopt).empty());
    EXPECT_EQ(crm.count("POST", FakeHubSpot::dealBatchRead), 0);
}

TEST_F(CheckedInDeals, ALimitOfNothingStillSearchesButReadsNothingMore)
{
    // The fake returns a contact although the limit sent is 0, so the client itself has to cut the
    // list before it reads associations.
    contacts(R"([{"id":"c1"}])");
    dealsOf("c1", { "d1" });
    EXPECT_TRUE(read(std::nullopt, std::nullopt, 0).empty());
    EXPECT_EQ(crm.requests("POST", FakeHubSpot::contactSearch).at(0).json()["limit"], QJsonValue(0));
    EXPECT_EQ(crm.count("GET", FakeHubSpot::dealsOfContact), 0);
}

TEST_F(CheckedInDeals, TheLimitBoundsContactsAndDeals)
{
    // Again more comes back than was asked for. Two of the three contacts are read, and their
    // three deals d1, d2 and d3 are cut to two for the batch read.
    contacts(R"([{"id":"c1"},{"id":"c2"},{"id":"c3"}])");
    dealsOf("c1", { "d1", "d2" });
    dealsOf("c2", { "d3" });
    batch(R"([])");
    read(std::nullopt, std::nullopt, 2);
    EXPECT_EQ(crm.count("GET", FakeHubSpot::dealsOfContact), 2);
    EXPECT_EQ(batchInputs().size(), 2);
}

TEST_F(CheckedInDeals, TheStateMustMatchExactly)
{
    contacts(R"([{"id":"c1"}])");
    dealsOf("c1", { "d1", "d2", "d3" });
    // The deals answered are filtered by the client: "qld" differs in case and d3 has no state, so
    // asking for QLD leaves only d1.
    batch(R"([{"id":"d1","properties":{"ticket_owner":"7","car_location_at_time_of_sale":"QLD"}},
        {"id":"d2","properties":{"ticket_owner":"7","car_location_at_time_of_sale":"qld"}},
        {"id":"d3","properties":{"ticket_owner":"7"}}])");
    EXPECT_EQ(idsOf(read(std::nullopt, QString("QLD"))), QStringList({ "d1" }));
}

TEST_F(CheckedInDeals, FailuresOfTheSearchOrTheBatchReadEndTheCall)
{
    // Unlike a failed association read, which only loses one contact's deals, a failed search is
    // passed on to the caller.
    crm.script("POST", FakeHubSpot::contactSearch, FakeHubSpot::error(400, "bad search"));
    EXPECT_EQ(failureOf(client().checkedInDeals(std::nullopt, brisbane(2024, 3, 5), std::nullopt, std::nullopt, 60)),
        HubSpotError::api(400, "bad search"));

    // The search has to succeed and yield a deal this time, or the batch read that is meant to
    // fail would never be sent.
    contacts(R"([{"id":"c1"}])");
    dealsOf("c1", { "d1" });
    crm.script("POST", FakeHubSpot::dealBatchRead, FakeHubSpot::error(500, "batch down"));
    EXPECT_EQ(failureOf(client().checkedInDeals(std::nullopt, brisbane(2024, 3, 5), std::nullopt, std::nullopt, 60)),
        HubSpotError::api(500, "batch down"));
}
