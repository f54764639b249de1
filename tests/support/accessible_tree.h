#pragma once

// What a screen reader is told of a window: the nodes of its accessible tree as Qt builds it, in
// the order of the items.

#include <QAccessible>
#include <QString>

#include <vector>

class QQuickWindow;

namespace kestrove::test {

struct AccessibleNode {
    QAccessibleInterface* face = nullptr;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString description;
    QAccessible::State state;
};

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

} // namespace kestrove::test
