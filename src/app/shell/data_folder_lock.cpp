#include "data_folder_lock.h"

#include "support/atomic_file.h"
#include "support/data_root.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <QTimer>

namespace kestrove {

namespace {

// Who holds a lock or marked it leaving: the process id and the machine.
QByteArray holderText(qint64 pid, const QString& host)
{
    return QByteArray::number(pid) + '\n' + host.toUtf8() + '\n';
}

} // namespace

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
        // A mark left by a holder that has gone is no longer anyone's.
        QFile::remove(leavingFile());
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
        if (problem_ != alreadyOpenText || (deadline.hasExpired() && holderStays()))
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

void DataFolderLock::leaving()
{
    if (held())
        AtomicFile::write(leavingFile(), holderText(QCoreApplication::applicationPid(), QSysInfo::machineHostName()));
}

bool DataFolderLock::holderStays() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    // No lock file: the holder has just let go.
    if (!QLockFile(file_).getLockInfo(&pid, &host, &application))
        return false;
    QFile mark(leavingFile());
    return !mark.open(QIODevice::ReadOnly) || mark.readAll() != holderText(pid, host);
}

QString DataFolderLock::leavingFile() const
{
    return file_ + QStringLiteral(".leaving");
}

} // namespace kestrove
