#pragma once

class QQmlEngine;

namespace kestrove {

// Lets `engine` import the application's own QML modules, which live in the resources under
// ":/qt/qml" (not yet a default import path in Qt 6.4); and tells a screen reader of its windows
// what quietMaking() says.
void useApplicationModules(QQmlEngine& engine);

} // namespace kestrove
