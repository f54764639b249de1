#include "shell_test_support.h"

#include <QDir>
#include <QFile>

namespace kestrove::test {

QString kestroveProgram()
{
    return QStringLiteral(KESTROVE_EXECUTABLE);
}

QString runtimeFolder(const QString& root)
{
    const QString folder = QDir(root).filePath(QStringLiteral("run"));
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

} // namespace kestrove::test
