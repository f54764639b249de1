#pragma once

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace kestrove {

// The work that starts when the window first shows, signed in or not: each entry starts its own
// task, in the table's order, and none waits for another (they interleave where they wait). The
// table starts once for the whole run: hiding and showing the window again starts nothing.
class StartupTasks {
public:
    struct Entry {
        QString name;
        // Starts the task and gives it back running; it is left to run to its end (the loops among
        // them end with the objects they belong to, at quit).
        std::function<QCoro::Task<>()> start;
    };

    explicit StartupTasks(QList<Entry> table = {}) : table_(std::move(table)) { }

    void setTable(QList<Entry> table) { table_ = std::move(table); }
    const QList<Entry>& table() const { return table_; }

    // Starts every entry, the first time only.
    void start();
    bool started() const { return started_; }

private:
    QList<Entry> table_;
    bool started_ = false;
};

} // namespace kestrove
