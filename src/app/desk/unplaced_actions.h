#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

class SessionViewModel;

// What a row of the unplaced sheet asks of the controller beyond its operations.
class UnplacedActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // "Try again": the worker takes the visit back as new, then the list is read again, which
    // drops the row.
    Q_INVOKABLE void tryAgain(kestrove::SessionViewModel* session, const QVariant& visit) const;
    // Whether `placing` (the controller's, an id or undefined) is this visit's (a QueuedSessionView).
    Q_INVOKABLE bool isPlacing(const QVariant& placing, const QVariant& visit) const;
};

} // namespace kestrove
