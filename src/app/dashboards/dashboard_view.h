#pragma once

#include "loading_model.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

namespace kestrove {

// When the dashboard reads what it shows. Shown, it reads the follow-ups, a peek at the floor,
// the rep's showroom and today's bookings, in that order; another rep brings today's bookings
// afresh, then the follow-ups. The floor is watched while its list is open, the dashboard shown
// and a window of the application can be seen.
class DashboardModel : public LoadingModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool floorOpen READ floorOpen WRITE setFloorOpen NOTIFY floorOpenChanged)
    // A refresh's read of the follow-ups has not ended.
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    explicit DashboardModel(QObject* parent = nullptr);
    ~DashboardModel() override;

    bool floorOpen() const { return floorOpen_; }
    void setFloorOpen(bool open);
    bool refreshing() const { return refreshing_; }

    // Reads the follow-ups afresh; nothing while a refresh is still reading.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void floorOpenChanged();
    void refreshingChanged();

protected:
    void follow(SessionViewModel& session, QObject* context) override;
    void appear(SessionViewModel& session) override;
    void disappear() override;

private:
    // Today's bookings afresh, then the follow-ups: both were the previous rep's.
    QCoro::Task<> readAnotherRep(SessionViewModel& session);
    QCoro::Task<> refreshFollowUps(SessionViewModel& session);
    // Starts or stops the floor's watch as the conditions for it now stand.
    void watchFloor();
    void stopWatchingFloor();

    bool floorOpen_ = false;
    bool refreshing_ = false;
    // The controller whose floor is being watched, while it is.
    QPointer<SessionViewModel> watching_;
};

} // namespace kestrove
