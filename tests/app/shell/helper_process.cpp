/*
 * Runs a second test process whose role travels in its environment, and follows it through the
 * lines it prints. The constructor prepares the process; set() and keepErrorsIn() change that
 * preparation, so they come before start(). Output is taken in through readLines() when a caller
 * waits or asks, and stays in lines_, so a line seen once is found again by later calls.
 */
#include "helper_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>

namespace kestrove::test {

HelperProcess::HelperProcess(const QString& role, const QString& argument, const QStringList& handOver)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KESTROVE_SHELL_HELPER"), role);
    environment.insert(QStringLiteral("KESTROVE_SHELL_HELPER_ARGUMENT"), argument);
    // The helper splits this at newlines and skips empty parts, so an argument that is empty or
    // holds a newline does not arrive as given.
    environment.insert(QStringLiteral("KESTROVE_SHELL_HELPER_HAND_OVER"), handOver.join(u'\n'));
    process_.setProcessEnvironment(environment);
#ifdef KESTROVE_SHELL_HELPERS
    process_.setProgram(QStringLiteral(KESTROVE_SHELL_HELPERS));
#else
    process_.setProgram(QCoreApplication::applicationFilePath());
#endif
    process_.setArguments({ QStringLiteral("--gtest_filter=ShellHelper.Run") });
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

HelperProcess::~HelperProcess()
{
    if (process_.state() != QProcess::NotRunning)
        kill();
}

void HelperProcess::set(const QString& variable, const QString& value)
{
    QProcessEnvironment environment = process_.processEnvironment();
    environment.insert(variable, value);
    process_.setProcessEnvironment(environment);
}

void HelperProcess::keepErrorsIn(const QString& file)
{
    errors_ = file;
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.setStandardErrorFile(file);
}

QStringList HelperProcess::errorLines() const
{
    QFile file(errors_);
    if (errors_.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

bool HelperProcess::start()
{
    process_.start();
    return process_.waitForStarted(30000);
}

void HelperProcess::readLines()
{
    partial_ += process_.readAllStandardOutput();
    qsizetype end;
    // A read may stop inside a line: from "first\nrec", "first" is stored and "rec" stays in
    // partial_ until its newline comes.
    while ((end = partial_.indexOf('\n')) >= 0) {
        lines_ << QString::fromUtf8(partial_.left(end));
        partial_.remove(0, end + 1);
    }
}

bool HelperProcess::waitForLine(const QString& line, std::chrono::milliseconds bound)
{
    const QDeadlineTimer deadline(bound);
    for (;;) {
        // Reading comes before the check for an ended process, so the last lines of a helper that
        // has exited still count.
        readLines();
        if (lines_.contains(line))
            return true;
        if (process_.state() == QProcess::NotRunning || deadline.hasExpired())
            return false;
        process_.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
}

QStringList HelperProcess::linesStartingWith(const QString& prefix)
{
    readLines();
    QStringList found;
    for (const QString& line : lines_) {
        if (line.startsWith(prefix))
            found << line;
    }
    return found;
}

int HelperProcess::waitForExit(std::chrono::milliseconds bound)
{
    // waitForFinished() also returns false for a process that had already ended, so only one still
    // running counts as late.
    if (!process_.waitForFinished(int(bound.count())) && process_.state() != QProcess::NotRunning)
        return -1;
    readLines();
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

void HelperProcess::kill()
{
    process_.kill();
    process_.waitForFinished(30000);
}

} // namespace kestrove::test
