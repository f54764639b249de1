#pragma once

#include "hubspot/sales_person.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace kestrove {

class SessionViewModel;

// Gives a booked test drive to a sales person: the one CRM write the manager board makes itself.
// It writes the deal's new owner, then reads the board's day again so the row shows the CRM's
// answer, the write's failure included.
class Assigner {
public:
    // The day the board shows now, as its site's state code and the day's start; none while the
    // board shows no diary or is gone.
    struct Day {
        QString state;
        QDateTime day;
    };
    using BoardDay = std::function<std::optional<Day>()>;
    // Reads one day's bookings into the controller.
    using Reload = std::function<QCoro::Task<>(QString state, QDateTime day)>;

    Assigner(SessionViewModel& session, BoardDay boardDay, Reload reload);

    // Writes `person` as the owner of the deal `dealID`. Nothing happens without a CRM token or
    // while the seat is below a manager's. `assigning` names the deal until the day is read again.
    QCoro::Task<> assign(QString dealID, SalesPerson person);

private:
    QPointer<SessionViewModel> session_;
    BoardDay boardDay_;
    Reload reload_;
};

} // namespace kestrove
