#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

// Where the screens of the application's modules are, by type name, for the slots of the main
// window: a screen of a later module is placed by name and the slot stays empty until the module
// has it. A screen "Kestrove.Desk/RecordPanel" is the file RecordPanel.qml at the root of the
// module Kestrove.Desk.
class Screens : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Screens(QObject* parent = nullptr) : QObject(parent) { }

    // The screen's address in the resources, or empty when the application has no such screen.
    Q_INVOKABLE static QString address(const QString& type);
};

} // namespace kestrove
