/*
 * Checks that an operation on HubSpotClient, once called, no longer depends on the client object.
 * Each entry of operations() starts one operation, and runMeddled lets a callback alter or destroy
 * the client between that start and the wait for its end. The recorded requests must then all
 * carry the token the client began with. A new operation that sends more than one request belongs
 * in that table, and both tests will then run it.
 */
#include "boards_test_support.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>
#include <memory>

using namespace kestrove;
using fakes::Answer;
using fakes::FakeHubSpot;

namespace {

// Drops the result, so that operations returning different types fit the one signature of
// Operation::start. The task is taken by value and so lives in this coroutine's frame until it is
// done.
template <class T> QCoro::Task<> finish(QCoro::Task<T> task)
{
    co_await task;
}

struct Operation {
    const char* name;
    std::function<QCoro::Task<>(const HubSpotClient&)> start; // calls the operation and returns at its first wait
    int requests; // how many it sends
    bool emptySearches = false; // deal searches find nothing, rather than two pages
};

} // namespace

// Operations that send several requests, each started on a client that the caller changes or
// destroys as soon as the call returns: every request still goes out as the call began.
class OperationCopies : public test::BoardsTest {
protected:
    void SetUp() override
    {
        BoardsTest::SetUp();
        crm.script("GET", FakeHubSpot::contactsOfDeal, FakeHubSpot::associations({ "c1" }));
        crm.script("GET", FakeHubSpot::dealsOfContact, FakeHubSpot::associations({ "d1" }));
        crm.putDeal("d1", { { "dealname", "ABC123 - Jane Citizen" } });
        crm.script("POST", FakeHubSpot::contactSearch,
            FakeHubSpot::searchAnswer({ FakeHubSpot::record("c1", { { "firstname", "Jane" } }) }));
        // The label lets awaitingDeposit find its stage. Without one it would stop after reading
        // the pipelines and never reach its second request.
        crm.script("GET", FakeHubSpot::pipelines,
            Answer::json(R"json({"results":[{"id":"default","stages":[{"id":"s9","label":"Conducted (TD)"}]}]})json"));
    }

    static std::vector<Operation> operations()
    {
        const QDateTime since(QDate(2024, 3, 1), QTime(0, 0), QTimeZone("Australia/Brisbane"));
        // The lambdas are plain functions, not coroutines: they use `c` only while making the
        // call, so a later touch of the client can only come from the operation itself.
        return {
            { "sales list over two pages",
                [since](const HubSpotClient& c) {
                    return finish(
                        c.dealsSold(since, std::nullopt, std::nullopt, std::nullopt, 500, true, std::nullopt));
                },
                2 },
            { "check-in with its contact stamps",
                [since](const HubSpotClient& c) {
                    return finish(c.checkIn("d1", QString("Sam"), QString("77"), since, true));
                },
                3 },
            { "a contact's deals", [](const HubSpotClient& c) { return finish(c.dealsForContact("c1")); }, 2 },
            { "a car by stock number", [](const HubSpotClient& c) { return finish(c.car("123456")); }, 4, true },
            { "references over two searches",
                [](const HubSpotClient& c) {
                    return finish(c.dealsMatchingReferences({ "A", "B", "C", "D", "E", "F" }));
                },
                2 },
            { "deals awaiting a deposit",
                [](const HubSpotClient& c) { return finish(c.awaitingDeposit("77", 14, 50)); }, 2 },
            { "checked-in deals",
                [since](const HubSpotClient& c) {
                    return finish(c.checkedInDeals(std::nullopt, since, std::nullopt, std::nullopt, 60));
                },
                3 },
        };
    }

    // Starts the operation on a client of its own, lets `meddle` loose on that client, then waits
    // for the operation and checks the token of every request it sent.
    void runMeddled(const Operation& operation, const std::function<void(std::unique_ptr<HubSpotClient>&)>& meddle)
    {
        // The pipeline list is cached across clients. Left over from an earlier operation, it
        // would spare awaitingDeposit a request and bring it below its count of 2.
        PipelineCache::shared().forget();
        crm.clearRequests();
        if (operation.emptySearches) {
            crm.script("POST", FakeHubSpot::dealSearch, FakeHubSpot::searchAnswer({}));
        } else {
            // The first answer holds one deal of two and the cursor "1", so a paging operation has
            // to ask again after the client was meddled with; the second has no cursor and ends
            // the paging.
            crm.script("POST", FakeHubSpot::dealSearch,
                { FakeHubSpot::searchAnswer({ FakeHubSpot::record("1") }, 2, QString("1")),
                    FakeHubSpot::searchAnswer({ FakeHubSpot::record("2") }) });
        }
        auto held = std::make_unique<HubSpotClient>(client());
        QCoro::Task<> running = operation.start(*held);
        // This has to stand between the start and the wait: earlier it would change what the call
        // begins with, later no request would be left to go wrong.
        meddle(held);
        test::await(std::move(running));

        const auto sent = crm.requests();
        // Guards the loop below, which would pass without checking anything if no request had been
        // sent.
        EXPECT_GE(static_cast<int>(sent.size()), operation.requests);
        for (const auto& request : sent)
            EXPECT_EQ(request.header("Authorization"), "Bearer pat-test-token") << request.path.toStdString();
    }
};

TEST_F(OperationCopies, ATokenChangedMidCallIsNotTakenUp)
{
    for (const Operation& operation : operations()) {
        SCOPED_TRACE(operation.name);
        // Later requests must not pick up the new token, or one operation would run under two
        // identities.
        runMeddled(operation, [](std::unique_ptr<HubSpotClient>& client) { client->token = "pat-changed"; });
    }
}

TEST_F(OperationCopies, AClientDestroyedMidCallIsNotTouched)
{
    for (const Operation& operation : operations()) {
        SCOPED_TRACE(operation.name);
        // The task is still unfinished here, so whatever its later requests need must already be
        // its own copy.
        runMeddled(operation, [](std::unique_ptr<HubSpotClient>& client) { client.reset(); });
    }
}
