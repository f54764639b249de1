#pragma once

#include <QCoro/QCoroTask>

class QProcess;

namespace kestrove {

// Starts the process as set up and waits, without blocking, until it runs or has failed to start.
// False when it could not be started (QProcess::errorString() says why).
QCoro::Task<bool> startProcess(QProcess& process);

} // namespace kestrove
