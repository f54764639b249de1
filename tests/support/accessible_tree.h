#pragma once

// What a screen reader is told of a window: the nodes of its accessible tree as Qt builds it, in
// the order of the items.

#include <QAccessible>
#include <QPointer>
#include <QString>

#include <vector>

class QQuickItem;
class QQuickWindow;

namespace kestrove::test {

struct AccessibleNode {
    QAccessibleInterface* face = nullptr;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString description;
    QAccessible::State state;
};

// The item named `name` among `root` and the items under it, or nullptr.
QQuickItem* itemNamed(QQuickItem* root, const QString& name);

// Every node under `window`, depth first.
std::vector<AccessibleNode> accessibleTree(QQuickWindow* window);

// The first node of `tree` with `role` and `name`, or nullptr.
const AccessibleNode* findAccessible(const std::vector<AccessibleNode>& tree, QAccessible::Role role, const QString& name);

// The names of the visible nodes of `tree` with `role`, in order.
QStringList accessibleNames(const std::vector<AccessibleNode>& tree, QAccessible::Role role);

// The texts of the design (StyledText) that `window` draws and a screen reader would not hear
// once: a visible text that is not in the tree as static text with its words as its name, or whose
// words a control it is part of or drawn over says already; one left out as decorative that is
// read all the same, or whose words no such control says. Each reads "<text>: <why>".
QStringList unheardTexts(QQuickWindow* window);

// What Qt tells a screen reader as it happens, from construction to destruction: each event it
// would hand its bridge, with what the object it names says of itself at that moment (the bridge
// then hears nothing). Qt makes these events only while a screen reader's bus is there
// (tests/support/on_screen_reader): `active` waits for it. One at a time.
class HeardEvents {
public:
    struct Event {
        QAccessible::Event type = QAccessible::InvalidEvent;
        QPointer<QObject> object;
        QAccessible::Role role = QAccessible::NoRole;
        QString name;
        QString description;
        // A window's activation (StateChanged).
        bool activated = false;
        // The name of the dialog the object stands in, or empty.
        QString dialog;
    };

    HeardEvents();
    ~HeardEvents();
    HeardEvents(const HeardEvents&) = delete;
    HeardEvents& operator=(const HeardEvents&) = delete;

    // Waits (boundedly) until Qt's bridge to a screen reader is on.
    static bool active();

    const std::vector<Event>& events() const { return events_; }
    void clear() { events_.clear(); }

private:
    static void handle(QAccessibleEvent* event);

    std::vector<Event> events_;
    QAccessible::UpdateHandler before_ = nullptr;
};

} // namespace kestrove::test
