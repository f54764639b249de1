#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace kestrove::test {

// The area's main test program run again as a helper in a role of its own (see
// helper_roles_test.cpp): a second process that holds the single-instance socket or the data-folder
// lock until it is killed.
class HelperProcess {
public:
    // `role` and its `argument` reach the helper through the environment.
    HelperProcess(const QString& role, const QString& argument, const QStringList& handOver = {});
    ~HelperProcess(); // kills it when it still runs

    // A variable of its environment, set before it starts.
    void set(const QString& variable, const QString& value);
    // Its stderr goes to `file` rather than to the test's own, to be read with errorLines().
    void keepErrorsIn(const QString& file);
    bool start();
    // Reads lines of its output until one equals `line`; false when it ended or took too long.
    bool waitForLine(const QString& line, std::chrono::milliseconds bound = std::chrono::seconds(60));
    // The lines that start with `prefix`, seen so far.
    QStringList linesStartingWith(const QString& prefix);
    // The lines of its stderr so far, once kept.
    QStringList errorLines() const;
    // Waits for its end; its exit code, or -1 when it crashed or did not end in time.
    int waitForExit(std::chrono::milliseconds bound = std::chrono::seconds(60));
    void kill(); // SIGKILL, and wait for it

    QProcess& process() { return process_; }

private:
    void readLines();

    QProcess process_;
    QString errors_;
    QStringList lines_;
    QByteArray partial_;
};

} // namespace kestrove::test
