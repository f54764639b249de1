#include "controller_fixture.h"
#include "controller_test_crm.h"

#include "app_modules.h"
#include "fake_hubspot.h"
#include "pipeline/processed_session.h"
#include "pipeline/session_queue.h"
#include "pipeline/session_worker.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

namespace kestrove {
namespace {

using fakes::FakeHubSpot;
using fakes::RecordedRequest;

// The result cards, the unplaced sheet and the showroom as a screen drives them: values from the
// lists their models hand on, handed back to operations, and the site chosen.
TEST(ControllerInQml, ScreensDriveFilingAndTheSite)
{
    test::ControllerFixture fixture;
    test::HeldWorker held(fixture);
    fixture.keychain->put("hubspot-token", "pat-1");
    fixture.keychain->put("owner-id", "11");
    fixture.hubspot.script("POST", FakeHubSpot::dealSearch,
        FakeHubSpot::searchAnswer({ test::dealRecord("101", { { "dealname", "ABC123 - Jo Smith" } }) }));
    SessionViewModel& session = fixture.make();
    test::ControllerFixture::settle();

    const std::vector<QueuedSession> visits = test::visitsNeedingAPerson(fixture, 2);
    const QueuedSession& waiting = visits[0];
    const QueuedSession& unplaced = visits[1];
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
            required property var confirmations
            property var unplaced: []
            property int done: 0
            function fileCard() { session.tasks.fileTyped("abc123", confirmations[0]).then(function () { done++ }) }
            function openSheet() { session.tasks.loadUnplaced().then(function () { done++ }) }
            function placeFirst() { session.tasks.place("abc123", unplaced[0]).then(function () { done++ }) }
            function site() { session.setChosenSiteValue("NSW") }
        }
    )",
        QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> screen(component.createWithInitialProperties(
        { { "session", QVariant::fromValue(&session) }, { "confirmations", session.filing()->confirmationsValue() } }));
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
    screen->setProperty("unplaced", session.filing()->unplacedValue());
    QMetaObject::invokeMethod(screen.get(), "placeFirst");
    ASSERT_TRUE(finished(3));
    EXPECT_TRUE(session.filing()->unplaced().empty());

    QMetaObject::invokeMethod(screen.get(), "site");
    EXPECT_EQ(session.chosenSite(), QString("NSW"));
    EXPECT_EQ(session.floor()->mySite(), QString("NSW"));
}

} // namespace
} // namespace kestrove
