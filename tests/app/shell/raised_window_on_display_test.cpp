// A later start of the program brings the running window back as it was: maximised, full screen
// or at its own size, also from minimised.

#include "kestrove_app.h"

#include "accounts/keychain.h"
#include "accounts/seat_session.h"
#include "fake_backend.h"
#include "test_support.h"

#include <QQuickWindow>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kestrove {
namespace {

using fakes::FakeBackend;

struct RaiseCase {
    const char* name;
    Qt::WindowStates shown; // as the rep left it on screen
    bool minimised; // then minimised
    Qt::WindowStates raised;
};

// Each row puts a fresh window into a state, minimises it if asked, hands the app a later start
// and compares the states. The keychain and seat session are shared by all rows; the seat is
// passed as a plain pointer, so it is declared outside the loop to outlive every app.
TEST(RaisedWindow, ALaterStartRaisesTheWindowInTheStateItWasIn)
{
    const RaiseCase cases[] = {
        { "maximised", Qt::WindowMaximized, false, Qt::WindowMaximized },
        { "full screen", Qt::WindowFullScreen, false, Qt::WindowFullScreen },
        { "at its own size", Qt::WindowNoState, false, Qt::WindowNoState },
        { "minimised from maximised", Qt::WindowMaximized, true, Qt::WindowMaximized },
        { "minimised from full screen", Qt::WindowFullScreen, true, Qt::WindowFullScreen },
        { "minimised from its own size", Qt::WindowNoState, true, Qt::WindowNoState },
    };
    auto keychain = std::make_shared<MemoryKeychainStore>();
    test::await(Keychain::open(keychain));
    FakeBackend backend;
    SeatSession seat(Backend(backend.base(), FakeBackend::clientKey),
        std::make_unique<QSettings>(test::dataRoot() + QStringLiteral("/settings.ini"), QSettings::IniFormat));
    test::await(seat.start());
    for (const RaiseCase& row : cases) {
        SCOPED_TRACE(row.name);
        KestroveApp::Options options;
        options.keychain = keychain;
        options.seatSession = &seat;
        options.tasks = QList<StartupTasks::Entry> {};
        KestroveApp app(options);
        QQuickWindow window;
        window.resize(700, 500);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The app gets the window before its state changes, so it is there to see what the window
        // was before being minimised.
        app.windowShown(&window);
        window.setWindowStates(row.shown);
        // Setting the states replaces the whole set: a maximised window is then asked to be
        // minimised only, and its flags alone need not tell what to go back to.
        if (row.minimised)
            window.setWindowStates(Qt::WindowMinimized);

        app.takeFromLaterStart({});

        // Compares the full set of flags, so a window that is maximised but still flagged
        // minimised fails too.
        EXPECT_EQ(window.windowStates(), row.raised);
        EXPECT_TRUE(window.isVisible());
    }
    test::await(Keychain::flushed());
}

} // namespace
} // namespace kestrove
