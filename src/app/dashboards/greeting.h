#pragma once

#include "clocked_model.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

namespace kestrove::Greeting {

// "Good morning" before noon, "Good afternoon" to the end of the 16th hour, "Good evening" from
// 17; then ", " and the rep's first name when the name has one (pieces split at spaces only).
QString salutation(int hour, const QString& repName);

// The greeting row's two lines at `now`.
QString salutation(const QDateTime& now, const QTimeZone& zone, const QString& repName);
QString dateLine(const QDateTime& now, const QTimeZone& zone, const QLocale& locale);

} // namespace kestrove::Greeting

namespace kestrove {

// The greeting row's texts. Both read the wall clock whenever they are read; the screen's
// 30-second `now` and a change of the rep's name announce a new reading.
class GreetingModel : public ClockedModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString salutation READ salutation NOTIFY changed)
    Q_PROPERTY(QString dateLine READ dateLine NOTIFY changed)

public:
    using ClockedModel::ClockedModel;

    QString salutation() const;
    QString dateLine() const;

protected:
    void follow(SessionViewModel& session, QObject* context) override;
};

} // namespace kestrove
