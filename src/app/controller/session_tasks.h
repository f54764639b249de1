#pragma once

#include <QObject>
#include <QDateTime>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroQmlTask>

namespace kestrove {

class SessionViewModel;

// How QML starts the controller's asynchronous operations: one Q_INVOKABLE per operation, named
// as the operation, that starts it and gives its QmlTask. QML may drop the task, or call
// .then(function (result) {…}) on it to act when the operation ends.
class SessionTasks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the SessionViewModel")

public:
    explicit SessionTasks(SessionViewModel* session);

    // CRM token, readiness and sales people.
    Q_INVOKABLE QCoro::QmlTask refreshCRM();
    Q_INVOKABLE QCoro::QmlTask keepCRMFresh();
    Q_INVOKABLE QCoro::QmlTask checkReadiness();
    Q_INVOKABLE QCoro::QmlTask loadTeam();

    // The recording desk and the deal build.
    Q_INVOKABLE QCoro::QmlTask finishAll();
    Q_INVOKABLE QCoro::QmlTask attachTypedReference();
    Q_INVOKABLE QCoro::QmlTask loadBuilderDeal(const QString& reference, bool comparing);

    // Filing results and unplaced visits. `pending` is a PendingConfirmation, `visit` a
    // QueuedSessionView; anything else starts nothing.
    Q_INVOKABLE QCoro::QmlTask fileTyped(const QString& text, const QVariant& pending);
    Q_INVOKABLE QCoro::QmlTask loadUnplaced();
    Q_INVOKABLE QCoro::QmlTask place(const QString& text, const QVariant& visit);
    Q_INVOKABLE QCoro::QmlTask discardUnplaced(const QVariant& visit);

    // Floor, day and follow-ups. A day is a date (a JavaScript Date).
    Q_INVOKABLE QCoro::QmlTask loadFollowUps(bool force);
    Q_INVOKABLE QCoro::QmlTask peekAtFloor();
    Q_INVOKABLE QCoro::QmlTask loadSite();
    Q_INVOKABLE QCoro::QmlTask loadDay(const QDateTime& day, bool force);
    Q_INVOKABLE QCoro::QmlTask watchTheFloor();
    Q_INVOKABLE QCoro::QmlTask warmTheFloor();
    Q_INVOKABLE QCoro::QmlTask loadWaiting();

    // Manager and national boards. A state is a code ("QLD") or undefined for every state; a
    // window's start and end are dates or undefined.
    Q_INVOKABLE QCoro::QmlTask loadExecutive();
    Q_INVOKABLE QCoro::QmlTask loadVASBoard(const QVariant& state, const QVariant& since, const QVariant& until);
    Q_INVOKABLE QCoro::QmlTask loadFloorDay(const QVariant& state, const QDateTime& day);

    // Pay, scoreboard and value-added losses.
    Q_INVOKABLE QCoro::QmlTask loadPay(bool force);
    Q_INVOKABLE QCoro::QmlTask refreshScore();
    Q_INVOKABLE QCoro::QmlTask watchVAS();
    Q_INVOKABLE QCoro::QmlTask keepWatchingVAS();

private:
    SessionViewModel* session_;
};

} // namespace kestrove
