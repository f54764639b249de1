#include "dashboard_view.h"

#include "motion.h"
#include "session_view_model.h"

#include <QDateTime>

namespace kestrove {

DashboardModel::DashboardModel(QObject* parent) : LoadingModel(parent)
{
    connect(Motion::shared(), &Motion::animatingChanged, this, &DashboardModel::watchFloor);
}

DashboardModel::~DashboardModel()
{
    stopWatchingFloor();
}

void DashboardModel::setFloorOpen(bool open)
{
    if (floorOpen_ == open)
        return;
    floorOpen_ = open;
    Q_EMIT floorOpenChanged();
    watchFloor();
}

void DashboardModel::follow(SessionViewModel& session, QObject* context)
{
    connect(session.settings(), &SettingsState::ownerIDChanged, context, [this, &session] {
        if (active())
            readAnotherRep(session);
    });
}

void DashboardModel::appear(SessionViewModel& session)
{
    session.loadFollowUps(false);
    session.peekAtFloor();
    session.loadSite();
    session.loadDay(QDateTime::currentDateTime(), false);
    watchFloor();
}

void DashboardModel::disappear()
{
    stopWatchingFloor();
}

void DashboardModel::watchFloor()
{
    const bool watch = active() && floorOpen_ && Motion::shared()->animating();
    if (watch == bool(watching_))
        return;
    if (watch) {
        watching_ = session();
        watching_->watchTheFloor();
    } else {
        stopWatchingFloor();
    }
}

void DashboardModel::stopWatchingFloor()
{
    if (watching_)
        watching_->stopWatchingTheFloor();
    watching_.clear();
}

void DashboardModel::refresh()
{
    if (SessionViewModel* session = this->session(); session && !refreshing_)
        refreshFollowUps(*session);
}

QCoro::Task<> DashboardModel::readAnotherRep(SessionViewModel& session)
{
    const QPointer<DashboardModel> self(this);
    co_await session.loadDay(QDateTime::currentDateTime(), true);
    // The follow-ups are read for the screen that asked, while it is there.
    if (self && self->session() == &session)
        co_await session.loadFollowUps(true);
}

QCoro::Task<> DashboardModel::refreshFollowUps(SessionViewModel& session)
{
    const QPointer<DashboardModel> self(this);
    refreshing_ = true;
    Q_EMIT refreshingChanged();
    co_await session.loadFollowUps(true);
    if (!self)
        co_return;
    refreshing_ = false;
    Q_EMIT refreshingChanged();
}

} // namespace kestrove
