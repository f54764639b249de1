/*
 * Arranges an item's visible children in rows that wrap. A change of spacing, children or size
 * only asks for a polish, so several changes share one layout pass. That pass collects the
 * children's implicit sizes, measures them to set the row's own implicit size, then places them
 * within the actual width. The wrapping test is written out in both measure() and place(), so a
 * change to one must be made in the other, or the height reported will not fit the rows placed.
 */
#include "flow_row.h"

#include <algorithm>

namespace kestrove {

namespace FlowLayout {

QSizeF measure(const std::vector<QSizeF>& items, std::optional<double> width, double spacing)
{
    const double available = width.value_or(320);
    double x = 0; // the current row's width so far, with one trailing gap
    double rowHeight = 0;
    double totalHeight = 0; // closed rows, each with the gap below it
    double widest = 0;
    for (const QSizeF& item : items) {
        // With 100 available, a spacing of 10 and widths 40, 50 and 30: x becomes 50, then 50 + 50
        // = 100 still fits and x becomes 110, then 110 + 30 wraps and closes a row 110 - 10 = 100
        // wide.
        if (x > 0 && x + item.width() > available) {
            widest = std::max(widest, x - spacing);
            totalHeight += rowHeight + spacing;
            x = 0;
            rowHeight = 0;
        }
        x += item.width() + spacing;
        rowHeight = std::max(rowHeight, item.height());
    }
    // The last row is never closed in the loop, so it is counted here. Without items x - spacing
    // is not above 0 for a spacing of 0 or more, and the result is 0 by 0.
    return { std::min(std::max(widest, x - spacing), available), totalHeight + rowHeight };
}

std::vector<QPointF> place(const QRectF& bounds, const std::vector<QSizeF>& items, double spacing)
{
    std::vector<QPointF> corners;
    corners.reserve(items.size());
    double x = bounds.left();
    double y = bounds.top();
    double rowHeight = 0;
    for (const QSizeF& item : items) {
        // Only the right edge is tested; rows that do not fit the height run on past the bottom.
        if (x + item.width() > bounds.right() && x > bounds.left()) {
            x = bounds.left();
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        // One corner for each item in the same order, which lets updatePolish() pair them by
        // index.
        corners.emplace_back(x, y);
        x += item.width() + spacing;
        rowHeight = std::max(rowHeight, item.height());
    }
    return corners;
}

} // namespace FlowLayout

FlowRow::FlowRow(QQuickItem* parent) : QQuickItem(parent) { }

void FlowRow::setSpacing(double spacing)
{
    if (spacing == spacing_)
        return;
    spacing_ = spacing;
    Q_EMIT spacingChanged();
    polish();
}

std::vector<QQuickItem*> FlowRow::laidOut() const
{
    std::vector<QQuickItem*> items;
    for (QQuickItem* child : childItems()) {
        // A Repeater sits among the items it makes but is no item of the row itself.
        if (child->isVisible() && !child->inherits("QQuickRepeater"))
            items.push_back(child);
    }
    return items;
}

void FlowRow::updatePolish()
{
    const std::vector<QQuickItem*> items = laidOut();
    std::vector<QSizeF> sizes;
    sizes.reserve(items.size());
    for (QQuickItem* item : items)
        sizes.emplace_back(item->implicitWidth(), item->implicitHeight());

    // A row given a width measures against it; one left to size itself offers the default.
    const std::optional<double> offered = widthValid() ? std::optional<double>(width()) : std::nullopt;
    const QSizeF needed = FlowLayout::measure(sizes, offered, spacing_);
    // This can change width() when no width was given, so the placing below must read it
    // afterwards.
    setImplicitSize(needed.width(), needed.height());

    const std::vector<QPointF> corners = FlowLayout::place(QRectF(0, 0, width(), height()), sizes, spacing_);
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i]->setPosition(corners[i]);
        items[i]->setSize(sizes[i]);
    }
}

void FlowRow::itemChange(ItemChange change, const ItemChangeData& data)
{
    if (change == ItemChildAddedChange) {
        QQuickItem* child = data.item;
        // The row learns of a child's new size or visibility only through these connections.
        connect(child, &QQuickItem::implicitWidthChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::implicitHeightChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // Without this, a child moved to another parent would go on polishing this row, and one
        // that came back would be connected twice.
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void FlowRow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A move alone changes nothing, since children are placed in the row's own coordinates.
    if (newGeometry.size() != oldGeometry.size())
        polish();
}

} // namespace kestrove
