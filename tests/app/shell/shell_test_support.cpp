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

QString promiseTypedOn(qsizetype keys)
{
    const QString sentence = QStringLiteral("Full tank, tinted windows and a service before pickup. ");
    return sentence.repeated(keys / sentence.size() + 1).left(keys);
}

} // namespace kestrove::test
