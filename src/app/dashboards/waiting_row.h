#pragma once

#include "clocked_model.h"

#include "accounts/team.h"
#include "hubspot/waiting_customer.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QUrl>
#include <QVariant>

#include <optional>

namespace kestrove::WaitingRow {

// Whole minutes from one moment to another, cut toward zero (negative when `to` comes first).
qint64 minutesBetween(const QDateTime& from, const QDateTime& to);

// The badge's figure: minutes since the greeting when there is one (negative for a greeting
// after `now`), else minutes waited since check-in, never below 0.
qint64 minutes(const WaitingCustomer& person, const std::optional<Team::Greeting>& greeting, const QDateTime& now);

// The badge's colour, a colour of `Style`: "good" once greeted; else by the minutes waited,
// "accent" under 20, "warning" to 39, "recording" from 40.
QString tone(const WaitingCustomer& person, const std::optional<Team::Greeting>& greeting, const QDateTime& now);

// The customer's name, else the deal reference.
QString name(const WaitingCustomer& person);

// "with " and the rep who greeted, "with a rep" when the greeting names nobody, or "in at " and
// the check-in's time of day.
QString status(const WaitingCustomer& person, const std::optional<Team::Greeting>& greeting, const QTimeZone& zone,
    const QLocale& locale);

// The Start button's help.
QString startHelp(const WaitingCustomer& person);

// The row menu's items, in order ("" for a divider); the deal's CRM page only when it is `linked`.
QStringList menu(bool linked);

// The state of the deal's test-drive address, when there is one to show.
std::optional<QString> state(const WaitingCustomer& person);

} // namespace kestrove::WaitingRow

namespace kestrove {

// One waiting customer's row over the controller's greetings, at the floor panel's `now`.
class WaitingRowModel : public ClockedModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant person READ person WRITE setPerson NOTIFY personChanged) // a WaitingCustomerRecord
    Q_PROPERTY(bool greeted READ greeted NOTIFY changed)
    Q_PROPERTY(qint64 minutes READ minutes NOTIFY changed)
    Q_PROPERTY(QString tone READ tone NOTIFY changed) // a colour of Style
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString reference READ reference NOTIFY changed)
    Q_PROPERTY(QVariant state READ state NOTIFY changed) // text, or undefined
    Q_PROPERTY(QString startHelp READ startHelp NOTIFY changed)
    Q_PROPERTY(QUrl image READ image NOTIFY changed) // empty without one
    Q_PROPERTY(QUrl listing READ listing NOTIFY changed) // empty without a web address
    Q_PROPERTY(QUrl dealPage READ dealPage NOTIFY changed) // empty when it cannot be formed
    Q_PROPERTY(QStringList menu READ menu NOTIFY changed)
    // Start can be pressed: nobody is being recorded.
    Q_PROPERTY(bool canStart READ canStart NOTIFY canStartChanged)

public:
    explicit WaitingRowModel(QObject* parent = nullptr);

    QVariant person() const { return person_; }
    void setPerson(const QVariant& person);

    bool greeted() const { return greeting().has_value(); }
    qint64 minutes() const;
    QString tone() const;
    QString name() const;
    QString status() const;
    QString reference() const;
    QVariant state() const;
    QString startHelp() const;
    QUrl image() const;
    QUrl listing() const;
    QUrl dealPage() const;
    QStringList menu() const;
    bool canStart() const;

    // Sits down with the customer: the desk starts them, and once started they are greeted.
    Q_INVOKABLE void start();
    // The test drive is done.
    Q_INVOKABLE void markDone();

Q_SIGNALS:
    void personChanged();
    void canStartChanged();

protected:
    void follow(SessionViewModel& session, QObject* context) override;

private:
    std::optional<Team::Greeting> greeting() const;

    QVariant person_;
    WaitingCustomer record_;
};

} // namespace kestrove
