#include "crm_test_support.h"

#include <QFile>
#include <QJsonArray>

#include <atomic>
#include <functional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kestrove;
using namespace std::chrono_literals;
using fakes::Answer;
using fakes::FakeHubSpot;
using test::failureOf;

namespace {

// A loopback port with nothing listening on it: connections are refused.
int closedPort()
{
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

QUrl refusingBase()
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()));
}

const Answer someDeals = Answer::json(R"({"results":[{"id":"1","properties":{}}]})");

} // namespace

class Transport : public test::CrmTest { };

TEST(HubSpotErrorText, TellsEachCaseInTheUsersWords)
{
    EXPECT_EQ(HubSpotError::notFound("Deal 42").userText(), "Deal 42 not found in HubSpot");
    EXPECT_EQ(HubSpotError::api(400, "Bad %1 input").userText(), "HubSpot returned 400: Bad %1 input");
    EXPECT_EQ(HubSpotError::api(200, "file upload returned no id").userText(),
        "HubSpot returned 200: file upload returned no id");
    EXPECT_EQ(HubSpotError::transport("Connection refused").userText(), "Could not reach HubSpot: Connection refused");
    EXPECT_EQ(HubSpotError::missingToken().userText(),
        "No HubSpot token. Set KESTROVE_HUBSPOT_TOKEN, or connect HubSpot in settings.");
    EXPECT_STREQ(HubSpotError::notFound("Deal 42").what(), "Deal 42 not found in HubSpot");
}

TEST(HubSpotClientEnvironment, TakesTheTokenUnchangedOrThrowsMissingToken)
{
    qunsetenv("KESTROVE_HUBSPOT_TOKEN");
    EXPECT_THROW(HubSpotClient::fromEnvironment(), HubSpotError);
    qputenv("KESTROVE_HUBSPOT_TOKEN", "");
    try {
        HubSpotClient::fromEnvironment();
        ADD_FAILURE() << "an empty token made a client";
    } catch (const HubSpotError& error) {
        EXPECT_EQ(error.kind(), HubSpotError::Kind::missingToken);
    }
    qputenv("KESTROVE_HUBSPOT_TOKEN", "pat-na1-abc ");
    const HubSpotClient client = HubSpotClient::fromEnvironment();
    EXPECT_EQ(client.token, "pat-na1-abc ");
    EXPECT_EQ(client.base, HubSpotClient::apiBase());
    EXPECT_EQ(client.base.toString(), "https://api.hubapi.com");
    qunsetenv("KESTROVE_HUBSPOT_TOKEN");
}

TEST_F(Transport, CheckSendsOneAuthorisedReadOfOneDeal)
{
    crm.script("GET", FakeHubSpot::deals, someDeals);
    EXPECT_TRUE(test::await(client().check()));

    const auto sent = crm.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].rawPath, "/crm/v3/objects/deals");
    EXPECT_EQ(sent[0].query, (QList<QPair<QString, QString>> { { "limit", "1" } }));
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer pat-test-token");
    EXPECT_TRUE(sent[0].body.isEmpty());
    EXPECT_TRUE(waits.empty());
}

TEST_F(Transport, ATokenWithALineBreakIsNeverSent)
{
    for (const QString token : { "pat-abc\r\nX-Injected: 1", "pat-abc\n" }) {
        const HubSpotError error = failureOf(client(token).check());
        EXPECT_EQ(error.kind(), HubSpotError::Kind::transport);
    }
    EXPECT_TRUE(crm.requests().empty());
    EXPECT_TRUE(waits.empty());
}

TEST_F(Transport, CheckPassesAnUnacceptedTokenOnAsTheCrmsAnswer)
{
    crm.requireToken("pat-right");
    EXPECT_TRUE(test::await(client("pat-right").check()));
    const HubSpotError error = failureOf(client("pat-wrong").check());
    EXPECT_EQ(error.kind(), HubSpotError::Kind::api);
    EXPECT_EQ(error.status(), 401);
    EXPECT_EQ(error.text(), "Authentication credentials not found.");
}

TEST_F(Transport, WaitsForBusyAnswersByTheRetryTable)
{
    struct Case {
        const char* name;
        std::vector<Answer> answers;
        std::vector<test::milliseconds> waits;
        int requests;
        int finalStatus; // 0: the check succeeds
    };
    const std::vector<Case> cases {
        { "Retry-After 2 on a 503", { FakeHubSpot::busy(503, "2"), someDeals }, { 2000ms }, 2, 0 },
        { "Retry-After as a date", { FakeHubSpot::busy(429, "Wed, 21 Oct 2015 07:28:00 GMT"), someDeals }, { 1000ms },
            2, 0 },
        { "Retry-After beyond the computed cap", { FakeHubSpot::busy(429, "120"), someDeals }, { 120000ms }, 2, 0 },
        { "Retry-After with a fraction", { FakeHubSpot::busy(429, "0.25"), someDeals }, { 250ms }, 2, 0 },
        { "negative Retry-After", { FakeHubSpot::busy(429, "-1"), someDeals }, { 1000ms }, 2, 0 },
        { "Retry-After of exactly 300 s", { FakeHubSpot::busy(503, "300"), someDeals }, { 300000ms }, 2, 0 },
        { "Retry-After over 300 s is final", { FakeHubSpot::busy(429, "301"), someDeals }, {}, 1, 429 },
        { "four busy answers, then success",
            { FakeHubSpot::busy(503), FakeHubSpot::busy(429), FakeHubSpot::busy(503), FakeHubSpot::busy(503),
                someDeals },
            { 1000ms, 2000ms, 4000ms, 8000ms }, 5, 0 },
        { "five busy answers", { FakeHubSpot::busy(429) }, { 1000ms, 2000ms, 4000ms, 8000ms }, 5, 429 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        crm.script("GET", FakeHubSpot::deals, c.answers);
        crm.clearRequests();
        waits.clear();
        if (c.finalStatus == 0) {
            EXPECT_TRUE(test::await(client().check()));
        } else {
            const HubSpotError error = failureOf(client().check());
            EXPECT_EQ(error.kind(), HubSpotError::Kind::api);
            EXPECT_EQ(error.status(), c.finalStatus);
        }
        EXPECT_EQ(waits, c.waits);
        EXPECT_EQ(crm.count("GET", FakeHubSpot::deals), c.requests);
    }
}

TEST_F(Transport, GivesUpAfterThreeTriesWithoutAnAnswer)
{
    HubSpotClient refused = client();
    refused.base = refusingBase();
    const HubSpotError error = failureOf(refused.check());
    EXPECT_EQ(error.kind(), HubSpotError::Kind::transport);
    EXPECT_EQ(error.text(), "Connection refused");
    EXPECT_EQ(waits, (std::vector<test::milliseconds> { 400ms, 800ms }));
}

TEST_F(Transport, BusyAnswersAndLostConnectionsShareOneAttemptCounter)
{
    crm.script("GET", FakeHubSpot::deals, { FakeHubSpot::busy(429), FakeHubSpot::busy(429), Answer::dropped() });
    const HubSpotError error = failureOf(client().check());
    EXPECT_EQ(error.kind(), HubSpotError::Kind::transport);
    EXPECT_EQ(waits, (std::vector<test::milliseconds> { 1000ms, 2000ms }));
}

TEST_F(Transport, ReadsAreTriedAgainAfterATimeOut)
{
    crm.script("GET", FakeHubSpot::deals, { someDeals.after(5s), someDeals });
    HubSpotClient impatient = client();
    impatient.timeout = 400ms;
    EXPECT_TRUE(test::await(impatient.check()));
    EXPECT_EQ(waits, (std::vector<test::milliseconds> { 400ms }));
}

TEST_F(Transport, ErrorAnswersCarryTheCrmsMessageOrElseTheWholeBody)
{
    struct Case {
        Answer answer;
        QString message;
    };
    const std::vector<Case> cases {
        { FakeHubSpot::error(400, "Property values were not valid"), "Property values were not valid" },
        { Answer::json(R"({"status":"error"})", 400), R"({"status":"error"})" },
        { Answer::json(R"({"message":5})", 400), R"({"message":5})" },
        { Answer::text(502, "<html><body>Bad gateway</body></html>", "text/html"),
            "<html><body>Bad gateway</body></html>" },
        { Answer::text(404, "Not Found"), "Not Found" },
        { Answer::text(407, "Proxy login needed").withHeader("Proxy-Authenticate", "Basic realm=\"x\""),
            "Proxy login needed" },
        { Answer::text(500, "caf\xc3\xa9"), QString::fromUtf8("caf\xc3\xa9") },
        { Answer::text(500, "\xff\xfe broken"), "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.body.toStdString());
        crm.script("GET", FakeHubSpot::deals, c.answer);
        const HubSpotError error = failureOf(client().check());
        EXPECT_EQ(error.kind(), HubSpotError::Kind::api);
        EXPECT_EQ(error.status(), c.answer.status);
        EXPECT_EQ(error.text(), c.message);
    }
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(crm.count("GET", FakeHubSpot::deals), static_cast<int>(cases.size()));
}

TEST_F(Transport, SuccessWithoutAJsonObjectIsAnEmptyAnswer)
{
    crm.script("GET", FakeHubSpot::deals, Answer::empty(204));
    EXPECT_TRUE(test::await(client().check()));
    for (const Answer& answer : { Answer::empty(204), Answer::text(200, "[{\"id\":\"1\"}]", "application/json"),
             Answer::text(201, "not json"), Answer::text(200, "\"id\"", "application/json") }) {
        crm.script("POST", FakeHubSpot::notes, answer);
        const HubSpotError error = failureOf(client().createNote("<p>Visit</p>", "1", {}));
        EXPECT_EQ(error.kind(), HubSpotError::Kind::api);
        EXPECT_EQ(error.status(), 200);
        EXPECT_EQ(error.text(), "note creation returned no id");
    }
}

TEST_F(Transport, ACreatingRequestIsNeverSentTwiceOnceItMayHaveArrived)
{
    crm.script("POST", FakeHubSpot::notes, Answer::dropped());
    HubSpotError error = failureOf(client().createNote("<p>Visit</p>", "1", {}));
    EXPECT_EQ(error.kind(), HubSpotError::Kind::transport);
    EXPECT_EQ(crm.count("POST", FakeHubSpot::notes), 1);

    crm.clearRequests();
    crm.script("POST", FakeHubSpot::notes, Answer::json(R"({"id":"9"})").after(5s));
    HubSpotClient impatient = client();
    impatient.timeout = 400ms;
    error = failureOf(impatient.createNote("<p>Visit</p>", "1", {}));
    EXPECT_EQ(error.kind(), HubSpotError::Kind::transport);
    EXPECT_EQ(error.text(), "The request timed out.");
    EXPECT_EQ(crm.count("POST", FakeHubSpot::notes), 1);
    EXPECT_TRUE(waits.empty());
}

TEST_F(Transport, ACreatingRequestIsTriedAgainWhenItNeverReachedTheServer)
{
    HubSpotClient refused = client();
    refused.base = refusingBase();
    const HubSpotError error = failureOf(refused.createNote("<p>Visit</p>", "1", {}));
    EXPECT_EQ(error.kind(), HubSpotError::Kind::transport);
    EXPECT_EQ(waits, (std::vector<test::milliseconds> { 400ms, 800ms }));
}

TEST_F(Transport, ACreatingRequestIsTriedAgainAfterABusyAnswer)
{
    crm.script("POST", FakeHubSpot::notes, { FakeHubSpot::busy(503, "1"), Answer::json(R"({"id":"77"})") });
    EXPECT_EQ(test::await(client().createNote("<p>Visit</p>", "1", {})), "77");
    EXPECT_EQ(waits, (std::vector<test::milliseconds> { 1000ms }));
    EXPECT_EQ(crm.count("POST", FakeHubSpot::notes), 2);
}

// Behind a 503 the CRM may have stored a create all the same: a note is looked for on its deal by
// its mark, a file in its folder by its name, before it is sent again. A 429 is sent again as it
// always was.
TEST_F(Transport, ACreateIsLookedForBeforeItIsSentAgainAfterA503)
{
    const QString mark = QStringLiteral("kestrove-visit AAA");
    const QString body = QStringLiteral("<p>Visit</p><!-- kestrove-visit AAA -->");
    const QString path = test::dataRoot() + QStringLiteral("/v-trimmed-1A2B3C4D.m4a");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("audio");
    }
    struct Create {
        const char* what;
        QString route; // where it is sent
        QString lookUp; // where it is looked for
        std::function<QCoro::Task<QString>(const HubSpotClient&, const QString& dealID)> send;
    };
    const Create creates[] {
        { "a note", FakeHubSpot::notes, FakeHubSpot::notesOfDeal,
            [&](const HubSpotClient& crmClient, const QString& dealID) {
                return crmClient.createNote(
                    body, dealID, {}, [crmClient, dealID, mark] { return crmClient.noteOnDeal(dealID, mark); });
            } },
        { "a file", FakeHubSpot::files, FakeHubSpot::fileSearch,
            [&](const HubSpotClient& crmClient, const QString&) {
                return crmClient.uploadFile(path, QStringLiteral("v-trimmed-1A2B3C4D.m4a"), QStringLiteral("/kestrove"));
            } },
    };
    struct Case {
        const char* name;
        int status; // the first answer
        bool stored; // the CRM stored the create before giving it
        bool lookUpFails;
        int sent;
        int lookedUp;
        int kept; // what the CRM holds afterwards
        bool fails;
    };
    const Case cases[] {
        { "stored, then 503", 503, true, false, 1, 1, 1, false },
        { "not stored, 503", 503, false, false, 2, 1, 1, false },
        { "not stored, 429", 429, false, false, 2, 0, 1, false },
        { "stored, then 503, and the look-up fails", 503, true, true, 1, 1, 1, true },
    };
    int n = 0;
    for (const Create& create : creates) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(create.what) + ": " + c.name);
            std::atomic<bool> first = true; // outlives the fake, whose thread reads it
            FakeHubSpot fresh;
            HubSpotClient creating = client();
            creating.base = fresh.base();
            const QString dealID = QString::number(++n);
            fresh.setGate([&](const fakes::RecordedRequest& request) -> std::optional<Answer> {
                if (c.lookUpFails && FakeHubSpot::matches(create.lookUp, request.rawPath))
                    return FakeHubSpot::error(500, "Not this time");
                if (!c.stored && request.method == "POST" && FakeHubSpot::matches(create.route, request.rawPath)
                    && first.exchange(false))
                    return FakeHubSpot::busy(c.status, "1");
                return std::nullopt;
            });
            fresh.afterStore([&](const FakeHubSpot::Stored&) -> std::optional<Answer> {
                if (c.stored && first.exchange(false))
                    return FakeHubSpot::busy(c.status, "1");
                return std::nullopt;
            });
            waits.clear();

            std::optional<QString> id;
            if (c.fails) {
                EXPECT_EQ(failureOf(create.send(creating, dealID)), HubSpotError::api(503, "Service unavailable"));
            } else {
                id = test::await(create.send(creating, dealID));
            }

            EXPECT_EQ(waits, (std::vector<test::milliseconds> { 1000ms }));
            EXPECT_EQ(fresh.count("POST", create.route), c.sent);
            EXPECT_EQ(fresh.count("GET", create.lookUp), c.lookedUp);
            const std::vector<FakeHubSpot::Stored> stored = fresh.stored();
            ASSERT_EQ(int(stored.size()), c.kept);
            if (create.route == FakeHubSpot::notes) {
                EXPECT_EQ(stored[0].deals, QStringList { dealID });
            } else {
                EXPECT_EQ(stored[0].folder + u'/' + stored[0].name, "/kestrove/v-trimmed-1A2B3C4D.m4a");
            }
            if (id) {
                EXPECT_EQ(*id, stored[0].id);
            }
        }
    }
}

TEST_F(Transport, ARedirectIsTheCrmsAnswerAndTakesTheTokenNowhere)
{
    // Another host behind the Location: it answers as the CRM would, and must hear nothing.
    FakeHubSpot elsewhere;
    elsewhere.putDeal("7", { { "dealname", "ABC123 - Jane Citizen" } });
    elsewhere.script("PATCH", FakeHubSpot::deal, Answer::json(R"({"id":"7"})"));
    const auto movedTo = [&](int status, const char* path) {
        return Answer::text(status, "moved").withHeader("Location", elsewhere.base().toString().toUtf8() + path);
    };

    crm.script("GET", FakeHubSpot::deal, movedTo(302, "/crm/v3/objects/deals/7"));
    HubSpotError error = failureOf(client().deal("7"));
    EXPECT_EQ(error, HubSpotError::api(302, "moved"));

    crm.script("PATCH", FakeHubSpot::deal, movedTo(307, "/crm/v3/objects/deals/7"));
    error = failureOf(client().updateDeal("7", QJsonObject { { "amount", "1" } }));
    EXPECT_EQ(error, HubSpotError::api(307, "moved"));

    EXPECT_TRUE(elsewhere.requests().empty());
    EXPECT_EQ(crm.requests().size(), 2u);
    EXPECT_TRUE(waits.empty());
}
