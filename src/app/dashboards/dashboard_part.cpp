#include "dashboard_part.h"

namespace kestrove {

DashboardPart::DashboardPart(QObject* parent) : QObject(parent), now_(QDateTime::currentDateTime())
{
}

void DashboardPart::setSession(SessionViewModel* session)
{
    if (session_ == session)
        return;
    delete context_;
    session_ = session;
    if (session) {
        context_ = new QObject(this);
        follow(*session, context_);
    }
    Q_EMIT sessionChanged();
    Q_EMIT changed();
}

void DashboardPart::follow(SessionViewModel&, QObject*)
{
}

void DashboardPart::setNow(const QDateTime& now)
{
    if (now_ == now)
        return;
    now_ = now;
    Q_EMIT nowChanged();
    Q_EMIT changed();
}

} // namespace kestrove
