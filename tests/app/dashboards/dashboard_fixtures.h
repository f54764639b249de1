/*
 * Builds ready-made customers, deals, greetings and pay for the dashboard tests, so that a test
 * names only the values it is about. Moments come from at(), which pins the day and the zone, and
 * the results don't hang on the clock or zone of the machine. The deal helpers take a deal and
 * return a changed copy, so they can be nested, as in arrived(bookedAt(deal("1", "AB12"), at(9))).
 */
#pragma once

// Small makers of the records the dashboard's rules read, at fixed moments in a fixed zone.

#include "accounts/team.h"
#include "boards/commission_statement.h"
#include "deal/hubspot_deal.h"
#include "hubspot/follow_up.h"
#include "hubspot/waiting_customer.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace kestrove::test {

// Brisbane keeps UTC+10 all year, so at(12) is 02:00 UTC and no hour is skipped or doubled.
inline QTimeZone brisbane()
{
    return QTimeZone("Australia/Brisbane");
}

inline QLocale australian()
{
    return QLocale(QLocale::English, QLocale::Australia);
}

// A moment of Tuesday 12 December 2028 in Brisbane.
inline QDateTime at(int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2028, 12, 12), QTime(hour, minute, second), brisbane());
}

// The reference follows from the id: "7" gives "REF7". State and customer stay unset unless given.
inline WaitingCustomer waitingSince(const QString& id, const QDateTime& checkedInAt,
    std::optional<QString> state = std::nullopt, std::optional<QString> customer = std::nullopt)
{
    WaitingCustomer person;
    person.id = id;
    person.reference = QStringLiteral("REF") + id;
    person.customer = std::move(customer);
    person.checkedInAt = checkedInAt;
    person.state = std::move(state);
    return person;
}

inline Team::Greeting greeting(const QString& deal, const QDateTime& at, std::optional<QString> rep = std::nullopt)
{
    return { deal, at, std::move(rep) };
}

// A deal named "<reference> - <customer>" (just the reference when `customer` is empty).
inline HubSpotDeal deal(const QString& id, const QString& reference, const QString& customer = QString())
{
    return HubSpotDeal(id, customer.isEmpty() ? reference : reference + QStringLiteral(" - ") + customer,
        std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, std::nullopt);
}

// The deal comes in by value, so the caller's own deal keeps its booking.
inline HubSpotDeal bookedAt(HubSpotDeal deal, const QDateTime& moment)
{
    deal.bookedAt = moment;
    return deal;
}

inline HubSpotDeal arrived(HubSpotDeal deal)
{
    deal.testDriveStatus = QStringLiteral("Checked-In");
    return deal;
}

// Pass std::nullopt for a person without a check-in; there is no default, so each test has to
// decide.
inline FollowUp followUp(const QString& id, std::optional<QDateTime> checkedIn)
{
    FollowUp person;
    person.id = id;
    person.name = QStringLiteral("Person ") + id;
    person.checkedIn = std::move(checkedIn);
    return person;
}

// A month of two sold deals, each with its working and a product it missed.
inline CommissionStatement twoDeals()
{
    // The totals agree with the deals below: two at 1500 make 3000, and a share of 0.1 of that is
    // 300. Change them together.
    CommissionStatement pay;
    pay.cars = 2;
    pay.carMargin = 3000;
    pay.share = 0.1;
    pay.incentive = 300;
    for (const char* id : { "101", "102" }) {
        CommissionStatement::Earning earning;
        earning.id = QString::fromLatin1(id);
        earning.customer = QStringLiteral("Customer ") + earning.id;
        earning.carMargin = 1500;
        earning.working = { { QStringLiteral("The car"), 1500 } };
        earning.missed = { { QStringLiteral("Tint"), 300 } };
        pay.deals.push_back(earning);
    }
    pay.byProduct = { { QStringLiteral("The car itself"), QString(), 3000 } };
    return pay;
}

} // namespace kestrove::test
