#include "session_tasks.h"

#include "session_view_model.h"

#include <QCoro/QCoroQml>

namespace kestrove {
namespace {

// What QML gets when it hands an operation something it cannot work on.
QCoro::Task<> nothing()
{
    co_return;
}

} // namespace

SessionTasks::SessionTasks(SessionViewModel* session) : QObject(session), session_(session)
{
    // QML must know the task type before it is handed one.
    static const bool registered = [] {
        QCoro::Qml::registerTypes();
        return true;
    }();
    Q_UNUSED(registered);
}

QCoro::QmlTask SessionTasks::attachTypedReference()
{
    return session_->attachTypedReference();
}

QCoro::QmlTask SessionTasks::loadBuilderDeal(const QString& reference, bool comparing)
{
    return session_->loadBuilderDeal(reference, comparing);
}

QCoro::QmlTask SessionTasks::fileTyped(const QString& text, const QVariant& pending)
{
    if (!pending.canConvert<PendingConfirmation>())
        return nothing();
    return session_->fileTyped(text, pending.value<PendingConfirmation>());
}

QCoro::QmlTask SessionTasks::loadUnplaced()
{
    return session_->loadUnplaced();
}

QCoro::QmlTask SessionTasks::place(const QString& text, const QVariant& visit)
{
    const std::optional<QueuedSession> record = recordOf<QueuedSessionRecord>(visit);
    return record ? session_->place(text, *record) : nothing();
}

QCoro::QmlTask SessionTasks::discardUnplaced(const QVariant& visit)
{
    const std::optional<QueuedSession> record = recordOf<QueuedSessionRecord>(visit);
    return record ? session_->discardUnplaced(*record) : nothing();
}

} // namespace kestrove
