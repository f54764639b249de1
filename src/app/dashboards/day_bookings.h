#pragma once

#include "clocked_model.h"

#include "deal/hubspot_deal.h"

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace kestrove::DayBookings {

// What a screen naming one day shows of the controller's one loaded day. The controller holds the
// bookings of one day at a time (whichever screen asked last), says which day they are, and why
// the last day asked for could not be read.
struct Shown {
    std::vector<HubSpotDeal> deals; // only the bookings of the day the screen names
    bool loading = false; // being read, or another day's list is held
    bool unread = false; // the day is still to be read: nothing is known of it, only the spinner shows
    std::optional<QString> problem; // shown in place of the empty text

    bool empty() const { return deals.empty(); }
    // Whether the empty text shows: a day read with no bookings, or one that could not be read.
    bool saysEmpty() const { return deals.empty() && !unread; }
};

// `readable`: a rep is chosen and the CRM can be asked, so the day will be read.
Shown shown(const std::vector<HubSpotDeal>& held, const std::optional<QDateTime>& heldDay, bool dayLoading,
    const std::optional<QString>& dayProblem, const QDateTime& wantedDay, bool readable);

// How many of the bookings have arrived.
qsizetype arrived(const std::vector<HubSpotDeal>& deals);

// The customer's name, else `fallback`.
QString nameOr(const HubSpotDeal& deal, const QString& fallback);

// What every booking row gives its screen: the deal (a DealRecord, for the controller's
// operations), its id and reference, its car's photo and listing (web addresses only, else empty),
// its page in the CRM web app (undefined when none can be formed) and whether the customer arrived.
QVariantMap row(const HubSpotDeal& deal, const QString& portalID);

// Starts the booked customer at the desk: the reference goes into the desk's entry, then a new
// customer (not a walk-up) starts recording on it. Nothing while the desk records.
void start(SessionViewModel& session, const HubSpotDeal& deal);

} // namespace kestrove::DayBookings

namespace kestrove {

// The part of a screen that names one day and lists the controller's bookings of it.
class BookedDayModel : public ClockedModel {
    Q_OBJECT
    QML_ANONYMOUS
    // A booking can be started: nobody is being recorded.
    Q_PROPERTY(bool canStart READ canStart NOTIFY canStartChanged)

public:
    explicit BookedDayModel(QObject* parent = nullptr);

    // Starts the customer of a booking row's deal (a DealRecord).
    Q_INVOKABLE void start(const QVariant& deal);
    bool canStart() const;

    // The part's day is being read, or is still to be read.
    bool loading() const { return shown().loading; }

protected:
    // The first moment of the day the screen names: by default the day of `now`.
    virtual QDateTime wantedDay() const;
    DayBookings::Shown shown() const;
    bool repChosen() const;

    void follow(SessionViewModel& session, QObject* context) override;

Q_SIGNALS:
    void canStartChanged();
};

} // namespace kestrove
