#include "controller_fixture.h"

#include "fake_backend.h"
#include "fake_hubspot.h"

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using namespace std::chrono_literals;
using fakes::Answer;
using fakes::FakeBackend;
using fakes::FakeHubSpot;

struct TokenSource {
    const char* name;
    bool seatKey;
    bool lends;
    std::optional<QString> pastedKey;
    std::optional<QString> token;
};

// The worker's token: the seat key's borrowed token, else the pasted key read afresh, else none.
TEST(CrmToken, TheWorkersTokenIsBorrowedElseThePastedKeyElseNone)
{
    const std::vector<TokenSource> cases {
        { "borrowed for the seat", true, true, "pat-1", "hs-token-1" },
        { "the borrow fails", true, false, "pat-1", "pat-1" },
        { "no seat key", false, true, "pat-1", "pat-1" },
        { "neither", false, true, std::nullopt, std::nullopt },
        { "the borrow fails and nothing is pasted", true, false, std::nullopt, std::nullopt },
    };
    for (const TokenSource& each : cases) {
        SCOPED_TRACE(each.name);
        test::ControllerFixture fixture;
        fixture.make();
        if (!each.lends)
            fixture.backend.script("POST", FakeBackend::hubspotToken, Answer::json(R"({"ok": false})", 500));
        // Stored after the controller was built: the keychain is read at every call.
        if (each.seatKey)
            Keychain::set("seat-key-1", Keychain::seatKey);
        if (each.pastedKey)
            Keychain::set(*each.pastedKey, Keychain::hubSpotToken);
        EXPECT_EQ(test::await(SessionViewModel::workerToken(fixture.crm.get())), each.token);
    }
}

TEST(CrmToken, WithNeitherASeatNorAPastedKeyNothingIsHeld)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    EXPECT_FALSE(test::await(session.refreshCRM()));
    EXPECT_EQ(session.readiness()->hubSpotToken(), "");
}

TEST(CrmToken, AStoredPastedKeyIsTheTokenAndNothingIsBorrowed)
{
    test::ControllerFixture fixture;
    fixture.keychain->put("hubspot-token", "pat-1");
    SessionViewModel& session = fixture.make();
    EXPECT_TRUE(test::await(session.refreshCRM()));
    EXPECT_EQ(session.readiness()->hubSpotToken(), "pat-1");
    EXPECT_EQ(fixture.backend.count("POST", FakeBackend::hubspotToken), 0);
}

TEST(CrmToken, TheFirstTokenLoadsTheTeamAndALaterOneDoesNot)
{
    test::ControllerFixture fixture;
    fixture.keychain->put("seat-key", "seat-key-1");
    SessionViewModel& session = fixture.make();
    EXPECT_TRUE(test::await(session.refreshCRM()));
    EXPECT_EQ(session.readiness()->hubSpotToken(), "hs-token-1");
    EXPECT_TRUE(
        test::ControllerFixture::waitUntil([&] { return fixture.hubspot.count("GET", FakeHubSpot::owners) == 1; }));

    fixture.crm->forget();
    EXPECT_TRUE(test::await(session.refreshCRM()));
    EXPECT_EQ(session.readiness()->hubSpotToken(), "hs-token-2");
    test::ControllerFixture::settle();
    EXPECT_EQ(fixture.hubspot.count("GET", FakeHubSpot::owners), 1);
}

TEST(CrmToken, ABorrowThatFailsKeepsTheTokenHeld)
{
    test::ControllerFixture fixture;
    fixture.keychain->put("seat-key", "seat-key-1");
    SessionViewModel& session = fixture.make();
    EXPECT_TRUE(test::await(session.refreshCRM()));
    fixture.crm->forget();
    fixture.backend.script("POST", FakeBackend::hubspotToken, Answer::json(R"({"ok": false})", 500));
    EXPECT_TRUE(test::await(session.refreshCRM()));
    EXPECT_EQ(session.readiness()->hubSpotToken(), "hs-token-1");
}

TEST(CrmToken, KeepingFreshWaitsAMinuteWithoutATokenAndTenWithOne)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    session.keepCRMFresh();
    // The first refresh is at once; none is held, so the next is a minute away.
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return fixture.sleeps.waiting() == 1; }));
    EXPECT_EQ(fixture.sleeps.asked(), std::vector<std::chrono::milliseconds>({ 60s }));
    // A second loop is not started beside the first.
    session.keepCRMFresh();
    EXPECT_EQ(fixture.sleeps.waiting(), 1);

    session.settings()->setPastedKey("pat-1");
    fixture.sleeps.wakeAll();
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return fixture.sleeps.waiting() == 1; }));
    EXPECT_EQ(fixture.sleeps.asked(), std::vector<std::chrono::milliseconds>({ 60s, 600s }));

    // The loop ends with the controller, in the middle of its wait.
    fixture.session.reset();
    EXPECT_EQ(fixture.sleeps.waiting(), 0);
}

} // namespace
} // namespace kestrove
