#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

// Outlines as SVG path data for Shapes, which in this Qt has no rounded rectangle of its own.
class Outline : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // A rounded rectangle, the radius kept within half the shorter side.
    static QString roundedRect(double x, double y, double width, double height, double radius);
    // The band `line` wide just inside a rounded rectangle's edge, for an odd-even fill.
    Q_INVOKABLE static QString innerEdge(double width, double height, double radius, double line);
};

} // namespace kestrove
