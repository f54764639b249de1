#include "accounts/keychain.h"
#include "fake_flatpak_portal.h"
#include "flatpak_updates.h"
#include "kestrove_app.h"
#include "private_bus.h"
#include "quiet_updates.h"
#include "shell_test_support.h"
#include "test_support.h"
#include "update_check.h"

#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace kestrove {
namespace {

using Step = UpdateCheck::Step;
using Portal = test::FakeFlatpakPortal;

const QString upToDate = QStringLiteral("Kestrove is up to date.");
const QString installed = QStringLiteral("The update is installed. Kestrove uses it from the next start.");

// A sandbox marker of the test's own, so the facility believes it runs in a Flatpak.
QString flatpakInfo()
{
    const QString path = test::dataRoot() + QStringLiteral("/flatpak-info");
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("[Application]\nname=com.kestrove.Kestrove\n");
    return path;
}

class FlatpakUpdatesTest : public ::testing::Test {
protected:
    test::PrivateBus bus;
    std::unique_ptr<Portal> portal;
    QuietUpdates quiet;
    QuietUpdatesBox box;
    std::unique_ptr<UpdateFacility> facility;

    void SetUp() override
    {
        ASSERT_FALSE(bus.address().isEmpty()) << bus.problem().toStdString();
        portal = std::make_unique<Portal>(bus.connect(QStringLiteral("portal")));
        ASSERT_TRUE(portal->registered());
    }

    void TearDown() override
    {
        facility.reset();
        portal.reset();
    }

    UpdateFacility::Options options()
    {
        UpdateFacility::Options options;
        options.flatpakInfo = flatpakInfo();
        options.bus = [this] { return bus.connect(QStringLiteral("kestrove")); };
        return options;
    }

    // The facility as the application starts it, with its monitor made.
    UpdateCheck& start()
    {
        box.setListener(&quiet);
        facility.reset(UpdateFacility::make(box, options()));
        EXPECT_TRUE(qobject_cast<FlatpakUpdates*>(facility.get()));
        facility->start();
        EXPECT_TRUE(test::waitUntil([&] { return !flatpak().monitor().isEmpty(); }));
        return *facility->check();
    }

    FlatpakUpdates& flatpak() { return static_cast<FlatpakUpdates&>(*facility); }

    bool waitForUpdateCalls(int count)
    {
        return test::waitUntil([&] { return portal->count(QStringLiteral("Update")) == count; });
    }

    // A scheduled find, installed quietly to the end.
    void quietInstall()
    {
        const int before = portal->count(QStringLiteral("Update"));
        portal->findUpdate(QStringLiteral("aaa"), QStringLiteral("aaa"), QStringLiteral("bbb"));
        ASSERT_TRUE(waitForUpdateCalls(before + 1));
        portal->progress(Portal::ended(2));
        ASSERT_TRUE(test::waitUntil([&] { return quiet.waiting() == QStringLiteral("update"); }));
    }
};

TEST_F(FlatpakUpdatesTest, AScheduledFindInstallsQuietlyAndTheCardSaysTheUpdateIsReady)
{
    UpdateCheck& check = start();
    ASSERT_EQ(portal->count(QStringLiteral("CreateUpdateMonitor")), 1);
    EXPECT_EQ(flatpak().monitor(), portal->monitor()) << "the monitor's name is the one the portal gave";

    portal->findUpdate(QStringLiteral("aaa"), QStringLiteral("aaa"), QStringLiteral("bbb"));
    ASSERT_TRUE(waitForUpdateCalls(1));
    const Portal::Call update = portal->calls.last();
    EXPECT_EQ(update.path, portal->monitor());
    EXPECT_EQ(update.arguments.value(0).toString(), QString()) << "no parent window: nothing is asked of the rep";

    portal->progress(Portal::running(0, 1, 40));
    portal->progress(Portal::ended(2));
    ASSERT_TRUE(test::waitUntil([&] { return quiet.waiting() == QStringLiteral("update"); }));
    EXPECT_EQ(quiet.title(), QStringLiteral("Kestrove update is ready"));
    EXPECT_FALSE(check.open()) << "a scheduled find never opens the dialog";
    EXPECT_EQ(portal->count(QStringLiteral("Update")), 1);
}

TEST_F(FlatpakUpdatesTest, AFailedScheduledInstallLeavesNoCard)
{
    UpdateCheck& check = start();
    quiet.setWaiting(QStringLiteral("update")); // a card from a session that ended badly
    portal->findUpdate(QStringLiteral("aaa"), QStringLiteral("aaa"), QStringLiteral("bbb"));
    ASSERT_TRUE(waitForUpdateCalls(1));
    portal->progress(Portal::ended(3, QStringLiteral("Not enough disk space")));
    ASSERT_TRUE(test::waitUntil([&] { return quiet.waiting().isEmpty(); }));
    EXPECT_FALSE(check.open());
}

TEST_F(FlatpakUpdatesTest, TheRepsCheckRemovesTheCardAndFollowsTheInstallToItsEnd)
{
    UpdateCheck& check = start();
    quiet.setWaiting(QStringLiteral("update"));
    facility->checkForUpdates();
    EXPECT_TRUE(check.open());
    EXPECT_EQ(check.text(), QStringLiteral("Checking for updates…"));
    EXPECT_FALSE(check.finished()) << "no OK while it runs";
    ASSERT_TRUE(test::waitUntil([&] { return quiet.waiting().isEmpty(); })) << "the rep attends to it";
    ASSERT_TRUE(waitForUpdateCalls(1));

    // The second of two operations, half done.
    portal->progress(Portal::running(1, 2, 50));
    ASSERT_TRUE(test::waitUntil([&] { return check.step() == Step::installing; }));
    EXPECT_EQ(check.text(), QStringLiteral("Installing the update…"));
    EXPECT_EQ(check.percent(), 75);
    EXPECT_EQ(check.percentText(), QStringLiteral("75%"));

    portal->progress(Portal::ended(2));
    ASSERT_TRUE(test::waitUntil([&] { return check.finished(); }));
    EXPECT_EQ(check.text(), installed);
    EXPECT_EQ(check.percent(), -1);
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(quiet.waiting().isEmpty()) << "what the dialog showed is not handed to the card";

    check.dismiss();
    EXPECT_FALSE(check.open());
}

TEST_F(FlatpakUpdatesTest, TheRepsCheckWithNothingToDo)
{
    struct Case {
        const char* what;
        bool deployedBefore;
        QString says;
    };
    const Case cases[] = {
        { "nothing newer anywhere", false, upToDate },
        { "a quiet install deployed one already", true, installed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        portal->calls.clear();
        UpdateCheck& check = start();
        if (c.deployedBefore) {
            quietInstall();
            // The monitor now finds the deployed commit differing from the running one.
            portal->findUpdate(QStringLiteral("aaa"), QStringLiteral("bbb"), QStringLiteral("bbb"));
        }
        const int before = portal->count(QStringLiteral("Update"));
        facility->checkForUpdates();
        ASSERT_TRUE(waitForUpdateCalls(before + 1));
        portal->progress(Portal::ended(1));
        ASSERT_TRUE(test::waitUntil([&] { return check.finished(); }));
        EXPECT_EQ(check.text(), c.says);
        facility.reset();
    }
}

TEST_F(FlatpakUpdatesTest, TheRepsCheckShowsWhatThePortalSaysWhenItFails)
{
    struct Case {
        const char* what;
        std::function<void(Portal&)> fail;
        QString says;
    };
    const Case cases[] = {
        { "the install fails",
            [](Portal& p) { p.progress(Portal::ended(3, QStringLiteral("No route to the remote"))); },
            QStringLiteral("No route to the remote") },
        { "the install fails without a word", [](Portal& p) { p.progress(Portal::ended(3)); },
            QStringLiteral("The update could not be installed.") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        portal->calls.clear();
        UpdateCheck& check = start();
        facility->checkForUpdates();
        ASSERT_TRUE(waitForUpdateCalls(1));
        c.fail(*portal);
        ASSERT_TRUE(test::waitUntil([&] { return check.finished(); }));
        EXPECT_EQ(check.step(), Step::failed);
        EXPECT_EQ(check.text(), c.says);
        EXPECT_TRUE(quiet.waiting().isEmpty());
        facility.reset();
    }
}

TEST_F(FlatpakUpdatesTest, AnUpdateThatAsksForMorePermissionsIsRefusedAndTheDialogSaysSo)
{
    portal->refuseUpdate = Portal::Refusal { QStringLiteral("org.freedesktop.portal.Error.NotAllowed"),
        QStringLiteral("Update requires more permissions") };
    UpdateCheck& check = start();
    facility->checkForUpdates();
    ASSERT_TRUE(test::waitUntil([&] { return check.finished(); }));
    EXPECT_EQ(check.step(), Step::failed);
    EXPECT_EQ(check.text(), QStringLiteral("Update requires more permissions"));

    // A refused scheduled find: no card and no dialog.
    check.dismiss();
    portal->findUpdate(QStringLiteral("aaa"), QStringLiteral("aaa"), QStringLiteral("bbb"));
    ASSERT_TRUE(waitForUpdateCalls(2));
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(check.open());
    EXPECT_TRUE(quiet.waiting().isEmpty());
}

TEST_F(FlatpakUpdatesTest, WithoutAPortalTheRepsCheckSaysWhy)
{
    portal.reset(); // nobody owns the portal's name
    box.setListener(&quiet);
    facility.reset(UpdateFacility::make(box, options()));
    facility->start();
    facility->checkForUpdates();
    UpdateCheck& check = *facility->check();
    ASSERT_TRUE(test::waitUntil([&] { return check.finished(); }));
    EXPECT_EQ(check.step(), Step::failed);
    EXPECT_FALSE(check.text().isEmpty());
}

TEST_F(FlatpakUpdatesTest, AFindDuringAnInstallWaitsForItsEnd)
{
    UpdateCheck& check = start();
    facility->checkForUpdates();
    ASSERT_TRUE(waitForUpdateCalls(1));
    portal->findUpdate(QStringLiteral("aaa"), QStringLiteral("aaa"), QStringLiteral("ccc"));
    portal->progress(Portal::running(0, 1, 10));
    ASSERT_TRUE(test::waitUntil([&] { return check.percent() == 10; }));
    EXPECT_EQ(portal->count(QStringLiteral("Update")), 1) << "one install at a time";

    // The rep's second check joins the install that runs.
    facility->checkForUpdates();
    EXPECT_EQ(check.percent(), 10);

    portal->progress(Portal::ended(2));
    ASSERT_TRUE(waitForUpdateCalls(2)) << "the find waiting is installed next";
    EXPECT_EQ(check.text(), installed);
}

TEST(UpdatePercent, OverAllOperations)
{
    struct Case {
        QVariantMap info;
        int percent;
    };
    const Case cases[] = {
        { Portal::running(0, 1, 0), 0 }, { Portal::running(0, 1, 40), 40 }, { Portal::running(0, 2, 100), 50 },
        { Portal::running(1, 2, 50), 75 }, { Portal::running(3, 2, 150), 100 }, // out of range from the portal
        { Portal::running(0, 0, 30), 30 }, // no count of operations
    };
    for (const Case& c : cases)
        EXPECT_EQ(FlatpakUpdates::percent(c.info), c.percent)
            << c.info.value("op").toInt() << "/" << c.info.value("n_ops").toInt();
}

class AppUpdatesTest : public FlatpakUpdatesTest {
protected:
    std::shared_ptr<MemoryKeychainStore> keychain = std::make_shared<MemoryKeychainStore>();
    bool left = false;

    KestroveApp::Options appOptions(UpdateFacility::Options updates)
    {
        KestroveApp::Options options;
        options.keychain = keychain;
        options.tasks = QList<StartupTasks::Entry> {};
        options.quit = AppDelegate::Steps {};
        options.quit.leave = [this] { left = true; };
        options.updates = std::move(updates);
        return options;
    }
};

TEST_F(AppUpdatesTest, TheApplicationLooksFromItsStartAndQuitClosesTheMonitor)
{
    KestroveApp app(appOptions(options()));
    ASSERT_TRUE(test::waitUntil([&] { return !portal->monitor().isEmpty(); })) << "before any window";

    // An update installed before the window shows is not announced: the card takes finds from then.
    portal->findUpdate(QStringLiteral("aaa"), QStringLiteral("aaa"), QStringLiteral("bbb"));
    ASSERT_TRUE(waitForUpdateCalls(1));
    portal->progress(Portal::ended(2));
    portal->findUpdate(QStringLiteral("aaa"), QStringLiteral("bbb"), QStringLiteral("ccc"));
    ASSERT_TRUE(waitForUpdateCalls(2)) << "so the first install's end was heard";
    app.windowShown();
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(app.quiet()->waiting().isEmpty());
    portal->progress(Portal::ended(2));
    ASSERT_TRUE(test::waitUntil([&] { return app.quiet()->waiting() == QStringLiteral("update"); }));

    // "Install": the rep's check.
    app.checkForUpdates();
    EXPECT_TRUE(app.updateCheck()->open());
    ASSERT_TRUE(test::waitUntil([&] { return app.quiet()->waiting().isEmpty(); }));

    const QString monitor = portal->monitor();
    app.delegate()->quit();
    ASSERT_TRUE(test::waitUntil([&] { return left; }));
    ASSERT_EQ(portal->count(QStringLiteral("Close")), 1);
    EXPECT_EQ(portal->calls.last().path, monitor);
    test::await(Keychain::flushed());
}

TEST_F(AppUpdatesTest, OutsideAFlatpakNothingReachesTheBusAndTheDialogNamesTheSoftwareManager)
{
    UpdateFacility::Options updates;
    updates.flatpakInfo = test::dataRoot() + QStringLiteral("/no-such-file");
    bool asked = false;
    updates.bus = [&] {
        asked = true;
        return bus.connect(QStringLiteral("kestrove"));
    };
    KestroveApp app(appOptions(updates));
    app.windowShown();
    app.checkForUpdates();
    UpdateCheck& check = *app.updateCheck();
    EXPECT_TRUE(check.open());
    EXPECT_EQ(check.text(), QStringLiteral("Updates for Kestrove come from your system's software manager."));
    EXPECT_TRUE(check.finished()) << "it offers OK";
    app.delegate()->quit();
    ASSERT_TRUE(test::waitUntil([&] { return left; }));
    EXPECT_FALSE(asked);
    EXPECT_TRUE(portal->calls.isEmpty());
    EXPECT_TRUE(app.quiet()->waiting().isEmpty());
    test::await(Keychain::flushed());
}

} // namespace
} // namespace kestrove
