#include "fake_backend.h"
#include "fake_hubspot.h"
#include "hubspot/crm.h"
#include "hubspot/hubspot_client.h"
#include "support/backend_address.h"
#include "test_support.h"

#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kestrove;
using namespace std::chrono_literals;
using fakes::Answer;
using fakes::FakeBackend;

namespace {

const QDateTime start(QDate(2024, 5, 1), QTime(10, 0), QTimeZone::utc());

} // namespace

class TokenBroker : public ::testing::Test {
protected:
    FakeBackend backend;
    QDateTime now = start;
    CRM broker { backend.base(), [this] { return now; } };

    std::optional<QString> token(const QString& seatKey) { return test::await(broker.token(seatKey)); }
    int requests() const { return backend.count("POST", FakeBackend::hubspotToken); }
};

TEST_F(TokenBroker, BorrowsWithTheSeatKeyAlone)
{
    EXPECT_EQ(token("seat-key-1"), "hs-token-1");
    const auto sent = backend.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].rawPath, "/functions/v1/hubspot/token");
    EXPECT_EQ(sent[0].header("content-type"), "application/json");
    EXPECT_EQ(sent[0].body, R"({"seat_key":"seat-key-1"})");
    EXPECT_FALSE(sent[0].hasHeader("Authorization"));
    EXPECT_FALSE(sent[0].hasHeader("apikey"));
}

TEST_F(TokenBroker, ReusesATokenUntilFiveMinutesAreLeft)
{
    struct Case {
        std::optional<QString> expires;
        qint64 stillReused; // seconds after the borrow
        qint64 renewed;
    };
    const std::vector<Case> cases {
        { "2024-05-01T10:05:01Z", 0, 1 }, // 301 s away: reused; 300 s: renewed
        { std::nullopt, 1199, 1200 }, // no expiry: 1500 s of life assumed
        { "2024-05-01", 1199, 1200 }, // a date without a time is no expiry
        { "2024-05-01T10:30:00.500Z", 1500, 1501 }, // with a fraction
        { "2024-05-01T20:30:00+10:00", 1499, 1500 }, // another zone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expires.value_or("(none)").toStdString());
        broker.forget();
        backend.clearRequests();
        now = start;
        backend.script("POST", FakeBackend::hubspotToken,
            { FakeBackend::tokenAnswer("first", c.expires), FakeBackend::tokenAnswer("second") });
        EXPECT_EQ(token("seat"), "first");
        now = start.addSecs(c.stillReused);
        EXPECT_EQ(token("seat"), "first");
        EXPECT_EQ(requests(), 1);
        now = start.addSecs(c.renewed);
        EXPECT_EQ(token("seat"), "second");
        EXPECT_EQ(requests(), 2);
    }
}

TEST_F(TokenBroker, HandsTheHeldTokenToEveryCallerWhileItIsFresh)
{
    EXPECT_EQ(token("seat"), "hs-token-1");
    for (int caller = 0; caller < 3; ++caller)
        EXPECT_EQ(token("seat"), "hs-token-1");
    EXPECT_EQ(requests(), 1);
}

TEST_F(TokenBroker, GivesNoTokenForAnAnswerThatLendsNone)
{
    const std::vector<Answer> answers {
        Answer::json(R"({"ok":false,"token":"hs-x"})"),
        Answer::json(R"({"ok":"true","token":"hs-x"})"),
        Answer::json(R"({"ok":true})"),
        Answer::json(R"({"ok":true,"token":7})"),
        Answer::json(R"({"ok":true,"token":""})"),
        Answer::text(200, "hs-x"),
        Answer::text(200, R"(["hs-x"])", "application/json"),
        Answer::dropped(),
    };
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.body.toStdString());
        backend.script("POST", FakeBackend::hubspotToken, answer);
        EXPECT_EQ(token("seat"), std::nullopt);
    }
}

TEST_F(TokenBroker, AnErrorStatusWithATokenIsStillALoan)
{
    backend.script("POST", FakeBackend::hubspotToken, Answer::json(R"({"ok":true,"token":"hs-500"})", 500));
    EXPECT_EQ(token("seat"), "hs-500");
}

TEST_F(TokenBroker, ARedirectTakesTheSeatKeyNowhere)
{
    FakeBackend elsewhere;
    backend.script("POST", FakeBackend::hubspotToken,
        Answer::empty(307).withHeader(
            "Location", elsewhere.base().toString().toUtf8() + "/" + FakeBackend::hubspotToken.toUtf8()));
    EXPECT_EQ(token("seat-key-1"), std::nullopt);
    EXPECT_EQ(requests(), 1);
    EXPECT_TRUE(elsewhere.requests().empty()) << "the seat key went to another host";
}

TEST_F(TokenBroker, CallersAskingAtOnceShareOneRequest)
{
    backend.script("POST", FakeBackend::hubspotToken, FakeBackend::tokenAnswer("shared").after(200ms));
    auto first = broker.token("seat");
    auto second = broker.token("seat");
    EXPECT_EQ(test::await(std::move(first)), "shared");
    EXPECT_EQ(test::await(std::move(second)), "shared");
    EXPECT_EQ(requests(), 1);
}

TEST_F(TokenBroker, ATokenBelongsToTheSeatKeyItWasBorrowedWith)
{
    EXPECT_EQ(token("seat-a"), "hs-token-1");
    EXPECT_EQ(token(""), std::nullopt);
    EXPECT_EQ(token("seat-b"), "hs-token-2");
    EXPECT_EQ(requests(), 2);
    EXPECT_EQ(backend.requests()[1].body, R"({"seat_key":"seat-b"})");
}

TEST_F(TokenBroker, ACallerWithAnotherKeyDoesNotJoinABorrowInFlight)
{
    backend.script("POST", FakeBackend::hubspotToken,
        { FakeBackend::tokenAnswer("for-a").after(200ms), FakeBackend::tokenAnswer("for-b") });
    auto a = broker.token("seat-a");
    auto b = broker.token("seat-b");
    EXPECT_EQ(test::await(std::move(a)), "for-a");
    EXPECT_EQ(test::await(std::move(b)), "for-b");
    const auto sent = backend.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].body, R"({"seat_key":"seat-b"})");
    EXPECT_EQ(backend.mostInFlight(), 1);
}

TEST_F(TokenBroker, AnEmptySeatKeySendsNothing)
{
    EXPECT_EQ(token(""), std::nullopt);
    EXPECT_EQ(requests(), 0);
}

TEST_F(TokenBroker, WithoutABackendNothingIsBorrowed)
{
    CRM unconnected(QUrl(), [this] { return now; });
    EXPECT_EQ(test::await(unconnected.token("seat")), std::nullopt);
    EXPECT_EQ(requests(), 0);
}

TEST_F(TokenBroker, AFailedBorrowNeverHandsOutTheStaleToken)
{
    backend.script("POST", FakeBackend::hubspotToken,
        { FakeBackend::tokenAnswer("old"), Answer::json(R"({"ok":false})"), FakeBackend::tokenAnswer("new") });
    EXPECT_EQ(token("seat"), "old");
    now = start.addSecs(1400);
    EXPECT_EQ(token("seat"), std::nullopt);
    EXPECT_EQ(token("seat"), "new");
    EXPECT_EQ(requests(), 3);
}

TEST_F(TokenBroker, ForgetDropsTheTokenAndEndsABorrowInFlight)
{
    EXPECT_EQ(token("seat"), "hs-token-1");
    broker.forget();
    EXPECT_EQ(token("seat"), "hs-token-2");

    broker.forget();
    backend.script("POST", FakeBackend::hubspotToken, FakeBackend::tokenAnswer("late").after(5s));
    auto waiting = broker.token("seat");
    auto joined = broker.token("seat");
    QTimer::singleShot(50, &broker, [this] { broker.forget(); });
    EXPECT_EQ(test::await(std::move(waiting)), std::nullopt);
    EXPECT_EQ(test::await(std::move(joined)), std::nullopt);
}

TEST_F(TokenBroker, RenewBorrowsAfreshWhileATokenIsFresh)
{
    EXPECT_EQ(token("seat"), "hs-token-1");
    EXPECT_EQ(test::await(broker.renew("seat")), "hs-token-2");
    EXPECT_EQ(token("seat"), "hs-token-2");
    EXPECT_EQ(requests(), 2);
}

TEST(BackendHome, IsTheBuildsBackendAddress)
{
    // The test build sets no backend: the broker then borrows nothing.
    EXPECT_EQ(backendHome(), QUrl());
    EXPECT_EQ(test::await(CRM::shared().token("seat")), std::nullopt);
}

TEST_F(TokenBroker, ATokenTheCrmRefusesIsNotLentAgain)
{
    fakes::FakeHubSpot crm;
    crm.requireToken("second");
    backend.script(
        "POST", FakeBackend::hubspotToken, { FakeBackend::tokenAnswer("first"), FakeBackend::tokenAnswer("second") });
    const auto check = [&](const QString& token) {
        HubSpotClient client(token, crm.base());
        try {
            return test::await(client.check());
        } catch (const HubSpotError& error) {
            EXPECT_EQ(error.status(), 401);
            return false;
        }
    };
    ASSERT_EQ(token("seat"), "first");
    EXPECT_FALSE(check("first")); // the CRM no longer takes it, though it has long to run
    EXPECT_EQ(token("seat"), "second");
    EXPECT_TRUE(check("second"));

    // Another token refused (a pasted key, say) leaves the held one alone.
    EXPECT_FALSE(check("pasted"));
    EXPECT_EQ(token("seat"), "second");
    EXPECT_EQ(requests(), 2);
}
