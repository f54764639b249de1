#include "qml_modules.h"

#include "quiet_making.h"

#include <QQmlEngine>

namespace kestrove {

void useApplicationModules(QQmlEngine& engine)
{
    const QString resources = QStringLiteral("qrc:/qt/qml");
    if (!engine.importPathList().contains(resources))
        engine.addImportPath(resources);
    quietMaking();
}

} // namespace kestrove
