#include "unused_port.h"

#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>

#include <stdexcept>

namespace kestrove::fakes {

namespace {

// The lowest port the system hands out for "any port" (32768 unless the machine says otherwise).
int firstEphemeralPort()
{
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const int first = QString::fromLatin1(range.readAll()).simplified().section(QLatin1Char(' '), 0, 0).toInt(&ok);
        if (ok && first > 2048)
            return first;
    }
    return 32768;
}

} // namespace

quint16 unusedPort()
{
    const int end = firstEphemeralPort();
    const int start = qMax(1024, end - 12000);
    for (int attempt = 0; attempt < 200; ++attempt) {
        const auto port = quint16(QRandomGenerator::global()->bounded(start, end));
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
    throw std::runtime_error("no unused port on 127.0.0.1");
}

} // namespace kestrove::fakes
