/*
 * Runs a dbus-daemon as a child process and hands out connections to it. The constructor blocks
 * until the daemon's address is read from its output or a problem is recorded, and later
 * connections use that address.
 */
#include "private_bus.h"

#include <QDeadlineTimer>

namespace kestrove::test {

PrivateBus::PrivateBus()
{
    daemon_.setProgram(QStringLiteral("dbus-daemon"));
    daemon_.setArguments({ QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
        QStringLiteral("--print-address=1"), QStringLiteral("--address=unix:dir=") + folder_.path() });
    // Standard output then carries the address alone, and standard error is left for the problem
    // text.
    daemon_.setProcessChannelMode(QProcess::SeparateChannels);
    daemon_.start();
    if (!daemon_.waitForStarted(30000)) {
        problem_ = QStringLiteral("dbus-daemon did not start: ") + daemon_.errorString();
        return;
    }
    // The daemon prints its address once it listens.
    const QDeadlineTimer deadline(60000);
    QByteArray out;
    while (!out.contains('\n') && !deadline.hasExpired()) {
        // A daemon that has exited ends the wait at once instead of using up the minute.
        if (daemon_.state() != QProcess::Running)
            break;
        daemon_.waitForReadyRead(100);
        out += daemon_.readAllStandardOutput();
    }
    // Without a newline indexOf gives -1 and left returns nothing, so a half-printed address
    // counts as none.
    address_ = QString::fromUtf8(out.left(out.indexOf('\n'))).trimmed();
    if (address_.isEmpty())
        problem_ = QStringLiteral("dbus-daemon gave no address: ") + QString::fromUtf8(daemon_.readAllStandardError());
}

PrivateBus::~PrivateBus()
{
    for (const QString& name : std::as_const(names_))
        QDBusConnection::disconnectFromBus(name);
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(30000)) {
            daemon_.kill();
            daemon_.waitForFinished(30000);
        }
    }
}

QDBusConnection PrivateBus::connect(const QString& name)
{
    // Unique in the process: a connection of an earlier test may linger until its last copy goes.
    static int made = 0;
    // The count is shared by every PrivateBus: "reader" asked for twice gives "reader-1", then
    // "reader-2".
    const QString unique = QStringLiteral("%1-%2").arg(name).arg(++made);
    names_ << unique;
    return QDBusConnection::connectToBus(address_, unique);
}

} // namespace kestrove::test
