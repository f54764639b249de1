#include "controller_fixture.h"
#include "controller_test_crm.h"

#include "app_modules.h"
#include "fake_hubspot.h"
#include "hubspot/deal_cache.h"
#include "pipeline/processed_session.h"
#include "pipeline/session_queue.h"
#include "pipeline/session_worker.h"
#include "support/data_root.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

namespace kestrove {
namespace {

using fakes::FakeHubSpot;
using fakes::RecordedRequest;

// The result cards, the unplaced sheet, the boards and the scoreboard as a screen drives them:
// values from the lists handed back to operations, optional arguments left undefined.
TEST(ControllerInQml, ScreensDriveFilingBoardsAndTheScoreboard)
{
    test::ControllerFixture fixture;
    test::HeldWorker held(fixture);
    fixture.keychain->put("hubspot-token", "pat-1");
    fixture.keychain->put("owner-id", "11");
    fixture.hubspot.script("POST", FakeHubSpot::dealSearch,
        FakeHubSpot::searchAnswer({ test::dealRecord("101", { { "dealname", "ABC123 - Jo Smith" } }) }));
    SessionViewModel& session = fixture.make();
    test::ControllerFixture::settle();

    QueuedSession waiting;
    waiting.id = QUuid::createUuid();
    waiting.recordingURL = QUrl::fromLocalFile(DataRoot::file("Recordings/visit.wav"));
    ASSERT_TRUE(test::writeTone(waiting.recordingURL.toLocalFile()));
    waiting.recordedAt = fixture.now;
    waiting.state = QueuedSession::State::needsConfirmation;
    ASSERT_TRUE(session.queueStore().add(waiting));
    QueuedSession unplaced = waiting;
    unplaced.id = QUuid::createUuid();
    ASSERT_TRUE(session.queueStore().add(unplaced));
    Q_EMIT session.worker().needsDeal(waiting, ProcessedSession(), {}, QStringLiteral("Nothing matched."));
    test::ControllerFixture::settle();

    QQmlEngine engine;
    importApplicationModules(engine);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        import Kestrove.Controller
        QtObject {
            required property SessionViewModel session
            property int done: 0
            function fileCard() { session.tasks.fileTyped("abc123", session.filing.confirmations[0]).then(function () { done++ }) }
            function openSheet() { session.tasks.loadUnplaced().then(function () { done++ }) }
            function placeFirst() { session.tasks.place("abc123", session.filing.unplaced[0]).then(function () { done++ }) }
            function board() { session.tasks.loadVASBoard(undefined, new Date(2025, 2, 1), undefined).then(function () { done++ }) }
            function drill() { session.openDrilldown("soldThisMonth") }
            function site() { session.setChosenSiteValue("NSW"); return session.chosenSiteValue() }
        }
    )",
        QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> screen(
        component.createWithInitialProperties({ { "session", QVariant::fromValue(&session) } }));
    ASSERT_TRUE(screen) << component.errorString().toStdString();
    const auto finished = [&](int count) {
        return test::ControllerFixture::waitUntil([&] { return screen->property("done").toInt() == count; });
    };

    QMetaObject::invokeMethod(screen.get(), "fileCard");
    ASSERT_TRUE(finished(1));
    EXPECT_TRUE(session.filing()->confirmations().empty());

    QMetaObject::invokeMethod(screen.get(), "openSheet");
    ASSERT_TRUE(finished(2));
    ASSERT_EQ(session.filing()->unplaced().size(), 1u);
    EXPECT_EQ(session.filing()->unplaced()[0].id, unplaced.id);
    QMetaObject::invokeMethod(screen.get(), "placeFirst");
    ASSERT_TRUE(finished(3));
    EXPECT_TRUE(session.filing()->unplaced().empty());

    QMetaObject::invokeMethod(screen.get(), "board");
    ASSERT_TRUE(finished(4));
    EXPECT_EQ(session.boards()->vas().deals, 1);
    const QString key = "sold|all|" + QString::number(QDateTime(QDate(2025, 3, 1), QTime(0, 0)).toSecsSinceEpoch()) + "|0";
    EXPECT_TRUE(session.dealCache().entry(key));

    QMetaObject::invokeMethod(screen.get(), "drill");
    ASSERT_TRUE(session.pay()->drilldown());
    EXPECT_EQ(session.pay()->drilldown()->title, RepFigure::soldThisMonth.title);
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return !session.pay()->drilldown()->loading; }));

    QVariant site;
    QMetaObject::invokeMethod(screen.get(), "site", Q_RETURN_ARG(QVariant, site));
    EXPECT_EQ(site.toString(), "NSW");
    EXPECT_EQ(session.floor()->mySite(), QString("NSW"));
}

} // namespace
} // namespace kestrove
