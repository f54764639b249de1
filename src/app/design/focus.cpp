#include "focus.h"

#include <QAccessible>
#include <QJSEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace kestrove {

namespace {

// A control the Tab key stops at: where a user put the focus, not where it fell.
bool control(const QQuickItem* item)
{
    return item && item->activeFocusOnTab();
}

// Whether `item` can take the focus in `window` now.
bool ready(const QQuickItem* item, const QQuickWindow* window)
{
    return item && window && item->window() == window && item->isVisible() && item->isEnabled();
}

// Whether `item` is what a scrolling area scrolls: its place changes as the area scrolls.
bool scrolled(const QQuickItem* item)
{
    const QQuickItem* area = item->parentItem();
    return area && area->property("flickableDirection").isValid()
        && area->property("contentItem").value<QQuickItem*>() == item;
}

} // namespace

Focus* Focus::create(QQmlEngine*, QJSEngine*)
{
    return new Focus;
}

void Focus::announce(QQuickItem* item)
{
    if (!QAccessible::isActive())
        return;
    for (QQuickItem* at = item; at; at = at->parentItem()) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(at);
        // An item with no accessible role of its own (a focus scope) is no node of the tree.
        if (face && face->role() != QAccessible::NoRole && face->role() != QAccessible::Client) {
            QAccessibleEvent event(at, QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
            return;
        }
    }
}

FocusHandOver::FocusHandOver(QObject* parent) : QObject(parent) { }

void FocusHandOver::setFrom(QQuickItem* from)
{
    if (from_ == from)
        return;
    QObject::disconnect(windowWatch_);
    from_ = from;
    hold(nullptr);
    if (from_)
        windowWatch_ = connect(from_, &QQuickItem::windowChanged, this, &FocusHandOver::watch);
    watch();
    // A control inside that has the focus already (the one that opened a sheet) is held from now.
    focusMoved();
    Q_EMIT fromChanged();
}

void FocusHandOver::setTo(const QJSValue& to)
{
    to_ = to;
    Q_EMIT toChanged();
}

void FocusHandOver::watch()
{
    QQuickWindow* window = from_ ? from_->window() : nullptr;
    if (window == window_)
        return;
    QObject::disconnect(focusWatch_);
    window_ = window;
    if (window_)
        focusWatch_ = connect(window_, &QQuickWindow::activeFocusItemChanged, this, &FocusHandOver::focusMoved);
}

bool FocusHandOver::holds(QQuickItem* item) const
{
    return item && from_ && (item == from_ || from_->isAncestorOf(item));
}

void FocusHandOver::hold(QQuickItem* item)
{
    for (const QMetaObject::Connection& watch : holderWatches_)
        QObject::disconnect(watch);
    holderWatches_.clear();
    holder_ = item;
    holding_ = item != nullptr;
    if (!item)
        return;
    // Hidden, the control keeps the focus and no focus change is told: its own changes are.
    holderWatches_.push_back(connect(item, &QQuickItem::visibleChanged, this, &FocusHandOver::check));
    holderWatches_.push_back(connect(item, &QQuickItem::enabledChanged, this, &FocusHandOver::check));
    holderWatches_.push_back(connect(item, &QQuickItem::parentChanged, this, &FocusHandOver::check));
    holderWatches_.push_back(connect(item, &QObject::destroyed, this, &FocusHandOver::check));
}

void FocusHandOver::focusMoved()
{
    QQuickItem* now = window_ ? window_->activeFocusItem() : nullptr;
    if (holds(now)) {
        hold(now);
        return;
    }
    if (holding_)
        check();
}

bool FocusHandOver::lost() const
{
    QQuickItem* now = window_ ? window_->activeFocusItem() : nullptr;
    return !control(now) || !ready(now, window_);
}

void FocusHandOver::check()
{
    if (!holding_)
        return;
    // Still there to go back to: the user moved on, or the window lost the focus.
    if (holder_ && holds(holder_) && ready(holder_, window_))
        return;
    hold(nullptr);
    if (!lost())
        return;
    // A list made anew may not have made the row that takes over yet, nor a binding shown the
    // control: the change is done by the next turn of the event loop.
    if (!to_.isCallable() && handOver())
        return;
    QMetaObject::invokeMethod(this, [this] {
        if (lost())
            handOver();
    }, Qt::QueuedConnection);
}

bool FocusHandOver::handOver()
{
    QJSValue target = to_.isCallable() ? to_.call() : to_;
    auto* item = qobject_cast<QQuickItem*>(target.toQObject());
    if (!ready(item, window_))
        return false;
    item->forceActiveFocus(Qt::TabFocusReason);
    announceWhenDrawn(item);
    return true;
}

void FocusHandOver::announceWhenDrawn(QQuickItem* item)
{
    // Qt tells a screen reader of the new focus at once, amid the change that took the old control
    // away; a reader that asks about it while the window is busy with that change waits too long
    // for an answer and lets the message go. Told again once the change is drawn, it can read it.
    QObject::disconnect(drawnWatch_);
    QPointer<QQuickItem> handed(item);
    drawnWatch_ = connect(window_, &QQuickWindow::frameSwapped, this, [this, handed] {
        QObject::disconnect(drawnWatch_);
        // The control inside what took over that holds the focus (a field's own entry).
        QQuickItem* now = window_ ? window_->activeFocusItem() : nullptr;
        if (handed && now && (now == handed || handed->isAncestorOf(now)))
            Focus::announce(now);
    }, Qt::QueuedConnection);
    window_->update();
}

PlaceWatch::PlaceWatch(QObject* parent) : QObject(parent) { }

void PlaceWatch::setItem(QQuickItem* item)
{
    if (item_ == item)
        return;
    item_ = item;
    rewatch();
    Q_EMIT itemChanged();
}

void PlaceWatch::setWithin(QQuickItem* within)
{
    if (within_ == within)
        return;
    within_ = within;
    rewatch();
    Q_EMIT withinChanged();
}

void PlaceWatch::rewatch()
{
    for (const QMetaObject::Connection& watch : watches_)
        QObject::disconnect(watch);
    watches_.clear();
    if (!item_ || !within_ || !within_->isAncestorOf(item_))
        return;
    watches_.push_back(connect(item_, &QQuickItem::widthChanged, this, &PlaceWatch::moved));
    watches_.push_back(connect(item_, &QQuickItem::heightChanged, this, &PlaceWatch::moved));
    for (QQuickItem* at = item_; at && at != within_; at = at->parentItem()) {
        watches_.push_back(connect(at, &QQuickItem::parentChanged, this, &PlaceWatch::putElsewhere));
        if (scrolled(at))
            continue;
        watches_.push_back(connect(at, &QQuickItem::xChanged, this, &PlaceWatch::moved));
        watches_.push_back(connect(at, &QQuickItem::yChanged, this, &PlaceWatch::moved));
    }
}

void PlaceWatch::putElsewhere()
{
    rewatch();
    Q_EMIT moved();
}

} // namespace kestrove
