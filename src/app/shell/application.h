#pragma once

#include "kestrove_app.h"

#include <functional>

class QGuiApplication;
class QQuickWindow;

namespace kestrove {

// What a caller of runApplication() may watch or set; the program does neither.
struct ApplicationHooks {
    // The window, once it is made.
    std::function<void(QQuickWindow&)> windowMade;
    // Changes the application object's options before it is made (a test's keychain, controller).
    std::function<void(KestroveApp::Options&)> options;
    // The arguments the window takes as it opens: the start's own, then those of the starts that
    // handed theirs over while it waited for the data folder.
    std::function<void(const QStringList&)> taking;
    // The small window that tells what the start waits for, or why it gave up, each time it shows
    // a message.
    std::function<void(QQuickWindow&)> noticeShown;
};

// Runs Kestrove in this process: hands the arguments to a running instance and leaves, or becomes
// the instance, takes the data folder (as the instance, waiting for one quitting to be gone), reads
// the keychain, opens the window and runs the event loop until the quit sequence ends. A wait, or
// a start given up, is told in a small window of its own. Gives the exit code. Work of the run that
// did not end with the quit's deadline ends with the process, which then never returns from here:
// the data folder is not let go while something may still write to it. A quit still running a
// short while past its deadline is ended as a kill would end it, whatever the main thread does.
// A caller shares the background pool with the application.
int runApplication(QGuiApplication& application, ApplicationHooks hooks = {});

} // namespace kestrove
