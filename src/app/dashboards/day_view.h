#pragma once

#include "day_bookings.h"

#include "deal/hubspot_deal.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <QVariantList>

#include <optional>
#include <vector>

namespace kestrove::DayView {

// "Today" for today's date, else the day's full weekday name.
QString title(const QDateTime& day, const QDateTime& now, const QTimeZone& zone, const QLocale& locale);
// The day in the locale's abbreviated date: "12 Dec 2025".
QString dateLine(const QDateTime& day, const QTimeZone& zone, const QLocale& locale);

// The same clock time `n` calendar days on (a daylight-saving change in between moves the instant,
// not the clock time); none when the calendar has no such day.
std::optional<QDateTime> step(const QDateTime& day, int n, const QTimeZone& zone);

// "3/5 in", and whether every booking has arrived; none without bookings.
std::optional<QString> arrivedCount(const std::vector<HubSpotDeal>& deals);
bool allArrived(const std::vector<HubSpotDeal>& deals);

// The booking's slot text, else "—".
QString slot(const HubSpotDeal& deal);
// The customer's name, else the deal reference.
QString name(const HubSpotDeal& deal);
// The first three products sold on the deal joined by " · "; empty when none was sold.
QString sold(const HubSpotDeal& deal);

// The card without bookings.
QString emptyText(bool repChosen, const std::optional<QString>& problem);

} // namespace kestrove::DayView

namespace kestrove {

// The day view over the controller's one loaded day. It keeps the day it shows (any moment of it;
// the present at first), which only its stepper moves. Shown, it reads that day's bookings, and
// reads again when the day moves and, whatever was read, when the rep changes.
class DayModel : public BookedDayModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QDateTime day READ day WRITE setDay NOTIFY dayChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString dateLine READ dateLine NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString arrivedCount READ arrivedCount NOTIFY changed) // "3/5 in", or empty
    Q_PROPERTY(bool allArrived READ allArrived NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
    // Objects with what DayBookings::row gives and slot, name and sold.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)

public:
    explicit DayModel(QObject* parent = nullptr);

    QDateTime day() const { return day_; }
    void setDay(const QDateTime& day);

    QString title() const;
    QString dateLine() const;
    QString arrivedCount() const;
    bool allArrived() const;
    bool empty() const;
    QString emptyText() const;
    QVariantList rows() const { return rows_; }

    // The day `n` calendar days on; back to the present.
    Q_INVOKABLE void step(int n);
    Q_INVOKABLE void today();

Q_SIGNALS:
    void dayChanged();
    void rowsChanged();

protected:
    QDateTime wantedDay() const override;
    void follow(SessionViewModel& session, QObject* context) override;
    void appear(SessionViewModel& session) override;

private:
    void refresh();

    QDateTime day_;
    std::vector<HubSpotDeal> deals_;
    QVariantList rows_;
};

} // namespace kestrove
