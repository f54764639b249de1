#pragma once

class QQmlEngine;

namespace kestrove {

// Lets `engine` import every QML module of the application (Kestrove.Design, Kestrove.Desk, …),
// which are linked in statically and live in the resources under ":/qt/qml".
void importApplicationModules(QQmlEngine& engine);

// Does nothing; a program that calls it has every module's registration linked in.
void linkApplicationModules();

} // namespace kestrove
