#pragma once

#include <QObject>
#include <QPointer>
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

private:
    SessionViewModel* session_;
};

} // namespace kestrove
