#include "quiet_making.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QObject>

#include <unordered_set>

namespace kestrove {

namespace {

QAccessible::UpdateHandler handlerBefore = nullptr;
// The accessible objects made in this turn; emptied as the next begins. An object freed and another
// made at its place within the turn is as new as the first.
std::unordered_set<QObject*> madeThisTurn;
bool emptyingMade = false;

// Told whenever it is: where the keys go, and what a reader says wherever they stand.
bool toldAlways(QAccessibleEvent* event)
{
    switch (event->type()) {
    case QAccessible::Focus:
    case QAccessible::Alert:
        return true;
    case QAccessible::StateChanged: {
        const QAccessible::State changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
        if (changed.focused || changed.active)
            return true;
        break;
    }
    default:
        break;
    }
    QAccessibleInterface* face = event->accessibleInterface();
    if (!face)
        return false;
    switch (face->role()) {
    case QAccessible::Notification:
    case QAccessible::AlertMessage:
    case QAccessible::Window:
    case QAccessible::Dialog:
        return true;
    default:
        return false;
    }
}

void passOn(QAccessibleEvent* event)
{
    // Whatever handles events now (a listener put over this one) is put back after.
    const QAccessible::UpdateHandler now = QAccessible::installUpdateHandler(handlerBefore);
    if (handlerBefore)
        handlerBefore(event);
    else
        QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(now);
}

void quietHandle(QAccessibleEvent* event)
{
    QObject* object = event->object();
    if (!QAccessible::isActive() || !object || !QCoreApplication::instance() || toldAlways(event)) {
        passOn(event);
        return;
    }
    if (event->type() == QAccessible::ObjectCreated) {
        madeThisTurn.insert(object);
        if (!emptyingMade) {
            emptyingMade = true;
            QMetaObject::invokeMethod(QCoreApplication::instance(), [] {
                madeThisTurn.clear();
                emptyingMade = false;
            }, Qt::QueuedConnection);
        }
        return;
    }
    if (madeThisTurn.count(object) > 0)
        return;
    passOn(event);
}

} // namespace

void quietMaking()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    handlerBefore = QAccessible::installUpdateHandler(&quietHandle);
}

} // namespace kestrove
