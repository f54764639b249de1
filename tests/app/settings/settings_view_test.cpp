/*
 * Checks the settings page on two levels. The SettingsRules tests call static functions of
 * SettingsView with plain values and compare the exact words or panes they give back. The
 * SettingsModelTest tests put a SettingsModel on a session whose backend is scripted, then change
 * rights, look, engine stage or sign-in and read what the model shows. Backend and keychain work
 * finishes later than the call that starts it, so these tests await or wait before they look.
 */
#include "settings_view.h"

#include "controller_fixture.h"

#include "accounts/keychain.h"
#include "links.h"

#include <QJsonArray>
#include <QSettings>
#include <QSignalSpy>
#include <QTimeZone>

#include <algorithm>

#include <gtest/gtest.h>

namespace kestrove {
namespace {

using fakes::Answer;
using fakes::FakeBackend;
using Pane = SettingsView::Pane;
using Stage = LocalRuntime::Stage;

const QString teamProcedure = FakeBackend::procedure("team");

// HubSpot follows the owner's right and Team the manage right, each on its own. The lists are
// compared in order, so HubSpot must stand before Team when both show.
TEST(SettingsRules, TheVisiblePanesFollowTheRights)
{
    struct Case {
        bool owner;
        bool manages;
        QList<Pane> panes;
    };
    const std::vector<Case> cases {
        { false, false, { Pane::general, Pane::account, Pane::status } },
        { false, true, { Pane::general, Pane::account, Pane::status, Pane::team } },
        { true, false, { Pane::general, Pane::account, Pane::status, Pane::hubSpot } },
        { true, true, { Pane::general, Pane::account, Pane::status, Pane::hubSpot, Pane::team } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(SettingsView::panes(c.owner, c.manages), c.panes) << c.owner << c.manages;

    // With neither right, a chosen pane that is not in the list falls back to General, while
    // Status is in it and stays.
    const QList<Pane> plain = SettingsView::panes(false, false);
    EXPECT_EQ(SettingsView::keptVisible(Pane::team, plain), Pane::general);
    EXPECT_EQ(SettingsView::keptVisible(Pane::hubSpot, plain), Pane::general);
    EXPECT_EQ(SettingsView::keptVisible(Pane::status, plain), Pane::status);
    EXPECT_EQ(SettingsView::paneFromRaw("HubSpot"), Pane::hubSpot);
    EXPECT_EQ(SettingsView::paneFromRaw("hubspot"), std::nullopt);
}

// The default look needs all three at once: the system appearance, a solid background and the
// kestrove accent. Each refusal below changes just one of them.
TEST(SettingsRules, TheLookAndTheAccentNote)
{
    using A = Style::Appearance;
    using C = Style::Accent;
    EXPECT_TRUE(SettingsView::isDefaultLook(A::system, true, C::kestrove));
    EXPECT_FALSE(SettingsView::isDefaultLook(A::light, true, C::kestrove));
    EXPECT_FALSE(SettingsView::isDefaultLook(A::system, false, C::kestrove));
    EXPECT_FALSE(SettingsView::isDefaultLook(A::system, true, C::graphite));

    EXPECT_EQ(SettingsView::accentNote(C::kestrove),
        "Kestrove is the plain one \u2014 it colours the buttons and leaves the window alone. Pick it to get back "
        "here from any of the others.");
    EXPECT_EQ(SettingsView::accentNote(C::forest),
        "Forest paints the whole window. Red still means recording and green still means sold, whichever you pick.");
    EXPECT_TRUE(SettingsView::accentNote(C::halvane).startsWith("Halvane paints the whole window."));
}

// The name shown is the e-mail, else the holder's name, else "Signed in". Only an allowed state
// has a second line, which ends in the tier.
TEST(SettingsRules, WhoIsSignedIn)
{
    using Holder = SeatSession::Holder;
    using State = SeatSession::State;
    struct Case {
        State state;
        QString as;
        std::optional<QString> to;
    };
    const std::vector<Case> cases {
        { State::needsKey(), "Not signed in", std::nullopt },
        { State::checking(), "Not signed in", std::nullopt },
        { State::allowed(Holder { "Sam", "sam@northside.com.au", "Northside", std::nullopt, Holder::Tier::recorder }),
            "sam@northside.com.au", "Northside \u00b7 Recorder" },
        { State::allowed(Holder { "Sam", std::nullopt, "Northside", std::nullopt, Holder::Tier::bridgetop }), "Sam",
            "Northside \u00b7 Bridgetop" },
        { State::allowed(Holder { std::nullopt, std::nullopt, "Northside", std::nullopt, Holder::Tier::manager }),
            "Signed in", "Northside \u00b7 Manager" },
        // An empty e-mail is an e-mail all the same.
        { State::allowed(Holder { "Sam", "", "Northside", std::nullopt, Holder::Tier::recorder }), "",
            "Northside \u00b7 Recorder" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SettingsView::signedInAs(c.state), c.as);
        EXPECT_EQ(SettingsView::signedInTo(c.state), c.to);
    }
}

TEST(SettingsRules, TheEngineHeadlineAndTheCheckText)
{
    EXPECT_EQ(SettingsView::engineHeadline(Stage::fetchingEngine(0.5)), "Setting up \u2014 50%");
    EXPECT_EQ(SettingsView::engineHeadline(Stage::fetchingBrain(0)), "Downloading \u2014 0%");
    // The percentage is cut, not rounded: 0.999 gives 99.9 and shows as 99%, so 100% appears only
    // once the fraction is 1.
    EXPECT_EQ(SettingsView::engineHeadline(Stage::fetchingBrain(0.999)), "Downloading \u2014 99%");
    EXPECT_EQ(SettingsView::engineHeadline(Stage::fetchingEngine(1)), "Setting up \u2014 100%");
    EXPECT_EQ(SettingsView::engineHeadline(Stage::waiting()), "Starting up");
    EXPECT_EQ(SettingsView::engineHeadline(Stage::starting()), "Starting up");
    EXPECT_EQ(SettingsView::engineHeadline(Stage::ready()), "Ready");

    ReadinessCheck check;
    check.name = "HubSpot";
    EXPECT_EQ(SettingsView::checkText(check), "Not ready");
    check.detail = "Not connected";
    EXPECT_EQ(SettingsView::checkText(check), "Not connected");
    // The detail is still "Not connected" here, so readiness wins over whatever detail was left
    // behind.
    check.isReady = true;
    EXPECT_EQ(SettingsView::checkText(check), "Ready");
}

TEST(SettingsRules, TheConnectionDetailAndTheFloorSummary)
{
    const QLocale australia(QLocale::English, QLocale::Australia);
    // 22:00 UTC plus Brisbane's ten hours is 08:00 on the 5th, so a date written in UTC would say
    // 4 Mar and fail the checks below.
    const QDateTime since(QDate(2026, 3, 4), QTime(22, 0), QTimeZone::utc()); // 5 March in Brisbane
    EXPECT_EQ(SettingsView::connectionDetail({ true, "Northside Motors", since }, australia),
        "Northside Motors \u00b7 connected 5 Mar 2026. No key on this computer.");
    EXPECT_EQ(SettingsView::connectionDetail({ true, std::nullopt, since }, australia),
        "connected 5 Mar 2026. No key on this computer.");
    EXPECT_EQ(SettingsView::connectionDetail({ true, std::nullopt, std::nullopt }, australia),
        "connected already. No key on this computer.");
    // Without a connection the name and date are passed over, even though both are given.
    EXPECT_EQ(SettingsView::connectionDetail({ false, "Northside Motors", since }, australia),
        "Connect once and no machine on the floor needs a key.");

    EXPECT_EQ(SettingsView::floorSummary(5, 0), "5 on");
    EXPECT_EQ(SettingsView::floorSummary(0, 0), "0 on");
    EXPECT_EQ(SettingsView::floorSummary(12, 3), "12 on \u00b7 3 never opened it");
}

// Each test starts with nobody signed in, so one that needs a seat calls signIn itself.
class SettingsModelTest : public ::testing::Test {
protected:
    // Declared before the view, so it is destroyed after it and the session the view was given
    // outlives the view.
    test::ControllerFixture fixture;
    SettingsModel view;

    void SetUp() override
    {
        fixture.make();
        test::ControllerFixture::settle();
        view.setSession(fixture.session.get());
    }

    // Sets both rights the way the app learns them, from the team procedure's reply. The load is
    // awaited, so the new rights are in place when this returns.
    void rights(bool owner, bool manages)
    {
        fixture.backend.script("POST", teamProcedure,
            Answer::json(QJsonObject { { "allowed", manages }, { "owner", owner }, { "people", QJsonArray {} } }));
        test::await(fixture.team->load());
    }
};

TEST_F(SettingsModelTest, LosingARightWhileItsPaneIsChosenGoesBackToGeneral)
{
    fixture.signIn({ "Sam", "sam@northside.com.au", "Northside", std::nullopt, SeatSession::Tier::manager });
    // The manager tier by itself opens no Team pane; that waits for the right in the team reply.
    EXPECT_EQ(view.paneNames(), (QStringList { "General", "Account", "Status" }));

    rights(true, true);
    EXPECT_EQ(view.paneNames(), (QStringList { "General", "Account", "Status", "HubSpot", "Team" }));
    EXPECT_EQ(view.paneName(), "General"); // gaining a right leaves the choice alone

    view.setPaneName("Team");
    // A failed reload takes the manage right and keeps the owner's.
    fixture.backend.script("POST", teamProcedure, Answer::json(R"({"allowed": false})"));
    test::await(fixture.team->load());
    EXPECT_EQ(view.paneNames(), (QStringList { "General", "Account", "Status", "HubSpot" }));
    EXPECT_EQ(view.paneName(), "General");

    view.setPaneName("HubSpot");
    // Team appears in the same reply that takes HubSpot away, and the choice still goes to
    // General, not to the new pane.
    rights(false, true);
    EXPECT_EQ(view.paneName(), "General");
    view.setPaneName("Status");
    rights(false, false);
    EXPECT_EQ(view.paneName(), "Status");
}

TEST_F(SettingsModelTest, BackToDefaultRestoresTheLookAndStoresIt)
{
    SettingsState& settings = *fixture.session->settings();
    EXPECT_TRUE(view.isDefaultLook());
    settings.setSolidBackground(false);
    settings.setAccent(Style::Accent::halvane);
    settings.setAppearance(Style::Appearance::dark);
    // Writes may reach the keychain later than the setters return; without this wait the item read
    // below could still be the old one.
    test::await(Keychain::flushed());
    EXPECT_EQ(fixture.keychain->item("solid-background"), "0");
    EXPECT_FALSE(view.isDefaultLook());
    EXPECT_TRUE(view.accentNote().startsWith("Halvane paints"));

    view.resetLook();
    test::await(Keychain::flushed());
    EXPECT_TRUE(view.isDefaultLook());
    EXPECT_EQ(fixture.keychain->item("solid-background"), "1");
    EXPECT_EQ(fixture.keychain->item("appearance"), "system");
    EXPECT_EQ(settings.accent(), Style::Accent::kestrove);
}

TEST_F(SettingsModelTest, APinnedStageShowsInPlaceOfTheEnginesUntilCleared)
{
    // Noted before pinning, so the last headline check holds whatever stage the engine happens to
    // be in.
    const Stage own = fixture.runtime->stage();
    QSignalSpy changes(&view, &SettingsModel::stageChanged);

    view.pin(Stage::failed("No space left on device."));
    EXPECT_EQ(view.stageName(), "failed");
    EXPECT_EQ(view.engineMessage(), "No space left on device.");
    EXPECT_EQ(view.engineHeadline(), "");

    view.pin(Stage::fetchingBrain(0.427));
    EXPECT_EQ(view.stageName(), "fetchingBrain");
    // 0.427 is cut to 42% for the headline, while engineFraction keeps the full value.
    EXPECT_EQ(view.engineHeadline(), "Downloading \u2014 42%");
    EXPECT_DOUBLE_EQ(view.engineFraction(), 0.427);
    EXPECT_EQ(view.engineMessage(), ""); // only a failure has a message

    view.pin(std::nullopt);
    EXPECT_EQ(view.engineHeadline(), SettingsView::engineHeadline(own));
    // One signal for each pin call: the failure, the download and the clearing.
    EXPECT_EQ(changes.count(), 3);
}

TEST_F(SettingsModelTest, TheConnectionPageNeedsASeatKey)
{
    QList<QUrl> opened;
    const Links::Opener former = Links::setOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    EXPECT_FALSE(view.canConnect());
    EXPECT_FALSE(view.openConnection());

    fixture.signIn({ "Sam", "sam@northside.com.au", "Northside", std::nullopt, SeatSession::Tier::manager });
    EXPECT_TRUE(view.canConnect());
    EXPECT_TRUE(view.openConnection());
    // Exactly one address also proves that the refused call before the sign-in opened nothing.
    // This is an ASSERT because the next line indexes the list.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].path().endsWith("functions/v1/hubspot/start"));
    Links::setOpener(former);
}

TEST_F(SettingsModelTest, CheckAgainReadsTheConnectionThenTheChecks)
{
    fixture.signIn({ "Sam", "sam@northside.com.au", "Northside", std::nullopt, SeatSession::Tier::manager });
    // The sign-in's own work (the token borrowed, the owner looked up) ends with a readiness check
    // that reaches the CRM; only after it is the order below the check-again's alone.
    ReadinessState* readiness = fixture.session->readiness();
    // An idle flag alone could be seen before the check has begun, so the wait also asks for a
    // HubSpot check that came out ready.
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] {
        const auto& checks = readiness->checks();
        return !readiness->isCheckingReadiness() && std::any_of(checks.begin(), checks.end(), [](const ReadinessCheck& check) {
            return check.name == ReadinessCheck::hubSpot && check.isReady;
        });
    }));
    test::ControllerFixture::settle();
    // The reply names the hub but gives no date, which is why the detail below says "connected
    // already".
    fixture.backend.script("POST", FakeBackend::procedure("connection"),
        Answer::json(R"({"connected": true, "hub": "Northside Motors"})"));
    QStringList order;
    // Connected only now, so signals from the sign-in stay out of the list.
    QObject::connect(&view, &SettingsModel::connectionChanged, [&] { order.append("connection"); });
    // The same signal marks both the start and the end of a check; the flag's value at that moment
    // tells which.
    QObject::connect(readiness, &ReadinessState::isCheckingReadinessChanged, [&] {
        order.append(readiness->isCheckingReadiness() ? "checking" : "checked");
    });
    view.checkAgain();
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return order.contains("checked"); }));
    EXPECT_EQ(order, (QStringList { "connection", "checking", "checked" }));
    EXPECT_TRUE(view.connected());
    EXPECT_EQ(view.connectionDetail(), "Northside Motors \u00b7 connected already. No key on this computer.");
    EXPECT_EQ(view.checks().size(), 2);
}

} // namespace
} // namespace kestrove
