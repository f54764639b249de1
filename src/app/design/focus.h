#pragma once

#include <QJSValue>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <vector>

class QJSEngine;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace kestrove {

// Where the keyboard focus stands, as a screen reader is told it.
class Focus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Focus* create(QQmlEngine*, QJSEngine*);

    // Tells a screen reader again that `item`, or the nearest item around it that a screen reader
    // can name, holds the focus: Qt tells it as a window takes the focus, before the window says
    // that it is active, and a reader may let a focus in a window that is not yet active go.
    Q_INVOKABLE static void announce(QQuickItem* item);

private:
    using QObject::QObject;
};

// Keeps the keyboard's place when a control it presses goes: while a control inside `from` holds
// the focus and is hidden, disabled or taken away (its list made anew), the focus goes on to `to`,
// the control that takes over, instead of falling back to the window's top. Nothing is done when
// the focus leaves for another control, nor when the window loses it; a control that goes while
// its window is not active (a sheet over it) hands over all the same, and the window gives the
// focus to `to` when it is active again. A control inside `from` that has the focus as `from` is
// set is held from then on.
//
//     FocusHandOver { from: checkInBox; to: promiseField }
//     FocusHandOver { from: messages; to: () => messages.itemAt(gone) ?? addField }
class FocusHandOver : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QQuickItem* from READ from WRITE setFrom NOTIFY fromChanged)
    // An item, or a function that gives one once the change is made (a row made anew), or null.
    Q_PROPERTY(QJSValue to READ to WRITE setTo NOTIFY toChanged)

public:
    explicit FocusHandOver(QObject* parent = nullptr);

    QQuickItem* from() const { return from_; }
    void setFrom(QQuickItem* from);
    QJSValue to() const { return to_; }
    void setTo(const QJSValue& to);

Q_SIGNALS:
    void fromChanged();
    void toChanged();

private:
    void watch();
    void focusMoved();
    void hold(QQuickItem* item);
    // The control held has gone (hidden, disabled, taken away): the focus goes on.
    void check();
    bool holds(QQuickItem* item) const;
    // Whether the focus stands nowhere a user would have put it: on no control, or still on the
    // control that went (Qt leaves the focus on a control that is hidden).
    bool lost() const;
    // Gives the focus to `to` when it is there to take it.
    bool handOver();
    // Tells a screen reader again where the focus went, once the window has drawn the change.
    void announceWhenDrawn(QQuickItem* item);

    QPointer<QQuickItem> from_;
    QJSValue to_;
    QPointer<QQuickWindow> window_;
    QMetaObject::Connection windowWatch_;
    QMetaObject::Connection focusWatch_;
    // The control inside `from` that holds the focus, while one does, and its watches.
    QPointer<QQuickItem> holder_;
    bool holding_ = false;
    std::vector<QMetaObject::Connection> holderWatches_;
    QMetaObject::Connection drawnWatch_;
};

// Tells when `item` takes another place within `within`, one of the items around it: when it is
// resized, or it or an item between them moves or is put elsewhere. An area between them that
// scrolls does not move what it holds; a page that scrolls is not watched at all.
//
//     PlaceWatch { item: focused; within: flickable.contentItem; onMoved: reveal(item) }
class PlaceWatch : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QQuickItem* item READ item WRITE setItem NOTIFY itemChanged)
    Q_PROPERTY(QQuickItem* within READ within WRITE setWithin NOTIFY withinChanged)

public:
    explicit PlaceWatch(QObject* parent = nullptr);

    QQuickItem* item() const { return item_; }
    void setItem(QQuickItem* item);
    QQuickItem* within() const { return within_; }
    void setWithin(QQuickItem* within);

Q_SIGNALS:
    void itemChanged();
    void withinChanged();
    void moved();

private:
    void rewatch();
    void putElsewhere();

    QPointer<QQuickItem> item_;
    QPointer<QQuickItem> within_;
    std::vector<QMetaObject::Connection> watches_;
};

} // namespace kestrove
