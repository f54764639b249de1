#include "accounts/backend.h"
#include "fake_backend.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace kestrove;
using fakes::Answer;
using fakes::FakeBackend;

class BackendTest : public ::testing::Test {
protected:
    FakeBackend backend;
    Backend client { backend.base(), FakeBackend::clientKey };

    Network::Answer post(const QString& path, const QJsonObject& body = {}, const QUrlQuery& query = {},
        const std::optional<QString>& bearer = std::nullopt)
    {
        return test::await(client.post(path, body, query, bearer));
    }
};

TEST_F(BackendTest, PostsJsonWithTheClientKey)
{
    backend.script("POST", "auth/v1/token", Answer::json(R"({"access_token":"at"})"));
    QUrlQuery query;
    query.addQueryItem("grant_type", "pkce");
    const Network::Answer answer = post("auth/v1/token", QJsonObject { { "auth_code", "c&d" } }, query);
    EXPECT_EQ(Backend::object(answer), test::props(R"({"access_token":"at"})"));

    ASSERT_EQ(backend.requests().size(), 1u);
    const fakes::RecordedRequest sent = backend.requests()[0];
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.rawPath, "/auth/v1/token");
    EXPECT_EQ(sent.query, (QList<QPair<QString, QString>> { { "grant_type", "pkce" } }));
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.header("apikey"), FakeBackend::clientKey.toUtf8());
    EXPECT_FALSE(sent.hasHeader("Authorization"));
    EXPECT_EQ(sent.body, R"({"auth_code":"c&d"})");
}

TEST_F(BackendTest, SendsABearerOnlyWhenGiven)
{
    backend.script("POST", FakeBackend::myKey, Answer::json(R"({"found":false})"));
    post(FakeBackend::myKey, {}, {}, QString("access-1"));
    ASSERT_EQ(backend.requests().size(), 1u);
    EXPECT_EQ(backend.requests()[0].header("Authorization"), "Bearer access-1");
    EXPECT_EQ(backend.requests()[0].body, "{}");

    // A token that could add a header line of its own is never sent.
    EXPECT_FALSE(post(FakeBackend::myKey, {}, {}, QString("a\r\nX-Evil: 1")).arrived());
    EXPECT_EQ(backend.requests().size(), 1u);
}

TEST_F(BackendTest, SendsNothingWithoutAnAddressOrAKey)
{
    for (const Backend& none : { Backend(QUrl(), FakeBackend::clientKey), Backend(backend.base(), QString()) }) {
        EXPECT_FALSE(none.available());
        const Network::Answer answer = test::await(none.post(FakeBackend::mySeat, {}));
        EXPECT_FALSE(answer.arrived());
        EXPECT_EQ(test::await(none.call("team", "seat")), std::nullopt);
    }
    EXPECT_EQ(backend.requests().size(), 0u);
}

TEST_F(BackendTest, NeverFollowsARedirect)
{
    const QByteArray elsewhere = backend.base().toString().toUtf8() + "/elsewhere";
    backend.script("POST", FakeBackend::procedure("team"),
        Answer::json(R"({"allowed":true})", 307).withHeader("Location", elsewhere));
    backend.script("POST", FakeBackend::procedure("greeted"),
        Answer::text(302, R"([])", "application/json").withHeader("Location", elsewhere));
    backend.script("POST", "elsewhere", Answer::json(R"({"allowed":true})"));

    EXPECT_EQ(test::await(client.call("team", "seat-1")), std::nullopt);
    EXPECT_EQ(test::await(client.list("greeted", "seat-1")), std::nullopt);
    EXPECT_EQ(backend.count("POST", "elsewhere"), 0);
}

TEST_F(BackendTest, ACallWantsStatus200AndAnObject)
{
    struct Case {
        const char* name;
        Answer answer;
        bool good;
    };
    const std::vector<Case> cases {
        { "200 object", Answer::json(R"({"ok":true})"), true },
        { "200 array", Answer::text(200, R"([{"ok":true}])", "application/json"), false },
        { "200 not JSON", Answer::text(200, "ok"), false },
        { "201 object", Answer::json(R"({"ok":true})", 201), false },
        { "400 object", Answer::json(R"({"ok":true})", 400), false },
        { "500 object", Answer::json(R"({"ok":true})", 500), false },
        { "dropped", Answer::dropped(), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.script("POST", FakeBackend::procedure("seat_stop"), c.answer);
        const auto reply = test::await(client.call("seat_stop", "seat-1", QJsonObject { { "who", "p1" } }));
        EXPECT_EQ(reply.has_value(), c.good);
    }
    const auto sent = backend.requests("POST", FakeBackend::procedure("seat_stop"));
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].json(), test::props(R"({"who":"p1","seat_key":"seat-1"})"));
}

TEST_F(BackendTest, AListReadsAnyStatusAndFailsOnlyWithoutAnAnswer)
{
    struct Case {
        const char* name;
        Answer answer;
        std::optional<qsizetype> rows;
    };
    const std::vector<Case> cases {
        { "array of objects", Answer::text(200, R"([{"deal":"1"},{"deal":"2"}])", "application/json"), 2 },
        { "array at 500", Answer::text(500, R"([{"deal":"1"}])", "application/json"), 1 },
        { "error object", Answer::json(R"({"message":"no"})", 400), 0 },
        { "an item that is no object", Answer::text(200, R"([{"deal":"1"},3])", "application/json"), 0 },
        { "not JSON", Answer::text(200, "["), 0 },
        { "dropped", Answer::dropped(), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.script("POST", FakeBackend::procedure("greeted"), c.answer);
        const auto rows = test::await(client.list("greeted", "seat-1"));
        ASSERT_EQ(rows.has_value(), c.rows.has_value());
        if (rows) {
            EXPECT_EQ(rows->size(), *c.rows);
        }
    }
}
