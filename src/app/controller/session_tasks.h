#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroQmlTask>

namespace kestrove {

class SessionViewModel;

// How QML starts the controller's asynchronous operations that screens start themselves: one
// Q_INVOKABLE per operation, named as the operation, that starts it and gives its QmlTask. QML may
// drop the task, or call .then(function (result) {…}) on it to act when the operation ends. The
// loads the screen models run on a screen's behalf (follow-ups, floor, site, day, pay) are theirs,
// in C++, and not here.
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

private:
    SessionViewModel* session_;
};

} // namespace kestrove
