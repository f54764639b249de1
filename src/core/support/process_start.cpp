#include "support/process_start.h"

#include <QProcess>
#include <QTimer>

#include <coroutine>
#include <memory>

namespace kestrove {
namespace {

// Resumes once the process has left the starting state, whichever way it went. (Qt reports a
// failed start by a change of state and an error, never by started().)
struct LeftStarting {
    QProcess& process;

    bool await_ready() const { return process.state() != QProcess::Starting; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(
            &process, &QProcess::stateChanged, &process, [connection, waiting](QProcess::ProcessState state) {
                if (state == QProcess::Starting)
                    return;
                QObject::disconnect(*connection);
                // Not from inside the signal: the waiting coroutine may end and take the process along.
                QTimer::singleShot(0, [waiting] { waiting.resume(); });
            });
    }
    void await_resume() const { }
};

} // namespace

QCoro::Task<bool> startProcess(QProcess& process)
{
    process.start();
    co_await LeftStarting { process };
    co_return process.state() == QProcess::Running;
}

} // namespace kestrove
