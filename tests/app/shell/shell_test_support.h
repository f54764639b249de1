#pragma once

#include "wait_until.h"

#include <QString>

namespace kestrove::test {

// The program `kestrove` of this build.
QString kestroveProgram();

// A private runtime folder (mode 0700) under `root`, as XDG_RUNTIME_DIR is.
QString runtimeFolder(const QString& root);

// The promise a helper types key by key without a pause, as it stands after `keys` keys.
QString promiseTypedOn(qsizetype keys);

} // namespace kestrove::test
