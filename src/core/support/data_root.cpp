#include "support/data_root.h"

#include <QDir>
#include <QMutex>
#include <QStandardPaths>

namespace kestrove::DataRoot {
namespace {

QMutex& lock()
{
    static QMutex mutex;
    return mutex;
}

QString& overridePath()
{
    static QString value;
    return value;
}

QString defaultPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Kestrove"));
}

} // namespace

QString path()
{
    QMutexLocker guard(&lock());
    return overridePath().isEmpty() ? defaultPath() : overridePath();
}

void setPath(const QString& folder)
{
    QMutexLocker guard(&lock());
    overridePath() = folder;
}

void reset()
{
    setPath({});
}

QString file(const QString& name)
{
    return QDir(path()).filePath(name);
}

QString ensureFolder(const QString& subfolder)
{
    const QString folder = subfolder.isEmpty() ? path() : file(subfolder);
    if (!QDir().mkpath(folder))
        return {};
    return folder;
}

} // namespace kestrove::DataRoot
