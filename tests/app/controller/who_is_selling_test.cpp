#include "controller_fixture.h"

#include "fake_hubspot.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using fakes::Answer;
using fakes::FakeHubSpot;

struct Owner {
    QString id;
    QString first;
    QString last;
    QString email;
};

Answer ownersAnswer(const std::vector<Owner>& owners)
{
    QJsonArray results;
    for (const Owner& owner : owners)
        results.append(QJsonObject {
            { "id", owner.id }, { "firstName", owner.first }, { "lastName", owner.last }, { "email", owner.email } });
    return Answer::json(QJsonObject { { "results", results } });
}

SeatSession::Holder holder(std::optional<QString> name, std::optional<QString> email, std::optional<QString> owner)
{
    return { std::move(name), std::move(email), QStringLiteral("ws"), std::move(owner), SeatSession::Tier::recorder };
}

// The holder's adoption ends with a readiness check.
bool adopted(SessionViewModel& session)
{
    return test::ControllerFixture::waitUntil(
        [&] { return session.readiness()->checks().size() == 2 && !session.readiness()->isCheckingReadiness(); });
}

TEST(WhoIsSelling, AHolderWithAnOwnerIdIsTheRepWithTheirName)
{
    test::ControllerFixture fixture;
    fixture.keychain->put("rep-name", "Old Name");
    SessionViewModel& session = fixture.make();
    fixture.signIn(holder("Ann Lee", "ann@dealer.com.au", "11"));
    ASSERT_TRUE(adopted(session));
    EXPECT_EQ(session.settings()->ownerID(), "11");
    EXPECT_EQ(session.settings()->repName(), "Ann Lee");
    test::await(Keychain::flushed());
    EXPECT_EQ(fixture.keychain->item("owner-id"), QString("11"));
    EXPECT_EQ(fixture.keychain->item("rep-name"), QString("Ann Lee"));
}

TEST(WhoIsSelling, AHolderWithANewOwnerIdAndNoNameKeepsTheRepsName)
{
    test::ControllerFixture fixture;
    fixture.keychain->put("rep-name", "Old Name");
    fixture.keychain->put("owner-id", "10");
    SessionViewModel& session = fixture.make();
    fixture.signIn(holder(std::nullopt, std::nullopt, "11"));
    ASSERT_TRUE(adopted(session));
    EXPECT_EQ(session.settings()->ownerID(), "11");
    EXPECT_EQ(session.settings()->repName(), "Old Name");
}

struct EmailMatch {
    const char* name;
    QString email;
    std::vector<Owner> owners;
    QString ownerID;
    QString repName;
};

TEST(WhoIsSelling, AHolderWithoutAnOwnerIsMatchedByEmail)
{
    const Owner ann { "11", "Ann", "Lee", "ann@dealer.com.au" };
    const std::vector<EmailMatch> cases {
        { "one, differing in case and spaces", " \tAnn@Dealer.COM.au ",
            { { "9", "Bo", "Park", "bo@dealer.com.au" }, ann }, "11", "Ann Lee" },
        { "none", "zed@dealer.com.au", { ann }, "", "" },
        { "a line break is not trimmed", "ann@dealer.com.au\n", { ann }, "", "" },
        // Sales people come sorted by name, so "Ann Lee" is first.
        { "two, the first in the list", "ann@dealer.com.au", { { "12", "Ann", "Other", " ANN@dealer.com.au" }, ann },
            "11", "Ann Lee" },
    };
    for (const EmailMatch& each : cases) {
        SCOPED_TRACE(each.name);
        test::ControllerFixture fixture;
        fixture.hubspot.script("GET", FakeHubSpot::owners, ownersAnswer(each.owners));
        SessionViewModel& session = fixture.make();
        fixture.signIn(holder(std::nullopt, each.email, std::nullopt));
        ASSERT_TRUE(adopted(session));
        EXPECT_EQ(session.settings()->ownerID(), each.ownerID);
        EXPECT_EQ(session.settings()->repName(), each.repName);
    }
}

TEST(WhoIsSelling, AChosenRepIsNeverReplacedByAnEmailMatch)
{
    test::ControllerFixture fixture;
    fixture.hubspot.script("GET", FakeHubSpot::owners, ownersAnswer({ { "11", "Ann", "Lee", "ann@dealer.com.au" } }));
    fixture.keychain->put("owner-id", "42");
    fixture.keychain->put("rep-name", "Cy Dow");
    SessionViewModel& session = fixture.make();
    fixture.signIn(holder("Ann Lee", "ann@dealer.com.au", std::nullopt));
    ASSERT_TRUE(adopted(session));
    EXPECT_EQ(session.settings()->ownerID(), "42");
    EXPECT_EQ(session.settings()->repName(), "Cy Dow");
}

TEST(WhoIsSelling, AHolderAlreadySignedInIsTakenOnceRightAfterConstruction)
{
    test::ControllerFixture fixture;
    fixture.signIn(holder("Ann Lee", std::nullopt, "11"));
    SessionViewModel& session = fixture.make();
    EXPECT_EQ(session.settings()->ownerID(), "");
    ASSERT_TRUE(adopted(session));
    EXPECT_EQ(session.settings()->ownerID(), "11");
    // The same holder published again is not taken again.
    test::await(fixture.seat->refresh());
    test::ControllerFixture::settle();
    EXPECT_FALSE(session.readiness()->isCheckingReadiness());
    EXPECT_EQ(fixture.hubspot.count("GET", FakeHubSpot::deals), 1);
}

} // namespace
} // namespace kestrove
