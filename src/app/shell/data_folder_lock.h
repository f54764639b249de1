#pragma once

#include <QString>

#include <chrono>
#include <memory>

class QLockFile;

namespace kestrove {

// The application's hold on its data folder, so that two processes (two desktop sessions of one
// user, or a start that missed the running instance's socket) never work one visit queue. The
// hold ends with the process; a lock left by a process that died is taken over, however old, and
// one held by a live process never is.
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
    // The same, with the event loop running while it waits.
    bool takeOnceLeft(std::chrono::milliseconds wait);
    bool held() const;
    QString problem() const { return problem_; }

private:
    QString file_;
    std::unique_ptr<QLockFile> lock_;
    QString problem_;
};

} // namespace kestrove
