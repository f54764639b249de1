/*
 * Runs the settings against a fake keychain and a fake CRM and checks what each write leaves
 * behind, both in storage and in the running session. Items are put in the keychain before make(),
 * since the session takes its starting values from there. After that a test writes through
 * settings() or choose(), reads the session's state directly, and awaits Keychain::flushed()
 * before it looks at an item. Requests to the owners endpoint stand for reads of the team, so
 * their count tells whether a key caused one.
 */
#include "controller_fixture.h"

#include "fake_hubspot.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <functional>

namespace kestrove {
namespace {

using fakes::FakeHubSpot;

// The accent is kept in QSettings and not in the keychain. A new QSettings object is made for each
// call, and a missing value comes back as an empty string.
QString accentSetting()
{
    return QSettings(QStringLiteral("Kestrove"), QStringLiteral("Kestrove")).value(QStringLiteral("accent")).toString();
}

struct WriteRule {
    const char* name;
    std::function<void(SettingsState&)> write;
    // Reads the stored value back after the write; std::nullopt means that no item is left, which
    // is not the same as an empty one.
    std::function<std::optional<QString>(test::ControllerFixture&)> stored;
    std::optional<QString> expected;
};

// Each setting is stored on every write, whoever writes it and whatever it held.
TEST(ControllerSettings, EveryWriteIsStoredAlsoOfAnUnchangedValue)
{
    // The inner lambda copies the pointer `name`, which stays valid because each caller passes a
    // string literal.
    const auto item = [](const char* name) {
        return [name](test::ControllerFixture& fixture) { return fixture.keychain->item(name); };
    };
    // The unchanged rows write back what the session already holds, such as "Bo Park" from the
    // keychain, and still expect a write. An emptied rep name removes its item, so that row
    // expects std::nullopt and not "".
    const std::vector<WriteRule> rules {
        { "rep name", [](SettingsState& s) { s.setRepName("Ann Lee"); }, item("rep-name"), "Ann Lee" },
        { "rep name unchanged", [](SettingsState& s) { s.setRepName(s.repName()); }, item("rep-name"), "Bo Park" },
        { "rep name emptied", [](SettingsState& s) { s.setRepName(""); }, item("rep-name"), std::nullopt },
        { "owner id", [](SettingsState& s) { s.setOwnerID("88"); }, item("owner-id"), "88" },
        { "owner id unchanged", [](SettingsState& s) { s.setOwnerID(s.ownerID()); }, item("owner-id"), "77" },
        { "solid background off", [](SettingsState& s) { s.setSolidBackground(false); }, item("solid-background"),
            "0" },
        { "solid background unchanged", [](SettingsState& s) { s.setSolidBackground(true); }, item("solid-background"),
            "1" },
        { "appearance", [](SettingsState& s) { s.setAppearance(Style::Appearance::dark); }, item("appearance"),
            "dark" },
        { "appearance unchanged", [](SettingsState& s) { s.setAppearance(Style::Appearance::system); },
            item("appearance"), "system" },
        { "accent", [](SettingsState& s) { s.setAccent(Style::Accent::graphite); },
            [](test::ControllerFixture&) { return std::optional<QString>(accentSetting()); }, "graphite" },
        { "accent unchanged", [](SettingsState& s) { s.setAccent(Style::Accent::kestrove); },
            [](test::ControllerFixture&) { return std::optional<QString>(accentSetting()); }, "kestrove" },
        { "pasted key unchanged", [](SettingsState& s) { s.setPastedKey(s.pastedKey()); }, item("hubspot-token"),
            "pat-1" },
    };
    for (const WriteRule& rule : rules) {
        SCOPED_TRACE(rule.name);
        // Each rule has a fixture of its own, so the write of one row can't satisfy the next.
        test::ControllerFixture fixture;
        fixture.keychain->put("rep-name", "Bo Park");
        fixture.keychain->put("owner-id", "77");
        fixture.keychain->put("hubspot-token", "pat-1");
        SessionViewModel& session = fixture.make();
        // Counted once the session is built, so that the seeding above and anything written during
        // construction stay out of the difference.
        const int before = fixture.keychain->writes();
        rule.write(*session.settings());
        test::await(Keychain::flushed());
        EXPECT_EQ(rule.stored(fixture), rule.expected);
        // The accent rows write to QSettings, so the keychain's count says nothing about them. For
        // the others exactly one write is expected, also where an item is removed.
        if (!QString(rule.name).startsWith("accent")) {
            EXPECT_EQ(fixture.keychain->writes(), before + 1);
        }
    }
}

TEST(ControllerSettings, PastingTheSameKeyAgainOnlyRewritesTheItem)
{
    test::ControllerFixture fixture;
    fixture.keychain->put("hubspot-token", "pat-1");
    SessionViewModel& session = fixture.make();
    // Lets the reads begun at construction finish first; a late one would otherwise raise the
    // owners count and look like the work of the paste.
    test::ControllerFixture::settle();
    const int owners = fixture.hubspot.count("GET", FakeHubSpot::owners);

    session.settings()->setPastedKey("pat-1");
    test::ControllerFixture::settle();
    EXPECT_EQ(session.readiness()->hubSpotToken(), "pat-1");
    // The token is the same as before, so the team isn't read a second time.
    EXPECT_EQ(fixture.hubspot.count("GET", FakeHubSpot::owners), owners);
}

// Written one keystroke at a time or at once, the key last written is the token while no token
// is borrowed: a newer key replaces it, "Check again" keeps it, and emptying the key takes it away.
TEST(ControllerSettings, ThePastedKeyLastWrittenIsTheTokenAndEmptyingItDropsIt)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    const QString first = QStringLiteral("pat-na1-first");
    // Writes "p", "pa", "pat" and so on up to all 13 characters, without waiting in between, as
    // typing would. The token must have followed the last of them by the time the loop ends.
    for (qsizetype typed = 1; typed <= first.size(); ++typed)
        session.settings()->setPastedKey(first.left(typed));
    EXPECT_EQ(session.readiness()->hubSpotToken(), first);

    session.settings()->setPastedKey(QStringLiteral("pat-na1-second"));
    EXPECT_EQ(session.readiness()->hubSpotToken(), "pat-na1-second");
    test::ControllerFixture::settle();
    // A readiness check settles the token anew, so the newer key has to survive it and the first
    // must not return.
    test::await(session.checkReadiness());
    EXPECT_EQ(session.readiness()->hubSpotToken(), "pat-na1-second");
    // The team is read with the key, never with a part of it.
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return fixture.hubspot.count("GET", FakeHubSpot::owners) > 0; }));
    // Looks at every team read so far, not just the last, so that a single request sent with a
    // prefix or with the first key fails the test.
    for (const auto& request : fixture.hubspot.requests("GET", FakeHubSpot::owners))
        EXPECT_EQ(request.header("Authorization"), "Bearer pat-na1-second");

    session.settings()->setPastedKey(QString());
    test::await(Keychain::flushed());
    // An emptied key takes its item out of the keychain instead of storing an empty string.
    EXPECT_EQ(fixture.keychain->item("hubspot-token"), std::nullopt);
    EXPECT_EQ(session.readiness()->hubSpotToken(), "");
    // Checked once more because a readiness check could bring the dropped key back from storage.
    test::await(session.checkReadiness());
    EXPECT_EQ(session.readiness()->hubSpotToken(), "");
}

TEST(ControllerSettings, APastedKeyLoadsTheTeamAndNeverReplacesABorrowedToken)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    session.settings()->setPastedKey("pat-1");
    EXPECT_EQ(session.readiness()->hubSpotToken(), "pat-1");
    EXPECT_TRUE(
        test::ControllerFixture::waitUntil([&] { return fixture.hubspot.count("GET", FakeHubSpot::owners) == 1; }));

    // A borrowed token is held: a newly pasted key is stored and the team read again, with that token.
    fixture.signIn({ "Ann Lee", std::nullopt, "ws", std::nullopt, SeatSession::Tier::recorder });
    // The sign-in is complete only when the borrowed token is held, both readiness rows are there
    // and no check is running. Waiting for the token alone could leave reads under way that
    // disturb the count taken next.
    EXPECT_TRUE(test::ControllerFixture::waitUntil([&] {
        return session.readiness()->hubSpotToken() == "hs-token-1" && session.readiness()->checks().size() == 2
            && !session.readiness()->isCheckingReadiness();
    }));
    test::ControllerFixture::settle();
    const int owners = fixture.hubspot.count("GET", FakeHubSpot::owners);
    session.settings()->setPastedKey("pat-2");
    EXPECT_EQ(session.readiness()->hubSpotToken(), "hs-token-1");
    EXPECT_TRUE(test::ControllerFixture::waitUntil(
        [&] { return fixture.hubspot.count("GET", FakeHubSpot::owners) == owners + 1; }));
    // The wait above ends at the first new request. Settling gives a surplus second one time to
    // arrive before the exact count is checked again.
    test::ControllerFixture::settle();
    EXPECT_EQ(fixture.hubspot.count("GET", FakeHubSpot::owners), owners + 1);
    EXPECT_EQ(fixture.hubspot.requests("GET", FakeHubSpot::owners).back().header("Authorization"), "Bearer hs-token-1");
}

TEST(ControllerSettings, ThePortalIsTheUserDefaultElseTheBuildsOwn)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    QSettings defaults(QStringLiteral("Kestrove"), QStringLiteral("Kestrove"));
    EXPECT_EQ(session.portalID(), "7000001");
    // An empty stored value counts as none, so the portal stays the build's own.
    defaults.setValue(QStringLiteral("hubspot-portal"), QString());
    defaults.sync();
    EXPECT_EQ(session.portalID(), "7000001");
    defaults.setValue(QStringLiteral("hubspot-portal"), QStringLiteral("4411"));
    defaults.sync();
    // The same session gives the new portal, so a change to the default needs no new session.
    EXPECT_EQ(session.portalID(), "4411");
}

TEST(ControllerSettings, ChoosingARepEmptiesTheirListsAndTheLastRepsPayAtOnce)
{
    test::ControllerFixture fixture;
    SessionViewModel& session = fixture.make();
    session.pay()->setMonthMargin(4200);
    // One row with a total of 140: the total is held apart from the rows and has to be cleared
    // along with them.
    session.floor()->setFollowUps({ FollowUp { "c1", "Cy Dow", {}, {}, {}, {}, {} } }, 140);
    session.floor()->followUpsRead = fixture.now;
    session.floor()->setMySite(QStringLiteral("QLD"));
    session.pay()->payRead = fixture.now;
    CommissionStatement statement;
    statement.cars = 3;
    session.pay()->setPay(statement);

    // The checks that follow run with no wait in between, so choose() has to clear the old figures
    // before it returns. Only the keychain items at the end need a flush.
    session.choose(SalesPerson("91", "Di Ray", QStringLiteral("di@dealer.com.au")));
    EXPECT_EQ(session.settings()->ownerID(), "91");
    EXPECT_EQ(session.settings()->repName(), "Di Ray");
    EXPECT_EQ(session.pay()->monthMargin(), 0);
    EXPECT_TRUE(session.floor()->followUps().empty());
    EXPECT_EQ(session.floor()->followUpTotal(), 0); // never "0+" over no rows
    EXPECT_EQ(session.floor()->followUpsRead, std::nullopt);
    EXPECT_EQ(session.floor()->mySite(), std::nullopt);
    EXPECT_EQ(session.pay()->payRead, std::nullopt);
    // The last rep's month is never shown as the new rep's, not even until the next read.
    EXPECT_EQ(session.pay()->pay().cars, 0);
    test::await(Keychain::flushed());
    EXPECT_EQ(fixture.keychain->item("owner-id"), QString("91"));
    EXPECT_EQ(fixture.keychain->item("rep-name"), QString("Di Ray"));
}

} // namespace
} // namespace kestrove
