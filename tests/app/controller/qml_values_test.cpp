#include "controller_fixture.h"
#include "controller_test_crm.h"

#include "app_modules.h"
#include "pipeline/session_queue.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

namespace kestrove {
namespace {

// What a screen sees, handed on by its model as the record page hands the cards: a core record as
// its wrapper inside a list, an absent optional value, an operation taking a wrapper back, and an
// asynchronous operation started through tasks.
TEST(ControllerInQml, ScreensReadRecordsAndHandThemBack)
{
    test::ControllerFixture fixture;
    test::HeldWorker held(fixture);
    fixture.keychain->put("hubspot-token", "pat-1");
    SessionViewModel& session = fixture.make();
    test::ControllerFixture::settle();
    const HubSpotDeal deal("d1", "AB12CD - Cy Dow", QStringLiteral("Test drive booked"), QStringLiteral("41990"), false,
        std::nullopt, std::nullopt, std::nullopt);
    const std::vector<QueuedSession> visits = test::visitsNeedingAPerson(fixture, 2);
    const QueuedSession& visit = visits[0];
    const QueuedSession& unplaced = visits[1];
    PendingConfirmation card;
    card.id = visit.id;
    card.candidates = { deal };
    session.filing()->setConfirmations({ card });

    QQmlEngine engine;
    importApplicationModules(engine);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        import Kestrove.Controller
        QtObject {
            required property SessionViewModel session
            required property var confirmations
            required property var deskDeal
            property string reference: confirmations[0].candidates[0].reference
            property string stage: confirmations[0].candidates[0].stage
            property bool noDeskDeal: deskDeal === undefined
            property bool checked: false
            function pick() {
                const card = confirmations[0]
                session.confirm(card.candidates[0], card)
            }
            function check() { session.tasks.loadUnplaced().then(function () { checked = true }) }
        }
    )",
        QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> screen(component.createWithInitialProperties({ { "session", QVariant::fromValue(&session) },
        { "confirmations", session.filing()->confirmationsValue() },
        { "deskDeal", session.desk()->currentDealValue() } }));
    ASSERT_TRUE(screen) << component.errorString().toStdString();

    EXPECT_EQ(screen->property("reference").toString(), "AB12CD");
    EXPECT_EQ(screen->property("stage").toString(), "Test drive booked");
    EXPECT_TRUE(screen->property("noDeskDeal").toBool());

    QMetaObject::invokeMethod(screen.get(), "pick");
    EXPECT_TRUE(session.filing()->confirmations().empty());
    std::optional<QString> filedOn;
    for (const QueuedSession& entry : session.queueStore().all())
        if (entry.id == visit.id)
            filedOn = entry.dealID;
    EXPECT_EQ(filedOn, QString("d1"));

    QMetaObject::invokeMethod(screen.get(), "check");
    EXPECT_TRUE(test::ControllerFixture::waitUntil([&] { return screen->property("checked").toBool(); }));
    ASSERT_EQ(session.filing()->unplaced().size(), 1u);
    EXPECT_EQ(session.filing()->unplaced()[0].id, unplaced.id);
}

} // namespace
} // namespace kestrove
