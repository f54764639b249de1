#include "data_folder_lock.h"

#include "support/data_root.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLockFile>
#include <QTimer>

namespace kestrove {

DataFolderLock::DataFolderLock(QString file) : file_(std::move(file)) { }

DataFolderLock::~DataFolderLock() = default;

QString DataFolderLock::defaultFile()
{
    return DataRoot::file(QStringLiteral("Kestrove.lock"));
}

bool DataFolderLock::take(std::chrono::milliseconds wait)
{
    if (held())
        return true;
    if (DataRoot::ensureFolder().isEmpty()) {
        problem_ = QStringLiteral("The folder %1 could not be made.").arg(DataRoot::path());
        return false;
    }
    lock_ = std::make_unique<QLockFile>(file_);
    // Never stale by age: a long day at the desk must not let a second process in. A lock whose
    // process is gone is stale all the same.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(int(wait.count()))) {
        problem_.clear();
        return true;
    }
    problem_ = lock_->error() == QLockFile::LockFailedError
        ? alreadyOpenText
        : QStringLiteral("The lock file %1 could not be written.").arg(file_);
    lock_.reset();
    return false;
}

bool DataFolderLock::takeOnceLeft(std::chrono::milliseconds wait)
{
    const QDeadlineTimer deadline(wait);
    for (;;) {
        if (take())
            return true;
        if (problem_ != alreadyOpenText || deadline.hasExpired())
            return false;
        // The lock file says nothing when it frees: look again shortly.
        QEventLoop pause;
        QTimer::singleShot(100, &pause, &QEventLoop::quit);
        pause.exec();
    }
}

bool DataFolderLock::held() const
{
    return lock_ && lock_->isLocked();
}

} // namespace kestrove
