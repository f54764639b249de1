#pragma once

#include "day_bookings.h"

#include "deal/hubspot_deal.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QVariantList>

#include <optional>
#include <vector>

namespace kestrove::TodayBookings {

// One hour's bookings; hour 99 holds those without an hour.
struct Hour {
    int hour = 0;
    QString label; // "12 am", "9 am", "12 pm", "2 pm", "No time"
    bool now = false; // the current hour
    std::vector<HubSpotDeal> deals; // in the order of the day's list
};

inline constexpr int noHour = 99;

// The hour of the day, 0 to 23, a deal is booked for in `zone`: that of its booked moment, else
// the start of its booking slot's text.
std::optional<int> bookedHour(const HubSpotDeal& deal, const QTimeZone& zone);

// "12 am", "9 am", "12 pm", "2 pm".
QString label(int hour);

// The bookings by hour, hours ascending, each keeping the list's order; those without an hour last
// under "No time".
std::vector<Hour> hours(const std::vector<HubSpotDeal>& deals, int currentHour, const QTimeZone& zone);

// The header's count, "2 of 5 in"; none without bookings.
std::optional<QString> count(const std::vector<HubSpotDeal>& deals);

// The body without bookings.
QString emptyText(bool repChosen, const std::optional<QString>& problem);

// The row's first line: the customer, else the deal's name; and the booked time in the locale's
// short form when there is a booked moment.
QString name(const HubSpotDeal& deal);
std::optional<QString> bookedTime(const HubSpotDeal& deal, const QTimeZone& zone, const QLocale& locale);

QString startHelp(const HubSpotDeal& deal);

// The row menu's items, in order ("" for a divider); the deal's CRM page only when it is `linked`.
QStringList menu(const HubSpotDeal& deal, bool linked);

} // namespace kestrove::TodayBookings

namespace kestrove {

// Today's bookings on the dashboard: the day of the dashboard's `now`, whose hour is highlighted.
class TodayBookingsModel : public BookedDayModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString count READ count NOTIFY changed) // "2 of 5 in", or empty
    Q_PROPERTY(bool allIn READ allIn NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    // Objects with hour, label, now and rows; each row has what DayBookings::row gives and name,
    // time (text or undefined), startHelp and menu.
    Q_PROPERTY(QVariantList hours READ hours NOTIFY hoursChanged)

public:
    explicit TodayBookingsModel(QObject* parent = nullptr);

    QString count() const;
    bool allIn() const;
    bool empty() const;
    QString emptyText() const;
    QVariantList hours() const { return hours_; }

Q_SIGNALS:
    void hoursChanged();

private:
    void refresh();

    std::vector<HubSpotDeal> deals_;
    int currentHour_ = -1;
    QVariantList hours_;
};

} // namespace kestrove
