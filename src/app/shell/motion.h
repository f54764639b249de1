#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

// The window's springs, for entrances that settle as a released spring does.
class Motion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // How far a spring released at 0 toward 1 has come after `seconds`: `response` is its
    // undamped period in seconds, `damping` the fraction of critical damping (below 1 it passes
    // its target a little before it settles).
    Q_INVOKABLE static double spring(double seconds, double response, double damping);
    // Seconds until the spring stays within 0.1 % of its travel.
    Q_INVOKABLE static double settled(double response, double damping);
};

} // namespace kestrove
