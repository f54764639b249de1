#include "quiet_making.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

#include <unordered_set>

namespace kestrove {

namespace {

QAccessible::UpdateHandler handlerBefore = nullptr;
// The accessible objects made in this turn; emptied as the next begins. An object freed and another
// made at its place within the turn is as new as the first.
std::unordered_set<QObject*> madeThisTurn;
std::vector<QPointer<QObject>> madeInOrder;
bool turnEnding = false;

// What an object's showing, name and description did in this turn, told as the turn ends: a reader
// asks between turns, so it can know nothing of what came and went within one, and a binding that
// blanks a text and sets it again, or a part hidden and shown again, is nothing to it.
struct Held {
    QPointer<QObject> object;
    QAccessible::Event firstShowing = QAccessible::InvalidEvent;
    bool named = false;
    bool described = false;
};
std::vector<Held> heldThisTurn;
std::unordered_map<QObject*, size_t> heldAt;
// The name and description a reader has of each object, as it would read them when it came to it
// or was last told, so that words set back as they were are not told again.
struct Told {
    QPointer<QObject> object;
    std::optional<QString> name;
    std::optional<QString> description;
};
std::unordered_map<QObject*, Told> toldWords;
size_t toldPrunedAt = 256;

bool keysMoved(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::Focus)
        return true;
    if (event->type() != QAccessible::StateChanged)
        return false;
    const QAccessible::State changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
    return changed.focused || changed.active;
}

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

bool showing(QAccessible::Event type)
{
    return type == QAccessible::ObjectShow || type == QAccessible::ObjectHide;
}

// Whether a part's own change is news: not when a part it lies in came or went in the same turn,
// where a reader finds it (or knows it gone) with that part.
bool underChanged(QAccessibleInterface* face, const std::unordered_set<QObject*>& changed)
{
    for (QAccessibleInterface* up = face->parent(); up; up = up->parent()) {
        if (up->role() == QAccessible::Window || up->role() == QAccessible::Application)
            return false;
        if (changed.count(up->object()) > 0)
            return true;
    }
    return false;
}

// The reader reads the object whole as it comes to it.
void readWhole(QObject* object, QAccessibleInterface* face)
{
    toldWords[object] = Told { object, face->text(QAccessible::Name), face->text(QAccessible::Description) };
}

void tellWords(QObject* object, QAccessibleInterface* face, QAccessible::Event type)
{
    const QString words = face->text(type == QAccessible::NameChanged ? QAccessible::Name : QAccessible::Description);
    Told& told = toldWords[object];
    if (told.object != object)
        told = Told { object, {}, {} };
    std::optional<QString>& last = type == QAccessible::NameChanged ? told.name : told.description;
    if (last == words)
        return;
    last = words;
    QAccessibleEvent event(object, type);
    passOn(&event);
}

// Tells what is held: what changed since the turn began, or since what was last told.
void tellHeld()
{
    std::vector<Held> held;
    held.swap(heldThisTurn);
    heldAt.clear();

    // Shown or hidden by the end, as it was not before: told by what it is now, as a message can
    // come without the one that undoes it.
    std::unordered_set<QObject*> cameOrWent;
    for (const Held& each : held) {
        if (!each.object || each.firstShowing == QAccessible::InvalidEvent)
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(each.object);
        const bool wasShown = each.firstShowing == QAccessible::ObjectHide;
        if (face && face->isValid() && face->state().invisible == wasShown)
            cameOrWent.insert(each.object);
    }
    for (const Held& each : held) {
        QObject* object = each.object;
        if (!object)
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(object);
        if (!face || !face->isValid()) {
            toldWords.erase(object);
            continue;
        }
        // One out of sight is read as it comes; one that came, or lies in one that did, is read whole.
        const bool invisible = face->state().invisible;
        if (cameOrWent.count(object) > 0 && !underChanged(face, cameOrWent)) {
            QAccessibleEvent event(object, invisible ? QAccessible::ObjectHide : QAccessible::ObjectShow);
            passOn(&event);
        }
        if (invisible) {
            toldWords.erase(object);
            continue;
        }
        if (cameOrWent.count(object) > 0 || underChanged(face, cameOrWent)) {
            readWhole(object, face);
            continue;
        }
        if (each.named)
            tellWords(object, face, QAccessible::NameChanged);
        if (each.described)
            tellWords(object, face, QAccessible::DescriptionChanged);
    }
    if (toldWords.size() > toldPrunedAt) {
        for (auto it = toldWords.begin(); it != toldWords.end();)
            it = it->second.object ? std::next(it) : toldWords.erase(it);
        toldPrunedAt = std::max<size_t>(256, toldWords.size() * 2);
    }
}

void endTurn()
{
    turnEnding = false;
    madeThisTurn.clear();
    std::vector<QPointer<QObject>> made;
    made.swap(madeInOrder);
    for (const QPointer<QObject>& object : made) {
        QAccessibleInterface* face = object ? QAccessible::queryAccessibleInterface(object) : nullptr;
        if (face && face->isValid() && !face->state().invisible)
            readWhole(object, face);
    }
    tellHeld();
}

void endTurnLater()
{
    if (turnEnding)
        return;
    turnEnding = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), &endTurn, Qt::QueuedConnection);
}

void quietHandle(QAccessibleEvent* event)
{
    QObject* object = event->object();
    if (!QAccessible::isActive() || !object || !QCoreApplication::instance()) {
        passOn(event);
        return;
    }
    if (toldAlways(event)) {
        // A line comes after what changed before it, not ahead of it with a burst behind it,
        // which a flooded reader drops it for; where the keys go comes first.
        if (!keysMoved(event))
            tellHeld();
        passOn(event);
        return;
    }
    const QAccessible::Event type = event->type();
    if (type == QAccessible::ObjectCreated) {
        if (madeThisTurn.insert(object).second)
            madeInOrder.emplace_back(object);
        endTurnLater();
        return;
    }
    if (madeThisTurn.count(object) > 0)
        return;
    if (!showing(type) && type != QAccessible::NameChanged && type != QAccessible::DescriptionChanged) {
        passOn(event);
        return;
    }
    auto [at, isNew] = heldAt.try_emplace(object, heldThisTurn.size());
    if (isNew)
        heldThisTurn.push_back(Held { object });
    Held& held = heldThisTurn[at->second];
    if (showing(type)) {
        if (held.firstShowing == QAccessible::InvalidEvent)
            held.firstShowing = type;
    } else if (type == QAccessible::NameChanged) {
        held.named = true;
    } else {
        held.described = true;
    }
    endTurnLater();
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
