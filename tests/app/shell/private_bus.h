#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kestrove::test {

// A session bus of the test's own: a dbus-daemon in a temporary folder, ended with the object, so
// nothing reaches the user's bus. Connections made here are closed first.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start; then problem() says why.
    QString address() const { return address_; }
    QString problem() const { return problem_; }

    // A new connection to the bus, under a name of its own.
    QDBusConnection connect(const QString& name);

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
    QString problem_;
    QStringList names_;
};

} // namespace kestrove::test
