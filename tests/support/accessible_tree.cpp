#include "accessible_tree.h"

#include <QHash>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QStringList>
#include <QtCore/qtestsupport_core.h>

#include <algorithm>
#include <functional>

namespace kestrove::test {

namespace {

// Adds the nodes of `item` and the items under it. An item is a node when it is among the
// accessible children of its accessible parent: Qt leaves out the items that have no accessible
// properties and those ignored. The embedded browser's items are left out: built without the type
// information the sanitizers check calls against, its interfaces cannot be asked anything here.
void walk(QQuickItem* item, std::vector<AccessibleNode>& into)
{
    if (item->inherits("QQuickWebEngineView"))
        return;
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
    QAccessibleInterface* parent = face ? face->parent() : nullptr;
    if (parent && parent->indexOfChild(face) >= 0)
        into.push_back({ face, face->role(), face->text(QAccessible::Name), face->text(QAccessible::Description), face->state() });
    for (QQuickItem* child : item->childItems())
        walk(child, into);
}

// A control a screen reader names as a whole, its name said as the focus reaches it.
bool control(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::PageTab:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Link:
    case QAccessible::ListItem:
    case QAccessible::MenuItem:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::EditableText:
        return true;
    default:
        return false;
    }
}

// Whether `said` holds `text` as whole words ("12" is not said by "$12,000", nor "1" by "$1,200"),
// or as the initials of its words (an avatar's "AB" by "Ava Brooks").
bool says(const QString& said, const QString& text)
{
    const auto joins = [&](qsizetype at, qsizetype next) {
        const QChar c = said[at];
        return c.isLetterOrNumber()
            || ((c == u',' || c == u'.') && next >= 0 && next < said.size() && said[next].isDigit());
    };
    for (qsizetype at = said.indexOf(text); at >= 0; at = said.indexOf(text, at + 1)) {
        const qsizetype after = at + text.size();
        if ((at == 0 || !joins(at - 1, at - 2)) && (after == said.size() || !joins(after, after + 1)))
            return true;
    }
    if (text.contains(QRegularExpression(QStringLiteral("[\\s\\d]"))))
        return false;
    QString initials;
    for (const QString& word : said.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        initials += word.front().toUpper();
    return initials.contains(text);
}

} // namespace

QQuickItem* itemNamed(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = itemNamed(child, name))
            return found;
    }
    return nullptr;
}

std::vector<AccessibleNode> accessibleTree(QQuickWindow* window)
{
    std::vector<AccessibleNode> tree;
    for (QQuickItem* child : window->contentItem()->childItems())
        walk(child, tree);
    return tree;
}

const AccessibleNode* findAccessible(const std::vector<AccessibleNode>& tree, QAccessible::Role role, const QString& name)
{
    for (const AccessibleNode& node : tree) {
        if (node.role == role && node.name == name)
            return &node;
    }
    return nullptr;
}

QStringList accessibleNames(const std::vector<AccessibleNode>& tree, QAccessible::Role role)
{
    QStringList names;
    for (const AccessibleNode& node : tree) {
        if (node.role == role && !node.state.invisible)
            names << node.name;
    }
    return names;
}

QStringList unheardTexts(QQuickWindow* window)
{
    QHash<QObject*, const AccessibleNode*> inTree;
    const std::vector<AccessibleNode> tree = accessibleTree(window);
    std::vector<std::pair<QQuickItem*, const AccessibleNode*>> controls;
    for (const AccessibleNode& node : tree) {
        inTree.insert(node.face->object(), &node);
        auto* item = qobject_cast<QQuickItem*>(node.face->object());
        if (item && control(node.role) && !node.state.invisible)
            controls.emplace_back(item, &node);
    }
    // Whether a control that `item` is part of, or drawn over, says `text` already.
    const auto saidAround = [&](QQuickItem* item, const QString& text) {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        return std::any_of(controls.begin(), controls.end(), [&](const auto& entry) {
            const auto& [control, node] = entry;
            const bool around = control->isAncestorOf(item)
                || QRectF(control->mapToScene(QPointF(0, 0)), control->size()).contains(centre);
            return around && says(node->name + u'\n' + node->description, text);
        });
    };
    QStringList unheard;
    const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        // A web page's texts are the site's own.
        if (!item->isVisible() || item->inherits("QQuickWebEngineView"))
            return;
        const QVariant decorative = item->property("decorative");
        const QString text = item->property("text").toString().trimmed();
        if (item->inherits("QQuickText") && decorative.isValid() && !text.isEmpty()) {
            const AccessibleNode* node = inTree.value(item);
            const bool said = saidAround(item, text);
            if (!decorative.toBool() && (!node || node->role != QAccessible::StaticText || node->name.trimmed() != text))
                unheard << text + QStringLiteral(": not read as static text");
            // A character or two (a rank, a count) is too short to tell from a coincidence.
            else if (!decorative.toBool() && said && text.size() > 2)
                unheard << text + QStringLiteral(": said twice, by a control around it too");
            else if (decorative.toBool() && node)
                unheard << text + QStringLiteral(": decorative, yet read");
            else if (decorative.toBool() && !said)
                unheard << text + QStringLiteral(": decorative, and no control around it says it");
        }
        for (QQuickItem* child : item->childItems())
            walk(child);
    };
    walk(window->contentItem());
    return unheard;
}

namespace {

HeardEvents*& listening()
{
    static HeardEvents* current = nullptr;
    return current;
}

} // namespace

HeardEvents::HeardEvents()
{
    Q_ASSERT(!listening());
    listening() = this;
    before_ = QAccessible::installUpdateHandler(&HeardEvents::handle);
}

HeardEvents::~HeardEvents()
{
    QAccessible::installUpdateHandler(before_);
    listening() = nullptr;
}

bool HeardEvents::active()
{
    // The bridge turns itself on once it has found the bus, a turn of the event loop after start.
    return QTest::qWaitFor([] { return QAccessible::isActive(); }, 10000);
}

void HeardEvents::handle(QAccessibleEvent* event)
{
    HeardEvents* heard = listening();
    if (heard) {
        Event entry;
        entry.type = event->type();
        if (QAccessibleInterface* face = event->accessibleInterface()) {
            entry.object = face->object();
            entry.role = face->role();
            entry.name = face->text(QAccessible::Name);
            entry.description = face->text(QAccessible::Description);
            for (QAccessibleInterface* at = face->parent(); at; at = at->parent()) {
                if (at->role() == QAccessible::Dialog) {
                    entry.dialog = at->text(QAccessible::Name);
                    break;
                }
            }
        }
        if (event->type() == QAccessible::StateChanged)
            entry.activated = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().active;
        heard->events_.push_back(entry);
    }
    if (heard && heard->before_)
        heard->before_(event);
}

} // namespace kestrove::test
