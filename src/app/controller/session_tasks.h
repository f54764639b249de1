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

    // The recording desk and the deal build.
    Q_INVOKABLE QCoro::QmlTask finishAll();
    Q_INVOKABLE QCoro::QmlTask attachTypedReference();
    Q_INVOKABLE QCoro::QmlTask loadBuilderDeal(const QString& reference, bool comparing);

private:
    SessionViewModel* session_;
};

} // namespace kestrove
