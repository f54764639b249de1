/*
 * Checks when KestroveApp runs its table of startup tasks: none during prepare() or while the
 * window loads, then each once and in table order, and none again when the window is hidden and
 * shown. The tasks write their names to a shared list and then wait on one gate, which the test
 * opens at its end.
 */
#include "kestrove_app.h"
#include "shell_test_support.h"
#include "step_gate.h"

#include "accounts/keychain.h"
#include "accounts/seat_session.h"
#include "app_modules.h"
#include "fake_backend.h"
#include "test_support.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace kestrove {
namespace {

using fakes::FakeBackend;

TEST(StartupTasks, StartOnceEachInOrderAfterTheWindowsFirstFrame)
{
    auto keychain = std::make_shared<MemoryKeychainStore>();
    FakeBackend backend;
    SeatSession seat(Backend(backend.base(), FakeBackend::clientKey),
        std::make_unique<QSettings>(test::dataRoot() + QStringLiteral("/settings.ini"), QSettings::IniFormat));

    QStringList calls;
    // Each task waits until the test is over, so that the others are seen not to wait for it.
    test::StepGate forever;
    QList<StartupTasks::Entry> table;
    const QStringList names { "team", "engine", "keep CRM fresh", "readiness", "sales people", "watch VAS", "floor" };
    for (const QString& name : names) {
        table.append({ name, [&calls, &forever, name]() -> QCoro::Task<> {
                          calls << name;
                          // The lambda returns the gate's task without awaiting it, so it is no
                          // coroutine itself and its captures need not outlive the call.
                          return forever.passed();
                      } });
    }
    KestroveApp::Options options;
    options.keychain = keychain;
    options.seatSession = &seat;
    options.tasks = table;
    KestroveApp app(options);
    test::await(app.prepare());
    EXPECT_TRUE(calls.isEmpty()) << "nothing starts before the window shows";

    QQmlApplicationEngine engine;
    importApplicationModules(engine);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Kestrove/Shell/Main.qml")));
    ASSERT_EQ(engine.rootObjects().size(), 1);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    ASSERT_TRUE(window);
    EXPECT_TRUE(calls.isEmpty()) << "nothing starts before the window's first frame";
    // Comparing whole lists catches a wrong order or a repeat as well as a missing task. Seven
    // names can only arrive if no task waits for the one before it, as the gate is still shut.
    ASSERT_TRUE(test::waitUntil([&] { return calls == names; })) << calls.join(", ").toStdString();

    window->hide();
    window->show();
    ASSERT_TRUE(test::waitUntil([&] { return window->isVisible(); }));
    // A repeated start could come from queued events, so a few turns of the loop let it show
    // itself before the list is compared.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(calls, names) << "showing the window again starts nothing";
    forever.release();
    test::await(Keychain::flushed());
}

} // namespace
} // namespace kestrove
