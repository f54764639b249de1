#pragma once

#include "wait_until.h"

#include <QString>

namespace kestrove::test {

// The program `kestrove` of this build.
QString kestroveProgram();

// A private runtime folder (mode 0700) under `root`, as XDG_RUNTIME_DIR is.
QString runtimeFolder(const QString& root);

} // namespace kestrove::test
