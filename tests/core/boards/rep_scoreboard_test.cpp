/*
 * Runs RepScoreboard against a fake HubSpot server and checks both the figures it returns and the
 * searches it sends. A score takes five counts, four from deal searches and one from a contact
 * search, each with a window that starts at local midnight of the day or of the first of the
 * month. The fixture gives each count its own total, and tests replace single answers or hold
 * requests back to show failures and concurrency. The last tests cover merging two scores and
 * building a deal's link.
 */
#include "boards/rep_scoreboard.h"
#include "fake_hubspot.h"
#include "test_support.h"

#include <QJsonDocument>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

using namespace kestrove;
using fakes::Answer;
using fakes::FakeHubSpot;
using fakes::RecordedRequest;

namespace {

const QString owner = QStringLiteral("41230001");
// Local midnight in Brisbane of 17 May, 1 May and 1 June 2024, as epoch milliseconds.
constexpr qint64 may17 = 1715868000000;
// Brisbane is at UTC+10, so each of these moments is 14:00 UTC on the day before. may1 lies 16
// days of 86,400,000 ms before may17, and june1 lies 31 days after may1.
constexpr qint64 may1 = 1714485600000;
constexpr qint64 june1 = 1717164000000;

// The date filter of a search: its property and where its window starts.
QPair<QString, qint64> window(const RecordedRequest& request)
{
    // Looks at the first filter group only. The GTE filter is found by its operator, so its place
    // in the list does not matter, and a search without one gives an empty name and 0. Millisecond
    // times are far below 2^53, so reading them as a double loses nothing.
    const QJsonArray filters = request.json()["filterGroups"][0]["filters"].toArray();
    for (const QJsonValue& filter : filters) {
        if (filter["operator"] == "GTE")
            return { filter["propertyName"].toString(), qint64(filter["value"].toDouble()) };
    }
    return {};
}

QJsonObject dealCount(const char* property, qint64 since, const char* stages)
{
    // The first arg call fills %1 and %2 together, which leaves %3 for the number in the second.
    // The result is compared as JSON: the order of keys is free, but the order of filters in the
    // array has to match the search sent.
    QString filters = QStringLiteral(R"({"propertyName": "ticket_owner", "operator": "EQ", "value": "%1"},
        {"propertyName": "%2", "operator": "GTE", "value": %3})")
                          .arg(owner, QString::fromLatin1(property))
                          .arg(since);
    // An empty stage list also drops the filter that demands no cancellation date. The count of
    // cancellations needs that, as it searches by that very date.
    if (*stages) {
        filters += QStringLiteral(R"(, {"propertyName": "dealstage", "operator": "NOT_IN", "values": [%1]},
            {"propertyName": "cancelled___return_date", "operator": "NOT_HAS_PROPERTY"})")
                       .arg(stages);
    }
    return test::props(
        QStringLiteral(R"({"filterGroups": [{"filters": [%1]}], "limit": 1})").arg(filters).toUtf8().constData());
}

class RepScoreboardTest : public ::testing::Test {
protected:
    FakeHubSpot crm;
    QDateTime now = QDateTime(QDate(2024, 5, 17), QTime(10, 0), QTimeZone("Australia/Brisbane"));

    void SetUp() override
    {
        // Each count answers with a total of its own, so every figure shows where it came from.
        crm.handle("POST", FakeHubSpot::dealSearch, [](const RecordedRequest& request) {
            // Sales from may17 answer 2 and sales from any other start 9, so a wrong day window
            // would show up as a wrong figure. The 99 marks a search on a property no count should
            // use.
            const auto [property, since] = window(request);
            const int total = property == "date_of_sale" ? (since == may17 ? 2 : 9)
                : property == "actual_delivery_date"     ? 7
                : property == "cancelled___return_date"  ? 1
                                                         : 99;
            return Answer::json(QJsonObject { { "total", total }, { "results", QJsonArray() } });
        });
        crm.script("POST", FakeHubSpot::contactSearch, Answer::json(R"({"total": 3, "results": []})"));
    }

    RepScoreboard::Reading read(const QString& ownerID, const QDateTime& at)
    {
        // The client is a local and the scoreboard a temporary, so the task has to finish inside
        // this await, before either is gone. The replaced sleeper returns at once, which keeps any
        // pause the client asks for from slowing the tests.
        HubSpotClient client("pat-test-token", crm.base());
        client.sleeper = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
        return test::await(RepScoreboard { client }.score(ownerID, at));
    }

    RepScore score(const QString& ownerID, const QDateTime& at) { return read(ownerID, at).score; }

    std::vector<RecordedRequest> dealSearches() const { return crm.requests("POST", FakeHubSpot::dealSearch); }
};

} // namespace

TEST_F(RepScoreboardTest, AsksForTheFiveCountsOfTheRep)
{
    // The figures stand in the order sales today, sales this month, deliveries, check-ins and
    // cancellations, matching the totals set up above.
    EXPECT_EQ(score(owner, now), (RepScore { 2, 9, 7, 3, 1 }));

    const auto searches = dealSearches();
    ASSERT_EQ(searches.size(), 4u);
    std::vector<QJsonObject> bodies;
    for (const auto& request : searches)
        bodies.push_back(request.json());
    const char* cancelled = R"("14804242", "1310031289")";
    // The searches run at the same time and may arrive in any order, so each expected body is
    // looked for in the whole list and must occur exactly once. Deliveries leave out two more
    // stages than sales do.
    for (const QJsonObject& expected :
        { dealCount("date_of_sale", may17, cancelled), dealCount("date_of_sale", may1, cancelled),
            dealCount("actual_delivery_date", may1, R"("14804242", "1310031289", "14804241", "14804240")"),
            dealCount("cancelled___return_date", may1, "") }) {
        EXPECT_EQ(std::count(bodies.begin(), bodies.end(), expected), 1)
            << QJsonDocument(expected).toJson().toStdString();
    }
    const auto checkIns = crm.requests("POST", FakeHubSpot::contactSearch);
    ASSERT_EQ(checkIns.size(), 1u);
    EXPECT_EQ(checkIns[0].json(), test::props(R"({"filterGroups": [{"filters": [
        {"propertyName": "check_in_walk_in_date", "operator": "GTE", "value": 1715868000000},
        {"propertyName": "sales_associate_", "operator": "EQ", "value": "41230001"}]}], "limit": 1})"));
}

TEST_F(RepScoreboardTest, TheFiveCountsRunAtOnce)
{
    // Every request is held until all five have arrived (or a bounded wait ends).
    auto arrived = std::make_shared<std::atomic<int>>(0);
    // The gate outlives this test body's locals because the fixture owns the server, so the
    // counter is held by a shared pointer. Returning no answer lets the request go on to its usual
    // handler. If the counts ran one after another, the first would wait out its five seconds and
    // mostInFlight would stay below 5.
    crm.setGate([arrived](const RecordedRequest&) -> std::optional<Answer> {
        ++*arrived;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (*arrived < 5 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return std::nullopt;
    });
    EXPECT_EQ(score(owner, now), (RepScore { 2, 9, 7, 3, 1 }));
    EXPECT_EQ(crm.mostInFlight(), 5);
}

TEST_F(RepScoreboardTest, AFailingCountIsUnknownForThatFigureOnlyAndSaysWhy)
{
    EXPECT_EQ(read(owner, now).failure, std::nullopt);
    // Only the delivery search fails. The others answer 4, which appears for both sales figures
    // and the cancellations, while check-ins keep their scripted 3.
    crm.handle("POST", FakeHubSpot::dealSearch, [](const RecordedRequest& request) {
        if (window(request).first == "actual_delivery_date")
            return FakeHubSpot::error(403, "This app hasn't been granted all required scopes");
        return Answer::json(R"({"total": 4, "results": []})");
    });
    RepScoreboard::Reading reading = read(owner, now);
    EXPECT_EQ(reading.score, (RepScore { 4, 4, std::nullopt, 3, 4 }));
    ASSERT_TRUE(reading.failure);
    EXPECT_FALSE(reading.failure->isEmpty());

    // A dropped connection leaves its figure unknown just as an error status does, and the three
    // counts that succeed are still reported.
    crm.script("POST", FakeHubSpot::contactSearch, Answer::dropped());
    reading = read(owner, now);
    EXPECT_EQ(reading.score, (RepScore { 4, 4, std::nullopt, std::nullopt, 4 }));
    EXPECT_TRUE(reading.failure);
}

TEST(RepScore, AnUnknownFigureIsTakenFromTheLastScore)
{
    const RepScore last { 1, 2, 3, 4, 5 };
    // The 0 at the end is a known figure and is kept; only the two unknown ones are filled, with 2
    // and 4 from the last score.
    EXPECT_EQ((RepScore { 9, std::nullopt, 8, std::nullopt, 0 }).over(last), (RepScore { 9, 2, 8, 4, 0 }));
    EXPECT_EQ(RepScore::unknown().over(last), last);
    // A figure unknown in both scores stays unknown and does not turn into 0.
    EXPECT_EQ((RepScore { std::nullopt, 7, 7, 7, 7 }).over(RepScore::unknown()),
        (RepScore { std::nullopt, 7, 7, 7, 7 }));
}

TEST_F(RepScoreboardTest, AnEmptyOwnerAsksNothing)
{
    EXPECT_EQ(score("", now), RepScore());
    EXPECT_TRUE(crm.requests().empty());
}

TEST_F(RepScoreboardTest, TheMonthStartsAtLocalMidnightOfTheFirst)
{
    // 9 am on 1 June in Brisbane is still 31 May in UTC; just after midnight both windows meet.
    for (const QDateTime& at : { QDateTime(QDate(2024, 5, 31), QTime(23, 0), QTimeZone::utc()),
             QDateTime(QDate(2024, 6, 1), QTime(0, 0, 1), QTimeZone("Australia/Brisbane")) }) {
        // The server is shared by both rounds, so without clearing, the second would see ten
        // requests instead of five.
        crm.clearRequests();
        score(owner, at);
        const auto requests = crm.requests();
        ASSERT_EQ(requests.size(), 5u);
        // On the first of the month the day and the month start at the same moment, so all five
        // windows, check-ins included, must begin at june1.
        for (const auto& request : requests)
            EXPECT_EQ(window(request).second, june1) << window(request).first.toStdString();
    }
}

TEST(RepFigure, DealLinkLeadsToTheDealsRecordPage)
{
    const HubSpotDeal deal(
        "123", "ABC123", std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, std::nullopt);
    const auto url = dealURL(deal, "456");
    ASSERT_TRUE(url);
    // Only the end of the address is checked, so the host may change, but the account must come
    // before the deal's id in the path.
    EXPECT_TRUE(url->toString().endsWith("/contacts/456/record/0-3/123")) << url->toString().toStdString();
    EXPECT_EQ(url->scheme(), "https");
}
