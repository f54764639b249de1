#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

// The rules of the visit results for QML: each call hands a record wrapper back to the C++ rule that
// decides the text.
class ResultTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // When a recording was made ("Today at 3:07 pm"), against the clock of this computer.
    Q_INVOKABLE QString recorded(const QDateTime& date) const;
    // The time alone, hours and minutes.
    Q_INVOKABLE QString time(const QDateTime& date) const;
    // Whether a typed reference has something left once spaces and tabs are off its ends.
    Q_INVOKABLE bool canFile(const QString& typed) const;
    // A reference as the unplaced sheet's field keeps it: upper-cased.
    Q_INVOKABLE QString typedReference(const QString& text) const;
    // The length text of a queued visit's recording (a QueuedSessionRecord).
    Q_INVOKABLE QString length(const QVariant& visit) const;
    // A candidate deal's line: the customer's name, else the deal's whole name (a DealRecord).
    Q_INVOKABLE QString dealName(const QVariant& deal) const;
    // The screen reader's name of a candidate deal's row (a DealRecord) on the card of `visit`.
    Q_INVOKABLE QString candidateName(const QVariant& deal, const QString& visit) const;
};

} // namespace kestrove
