// The header and the banner as the main window makes them: loaded from the application's modules
// over a controller on the fakes, and driven through their own buttons.

#include "app_modules.h"
#include "controller_fixture.h"
#include "unused_port.h"

#include "audio/session_recorder.h"
#include "intelligence/local_runtime.h"
#include "support/data_root.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace kestrove {
namespace {

class HeaderAndBannerTest : public ::testing::Test {
protected:
    test::ControllerFixture fixture;
    SessionViewModel* session = nullptr;
    QQmlEngine engine;

    void SetUp() override
    {
        session = &fixture.make();
        importApplicationModules(engine);
    }

    // The screen `type` of Kestrove.Shell, given `properties`; fails the test when it has errors.
    std::unique_ptr<QQuickItem> make(const QString& type, const QVariantMap& properties)
    {
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Kestrove/Shell/%1.qml").arg(type)));
        if (!component.isReady()) {
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
        std::unique_ptr<QObject> made(component.createWithInitialProperties(properties));
        EXPECT_TRUE(made) << component.errorString().toStdString();
        return std::unique_ptr<QQuickItem>(qobject_cast<QQuickItem*>(made.release()));
    }
};

TEST_F(HeaderAndBannerTest, TryAgainStartsTheEngineSetUpAgain)
{
    // No engine answers, no download bucket and nothing installed: the set-up fails with a message.
    const quint16 silent = fakes::unusedPort();
    LocalRuntime::Settings settings = fixture.runtimeSettings(silent);
    settings.folder = DataRoot::file(QStringLiteral("Empty engine"));
    LocalRuntime runtime(settings);
    runtime.start();
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] { return runtime.stage().kind() == LocalRuntime::Stage::Kind::failed; }));

    auto banner = make(QStringLiteral("SetupBanner"), { { QStringLiteral("session"), QVariant::fromValue(session) } });
    ASSERT_TRUE(banner);
    QObject* model = banner->property("model").value<QObject*>();
    model->setProperty("runtime", QVariant::fromValue<QObject*>(&runtime));
    EXPECT_TRUE(banner->property("shown").toBool());
    // It slides open to its whole height.
    EXPECT_TRUE(test::ControllerFixture::waitUntil([&] {
        return banner->implicitHeight() > 0 && banner->implicitHeight() == banner->property("fullHeight").toReal();
    }));
    auto* tryAgain = banner->findChild<QQuickItem*>(QStringLiteral("tryAgain"));
    ASSERT_TRUE(tryAgain);
    EXPECT_TRUE(tryAgain->isVisible());
    EXPECT_FALSE(banner->findChild<QQuickItem*>(QStringLiteral("progress"))->isVisible());

    QSignalSpy stages(&runtime, &LocalRuntime::stageChanged);
    ASSERT_TRUE(QMetaObject::invokeMethod(tryAgain, "clicked"));
    ASSERT_TRUE(test::ControllerFixture::waitUntil([&] {
        return stages.count() >= 2 && runtime.stage().kind() == LocalRuntime::Stage::Kind::failed;
    }));
}

TEST_F(HeaderAndBannerTest, ABannerForAReadyEngineTakesNoRoom)
{
    auto banner = make(QStringLiteral("SetupBanner"), { { QStringLiteral("session"), QVariant::fromValue(session) } });
    ASSERT_TRUE(banner);
    EXPECT_FALSE(banner->property("shown").toBool());
    EXPECT_EQ(banner->implicitHeight(), 0);
}

TEST_F(HeaderAndBannerTest, TheQueuePillOpensTheUnplacedRecordingsOnlyWhenOneNeedsTheRep)
{
    auto header = make(QStringLiteral("Header"), { { QStringLiteral("session"), QVariant::fromValue(session) } });
    ASSERT_TRUE(header);
    auto* pill = header->findChild<QQuickItem*>(QStringLiteral("queuePill"));
    ASSERT_TRUE(pill);
    EXPECT_FALSE(pill->isVisible());
    EXPECT_TRUE(header->findChild<QQuickItem*>(QStringLiteral("readinessPill"))->isVisible());

    session->filing()->setQueue({ 1, false, 0, 0 });
    EXPECT_TRUE(pill->isVisible());
    EXPECT_FALSE(pill->isEnabled());
    session->filing()->setQueue({ 0, false, 1, 0 });
    ASSERT_TRUE(pill->isEnabled());
    ASSERT_TRUE(QMetaObject::invokeMethod(pill, "clicked"));
    EXPECT_TRUE(session->filing()->showingUnplaced());
}

TEST_F(HeaderAndBannerTest, WalkUpStartsACustomerAtOnce)
{
    auto header = make(QStringLiteral("Header"), { { QStringLiteral("session"), QVariant::fromValue(session) } });
    ASSERT_TRUE(header);
    auto* walkUp = header->findChild<QQuickItem*>(QStringLiteral("walkUp"));
    ASSERT_TRUE(walkUp);
    ASSERT_TRUE(QMetaObject::invokeMethod(walkUp, "clicked"));
    EXPECT_TRUE(test::ControllerFixture::waitUntil([&] { return session->recorder().isRecording(); }));
    EXPECT_EQ(header->property("model").value<QObject*>()->property("status").toString(), "recording");
    EXPECT_TRUE(header->findChild<QQuickItem*>(QStringLiteral("walkUp"))->isVisible());
    test::await(session->finishAll());
}

} // namespace
} // namespace kestrove
