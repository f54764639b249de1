#include "startup_tasks.h"

namespace kestrove {

void StartupTasks::start()
{
    if (started_)
        return;
    started_ = true;
    for (const Entry& entry : table_) {
        if (entry.start)
            entry.start(); // runs to its first wait, then goes on by itself
    }
}

} // namespace kestrove
