#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

// Elapsed-time text, for the window header and the customer strip: "12:34" below an hour,
// "1:02:05" from one hour on, hours unbounded. In C++ `Clock::text(seconds)`; in QML, with
// `import Kestrove.Desk`, `Clock.text(seconds)`.
class Clock : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Clock(QObject* parent = nullptr) : QObject(parent) { }

    // Seconds are cut toward zero; a negative or non-finite time reads "00:00".
    Q_INVOKABLE static QString text(double seconds);
};

} // namespace kestrove
