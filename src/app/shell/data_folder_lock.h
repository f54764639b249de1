#pragma once

#include <QString>

#include <chrono>
#include <memory>

class QLockFile;

namespace kestrove {

// The application's hold on its data folder, so that two processes (two desktop sessions of one
// user, or a start that missed the running instance's socket) never work one visit queue. The
// hold ends with the process; a lock left by a process that died is taken over, however old. A
// holder that is quitting says so (leaving()), and a start waits for it to be gone however long
// its quit takes.
class DataFolderLock {
public:
    static inline const QString alreadyOpenText = QStringLiteral("Kestrove is already open.");

    // `file` defaults to "Kestrove.lock" in the data folder.
    explicit DataFolderLock(QString file = defaultFile());
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    static QString defaultFile();

    // True when this process holds the folder now; false when a live process still does after
    // `wait`, or the lock could not be written (problem() says which).
    bool take(std::chrono::milliseconds wait = {});
    // The same, but a holder that is leaving is waited for until it is gone, however long that
    // takes; one that is not, up to `wait`. The event loop runs meanwhile.
    bool takeOnceLeft(std::chrono::milliseconds wait);
    bool held() const;
    // Marks this process's hold as ending with the process: from now on a start waits for it.
    void leaving();
    QString problem() const { return problem_; }

private:
    QString leavingFile() const;
    // Whether a process holds the folder that has not marked itself leaving.
    bool holderStays() const;

    QString file_;
    std::unique_ptr<QLockFile> lock_;
    QString problem_;
};

} // namespace kestrove
