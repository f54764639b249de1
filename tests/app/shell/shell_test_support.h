#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace kestrove::test {

// Turns the event loop until `done` holds; false when the bound passed first.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(60));

// The program `kestrove` of this build.
QString kestroveProgram();

// A private runtime folder (mode 0700) under `root`, as XDG_RUNTIME_DIR is.
QString runtimeFolder(const QString& root);

} // namespace kestrove::test
