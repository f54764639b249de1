/*
 * Checks how a seat's holder becomes the rep of the session. A holder with an owner id is taken by
 * that id; one without is looked up by e-mail in the scripted owners list, and only while no rep
 * has been chosen. Each test seeds the keychain and the CRM first, builds the session, signs the
 * holder in and waits for adopted() before reading settings(). The last tests cover what follows
 * from a change of rep, and a holder who was there before the session.
 */
#include "controller_fixture.h"

#include "controller_test_crm.h"
#include "fake_hubspot.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using fakes::Answer;
using fakes::FakeHubSpot;

// One row of the owners answer; first and last name are joined by the session into a rep name such
// as "Ann Lee".
struct Owner {
    QString id;
    QString first;
    QString last;
    QString email;
};

// Keeps the order of `owners`, so a test can hand the list over unsorted.
Answer ownersAnswer(const std::vector<Owner>& owners)
{
    QJsonArray results;
    for (const Owner& owner : owners)
        results.append(QJsonObject {
            { "id", owner.id }, { "firstName", owner.first }, { "lastName", owner.last }, { "email", owner.email } });
    return Answer::json(QJsonObject { { "results", results } });
}

// Only what decides the rep varies; workspace and tier are the same for every holder.
SeatSession::Holder holder(std::optional<QString> name, std::optional<QString> email, std::optional<QString> owner)
{
    return { std::move(name), std::move(email), QStringLiteral("ws"), std::move(owner), SeatSession::Tier::recorder };
}

// The holder's adoption ends with a readiness check.
bool adopted(SessionViewModel& session)
{
    // Both readiness rows must be there and no check running; the rows alone could belong to a
    // check still under way. False means that this wasn't reached in time.
    return test::ControllerFixture::waitUntil(
        [&] { return session.readiness()->checks().size() == 2 && !session.readiness()->isCheckingReadiness(); });
}

TEST(WhoIsSelling, AHolderWithAnOwnerIdIsTheRepWithTheirName)
{
    test::ControllerFixture fixture;
    // An older name in storage, to show that the holder's own name replaces it both in the
    // settings and in the keychain.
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
    // The id changes from "10" to "11", but a missing name is no reason to empty the one that is
    // stored.
    EXPECT_EQ(session.settings()->repName(), "Old Name");
}

struct EmailMatch {
    const char* name;
    QString email;
    std::vector<Owner> owners;
    // Empty here and in repName where no owner matches, since the session then stays without a
    // rep.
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
        // Scripted before the session is built, so that no read of the team can meet another list.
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
    // Owner "42" isn't in the scripted list, and the holder's address does match "11"; the stored
    // choice must win all the same.
    fixture.keychain->put("owner-id", "42");
    fixture.keychain->put("rep-name", "Cy Dow");
    SessionViewModel& session = fixture.make();
    fixture.signIn(holder("Ann Lee", "ann@dealer.com.au", std::nullopt));
    ASSERT_TRUE(adopted(session));
    EXPECT_EQ(session.settings()->ownerID(), "42");
    EXPECT_EQ(session.settings()->repName(), "Cy Dow");
}

// The seat's rep is another rep: the last rep's value-added losses go at once and the new rep's
// are read, as when a rep chooses themselves.
TEST(WhoIsSelling, TheSeatsRepHasTheirOwnValueAddedLossesRead)
{
    // The two ways to a new rep, by id and by e-mail, have to end in the same clearing and the
    // same read.
    const struct {
        const char* name;
        const char* before; // the rep chosen before the seat's
        SeatSession::Holder holder;
    } cases[] = {
        { "by owner id", "10", holder("Ann Lee", std::nullopt, "11") },
        { "by e-mail", nullptr, holder(std::nullopt, "ann@dealer.com.au", std::nullopt) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ControllerFixture fixture;
        fixture.hubspot.script("GET", FakeHubSpot::owners, ownersAnswer({ { "11", "Ann", "Lee", "ann@dealer.com.au" } }));
        // A CRM key of the rep's own, so that the CRM can be asked as soon as the seat's rep is taken.
        fixture.keychain->put("hubspot-token", "pat-1");
        // The e-mail row leaves the owner id out, because a rep already chosen would keep the
        // match from being made.
        if (c.before)
            fixture.keychain->put("owner-id", c.before);
        SessionViewModel& session = fixture.make();
        test::ControllerFixture::settle();
        // Set after the start has settled, so that a read from construction can't empty the list
        // before the sign-in does.
        session.pay()->setVasLosses({ VASWatch::Loss { .id = "d1|Tint", .dealID = "d1", .product = "Tint" } });
        fixture.signIn(c.holder);
        ASSERT_TRUE(adopted(session));
        EXPECT_EQ(session.settings()->ownerID(), "11");
        EXPECT_TRUE(session.pay()->vasLosses().empty());
        // The watch lists the rep's cancelled deals, latest first (the scoreboard only counts them).
        const auto cancelledRead = [&] {
            // Goes through all deal searches so far, as the order in which the reads arrive isn't
            // fixed. A match needs three things together: the cancellation filter, a sort order,
            // which sets it apart from the scoreboard's count, and owner "11" as the rep.
            for (const fakes::RecordedRequest& request : fixture.hubspot.requests("POST", FakeHubSpot::dealSearch)) {
                const QJsonObject body = request.json();
                if (test::filterShape(body).contains("cancelled___return_date GTE") && !body["sorts"].toArray().isEmpty()
                    && test::filterValue(body, "ticket_owner", "EQ") == QJsonValue("11"))
                    return true;
            }
            return false;
        };
        EXPECT_TRUE(test::ControllerFixture::waitUntil(cancelledRead));
    }
}

TEST(WhoIsSelling, AHolderAlreadySignedInIsTakenOnceRightAfterConstruction)
{
    test::ControllerFixture fixture;
    fixture.signIn(holder("Ann Lee", std::nullopt, "11"));
    SessionViewModel& session = fixture.make();
    // Still empty straight after make(): the holder is taken up later, once the event loop runs,
    // and not inside the constructor.
    EXPECT_EQ(session.settings()->ownerID(), "");
    ASSERT_TRUE(adopted(session));
    EXPECT_EQ(session.settings()->ownerID(), "11");
    // The same holder published again is not taken again.
    test::await(fixture.seat->refresh());
    test::ControllerFixture::settle();
    EXPECT_FALSE(session.readiness()->isCheckingReadiness());
    // One request is left over from the first adoption; taking the holder again would check
    // readiness again and make it two.
    EXPECT_EQ(fixture.hubspot.count("GET", FakeHubSpot::deals), 1);
}

} // namespace
} // namespace kestrove
