#pragma once

#include <functional>

class QGuiApplication;
class QQuickWindow;

namespace kestrove {

// What a caller of runApplication() may watch; the program watches nothing.
struct ApplicationHooks {
    // The window, once it is made.
    std::function<void(QQuickWindow&)> windowMade;
};

// Runs Kestrove in this process: hands the arguments to a running instance and leaves, or becomes
// the instance, takes the data folder, reads the keychain, opens the window and runs the event
// loop until the quit sequence ends. Gives the exit code.
int runApplication(QGuiApplication& application, ApplicationHooks hooks = {});

} // namespace kestrove
