#include "session_tasks.h"

#include "session_view_model.h"

#include <QCoro/QCoroQml>

namespace kestrove {

SessionTasks::SessionTasks(SessionViewModel* session) : QObject(session), session_(session)
{
    // QML must know the task type before it is handed one.
    static const bool registered = [] {
        QCoro::Qml::registerTypes();
        return true;
    }();
    Q_UNUSED(registered);
}

QCoro::QmlTask SessionTasks::refreshCRM()
{
    return session_->refreshCRM();
}

QCoro::QmlTask SessionTasks::keepCRMFresh()
{
    return session_->keepCRMFresh();
}

QCoro::QmlTask SessionTasks::checkReadiness()
{
    return session_->checkReadiness();
}

QCoro::QmlTask SessionTasks::loadTeam()
{
    return session_->loadTeam();
}

QCoro::QmlTask SessionTasks::finishAll()
{
    return session_->finishAll();
}

QCoro::QmlTask SessionTasks::attachTypedReference()
{
    return session_->attachTypedReference();
}

QCoro::QmlTask SessionTasks::loadBuilderDeal(const QString& reference, bool comparing)
{
    return session_->loadBuilderDeal(reference, comparing);
}

} // namespace kestrove
