#include "support/diagnostic_log.h"

#include <QByteArray>

#include <cerrno>
#include <unistd.h>

namespace kestrove {

void diagnose(const QString& message)
{
    if (qgetenv("KESTROVE_VERBOSE") == "1")
        diagnoseAlways(message);
}

void diagnoseAlways(const QString& message)
{
    const QByteArray line = QStringLiteral("[summary] ").toUtf8() + message.toUtf8() + '\n';
    // One write call for the whole line, so lines from other threads never interleave within it.
    const char* data = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        left -= written;
    }
}

} // namespace kestrove
