#include "controller_fixture.h"

#include "app_modules.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

namespace kestrove {
namespace {

// What a screen sees: group properties, a core record as its view inside a list, an optional
// field, an operation taking a view back, and an asynchronous operation started through tasks.
TEST(ControllerInQml, ScreensReadViewsAndHandThemBack)
{
    test::ControllerFixture fixture;
    fixture.keychain->put("hubspot-token", "pat-1");
    SessionViewModel& session = fixture.make();
    HubSpotDeal deal("d1", "AB12CD - Cy Dow", std::nullopt, QStringLiteral("41990"), false, std::nullopt,
        HubSpotDeal::Vehicle(QStringLiteral("Toyota"), QStringLiteral("Hilux SR5"), QStringLiteral("2019"),
            std::nullopt, std::nullopt, std::nullopt, std::nullopt),
        std::nullopt);
    session.build()->setCompared({ deal });
    session.readiness()->setSalesPeople({ SalesPerson("91", "Di Ray", std::nullopt) });

    QQmlEngine engine;
    importApplicationModules(engine);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        import Kestrove.Controller
        QtObject {
            required property SessionViewModel session
            property bool idle: session.desk.state.isIdle
            property string customer: session.build.compared[0].customerName
            property string car: session.build.compared[0].vehicle
            property bool noBuilderDeal: session.build.builderDeal === undefined
            property string firstLine: session.build.worksheet[0].label
            property bool checked: false
            function pick() { session.settings.repName = "Old"; session.choose(session.readiness.salesPeople[0]) }
            function check() { session.tasks.checkReadiness().then(function () { checked = true }) }
        }
    )",
        QUrl());
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    std::unique_ptr<QObject> screen(
        component.createWithInitialProperties({ { "session", QVariant::fromValue(&session) } }));
    ASSERT_TRUE(screen) << component.errorString().toStdString();

    EXPECT_TRUE(screen->property("idle").toBool());
    EXPECT_EQ(screen->property("customer").toString(), "Cy Dow");
    EXPECT_EQ(screen->property("car").toString(), "2019 Toyota Hilux SR5");
    EXPECT_TRUE(screen->property("noBuilderDeal").toBool());
    EXPECT_EQ(screen->property("firstLine").toString(), "Trade-in");

    QMetaObject::invokeMethod(screen.get(), "pick");
    EXPECT_EQ(session.settings()->ownerID(), "91");
    EXPECT_EQ(session.settings()->repName(), "Di Ray");

    QMetaObject::invokeMethod(screen.get(), "check");
    EXPECT_TRUE(test::ControllerFixture::waitUntil([&] { return screen->property("checked").toBool(); }));
    EXPECT_EQ(session.readiness()->checks().size(), 2u);
}

} // namespace
} // namespace kestrove
