#include "session_tasks.h"

#include "session_view_model.h"

#include <QCoro/QCoroQml>

namespace kestrove {
namespace {

// A text from QML: none for undefined, null or the empty text.
std::optional<QString> optionalText(const QVariant& value)
{
    const QString text = value.toString();
    return value.isNull() || text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// A date from QML: none for undefined, null or anything that is not a valid date.
std::optional<QDateTime> optionalDate(const QVariant& value)
{
    const QDateTime date = value.toDateTime();
    return date.isValid() ? std::optional<QDateTime>(date) : std::nullopt;
}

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
    const std::optional<QueuedSession> record = recordOf<QueuedSessionView>(visit);
    return record ? session_->place(text, *record) : nothing();
}

QCoro::QmlTask SessionTasks::discardUnplaced(const QVariant& visit)
{
    const std::optional<QueuedSession> record = recordOf<QueuedSessionView>(visit);
    return record ? session_->discardUnplaced(*record) : nothing();
}

QCoro::QmlTask SessionTasks::loadFollowUps(bool force)
{
    return session_->loadFollowUps(force);
}

QCoro::QmlTask SessionTasks::peekAtFloor()
{
    return session_->peekAtFloor();
}

QCoro::QmlTask SessionTasks::loadSite()
{
    return session_->loadSite();
}

QCoro::QmlTask SessionTasks::loadDay(const QDateTime& day, bool force)
{
    return session_->loadDay(day, force);
}

QCoro::QmlTask SessionTasks::watchTheFloor()
{
    return session_->watchTheFloor();
}

QCoro::QmlTask SessionTasks::warmTheFloor()
{
    return session_->warmTheFloor();
}

QCoro::QmlTask SessionTasks::loadWaiting()
{
    return session_->loadWaiting();
}

QCoro::QmlTask SessionTasks::loadExecutive()
{
    return session_->loadExecutive();
}

QCoro::QmlTask SessionTasks::loadVASBoard(const QVariant& state, const QVariant& since, const QVariant& until)
{
    return session_->loadVASBoard(optionalText(state), optionalDate(since), optionalDate(until));
}

QCoro::QmlTask SessionTasks::loadFloorDay(const QVariant& state, const QDateTime& day)
{
    return session_->loadFloorDay(optionalText(state), day);
}

QCoro::QmlTask SessionTasks::loadPay(bool force)
{
    return session_->loadPay(force);
}

QCoro::QmlTask SessionTasks::refreshScore()
{
    return session_->refreshScore();
}

QCoro::QmlTask SessionTasks::watchVAS()
{
    return session_->watchVAS();
}

QCoro::QmlTask SessionTasks::keepWatchingVAS()
{
    return session_->keepWatchingVAS();
}

} // namespace kestrove
