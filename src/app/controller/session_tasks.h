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

// How QML starts the controller's asynchronous operations that screens start: one Q_INVOKABLE per
// operation, named as the operation, that starts it and gives its QmlTask. QML may drop the task,
// or call .then(function (result) {…}) on it to act when the operation ends.
class SessionTasks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the SessionViewModel")

public:
    explicit SessionTasks(SessionViewModel* session);

    // The recording desk and the deal build.
    Q_INVOKABLE QCoro::QmlTask attachTypedReference();
    Q_INVOKABLE QCoro::QmlTask loadBuilderDeal(const QString& reference, bool comparing);

    // Filing results and unplaced visits. `pending` is a PendingConfirmation, `visit` a
    // QueuedSessionRecord; anything else starts nothing.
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

    // Pay.
    Q_INVOKABLE QCoro::QmlTask loadPay(bool force);

private:
    SessionViewModel* session_;
};

} // namespace kestrove
