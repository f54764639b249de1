#include "screens.h"

#include <QFile>
#include <QRegularExpression>

namespace kestrove {

QString Screens::address(const QString& type)
{
    // "Kestrove.<Module>/<Type>": module and type are plain names, so no name reaches outside the
    // modules' folders.
    static const QRegularExpression name(QStringLiteral("^Kestrove\\.([A-Z][A-Za-z]*)/([A-Z][A-Za-z0-9]*)$"));
    const QRegularExpressionMatch match = name.match(type);
    if (!match.hasMatch())
        return {};
    const QString file = QStringLiteral(":/qt/qml/Kestrove/%1/%2.qml").arg(match.captured(1), match.captured(2));
    if (!QFile::exists(file))
        return {};
    return QStringLiteral("qrc") + file;
}

} // namespace kestrove
