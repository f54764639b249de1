#include "row_placer.h"

#include <QAbstractItemModel>
#include <QJSValue>

#include <algorithm>
#include <cmath>

namespace kestrove {

namespace RowPlacing {

Placed place(const std::vector<QSizeF>& sizes, const Options& options)
{
    Placed placed;
    double breadth = 0;
    for (const QSizeF& size : sizes)
        breadth = std::max(breadth, options.horizontal ? size.height() : size.width());
    double along = 0;
    for (const QSizeF& size : sizes) {
        if (!placed.rows.empty())
            along += options.spacing;
        const double room = breadth - (options.horizontal ? size.height() : size.width());
        double across = 0;
        if (options.alignment & (options.horizontal ? Qt::AlignVCenter : Qt::AlignHCenter))
            across = room / 2;
        else if (options.alignment & (options.horizontal ? Qt::AlignBottom : Qt::AlignRight))
            across = room;
        placed.rows.emplace_back(options.horizontal ? QPointF(along, across) : QPointF(across, along), size);
        along += options.horizontal ? size.width() : size.height();
    }
    placed.size = options.horizontal ? QSizeF(along, breadth) : QSizeF(breadth, along);
    return placed;
}

} // namespace RowPlacing

RowPlacer::RowPlacer(QQuickItem* parent) : QQuickItem(parent) { }

RowPlacer::~RowPlacer()
{
    // The rows outlive this part of the object while the item goes: nothing they signal reaches it.
    leaving_ = true;
    for (const QMetaObject::Connection& watch : moveWatches_)
        disconnect(watch);
    for (QQuickItem* child : childItems())
        disconnect(child, nullptr, this, nullptr);
}

void RowPlacer::setSpacing(double spacing)
{
    if (spacing == spacing_)
        return;
    spacing_ = spacing;
    changed();
}

void RowPlacer::setHorizontal(bool horizontal)
{
    if (horizontal == horizontal_)
        return;
    horizontal_ = horizontal;
    changed();
}

void RowPlacer::setFill(bool fill)
{
    if (fill_ == fill)
        return;
    fill_ = fill;
    changed();
}

void RowPlacer::setEqualHeights(bool equal)
{
    if (equal == equalHeights_)
        return;
    equalHeights_ = equal;
    changed();
}

Qt::Alignment RowPlacer::alignment() const
{
    return alignment_.value_or(horizontal_ ? Qt::AlignVCenter : Qt::AlignLeft);
}

void RowPlacer::setAlignment(Qt::Alignment alignment)
{
    if (alignment_ == alignment)
        return;
    alignment_ = alignment;
    changed();
}

void RowPlacer::changed()
{
    Q_EMIT arrangementChanged();
    place();
}

void RowPlacer::componentComplete()
{
    QQuickItem::componentComplete();
    place();
}

std::vector<QQuickItem*> RowPlacer::rows() const
{
    std::vector<QQuickItem*> found;
    // Hidden, every row reads as hidden: all are measured, so a section that is shut can open to
    // them. Shown, a row that hides itself takes no room.
    const bool shown = isVisible();
    for (QQuickItem* child : childItems()) {
        // The repeater sits among the rows it makes but is no row.
        if (child->inherits("QQuickRepeater") || (shown && !child->isVisible()))
            continue;
        found.push_back(child);
    }
    return found;
}

void RowPlacer::place()
{
    if (leaving_ || !isComponentComplete())
        return;
    // The list changed again while its rows were placed (whoever watches a row may replace
    // the list): the rows standing now are placed once more.
    if (placing_) {
        again_ = true;
        return;
    }
    placing_ = true;
    constexpr int passes = 8;
    for (int pass = 0; pass < passes; ++pass) {
        again_ = false;
        placeOnce();
        if (!again_ || leaving_)
            break;
    }
    placing_ = false;
    if (!again_ || leaving_)
        return;
    // Still changing: the list standing then is placed in the next polish, before the next frame.
    // A placing that is that polish asks for the next frame's instead: a polish asked for in a
    // polish runs in the same pass, and a list that never settles would hold the window there.
    if (!polishing_) {
        polish();
    } else if (!deferred_) {
        deferred_ = true;
        QMetaObject::invokeMethod(this, [this] {
            deferred_ = false;
            if (!leaving_)
                polish();
        }, Qt::QueuedConnection);
    }
}

void RowPlacer::placeOnce()
{
    // Held weakly: a change a row makes as it is sized can take rows away while they are placed.
    std::vector<QPointer<QQuickItem>> list;
    for (QQuickItem* row : rows())
        list.emplace_back(row);
    const bool filling = fill();
    const double count = double(std::max<std::size_t>(list.size(), 1));
    const double share = std::max(0.0, (width() - (count - 1) * spacing_) / count);
    // Each row is sized as a layout sizes it: to its own implicit size, or to the list's width or
    // its share of it, on whole pixels (a share of a fraction would wrap a label that a layout
    // leaves on one line). A list not given its width yet leaves its rows at their own.
    double implicitAcross = 0;
    double implicitAlong = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        QQuickItem* row = list[i];
        if (!row)
            continue;
        implicitAcross = std::max(implicitAcross, row->implicitWidth());
        implicitAlong += row->implicitWidth();
        double rowWidth = std::ceil(row->implicitWidth());
        if (filling && width() > 0) {
            const double left = double(i) * (share + spacing_);
            rowWidth = horizontal_ ? std::round(left + share) - std::round(left) : std::round(width());
        }
        row->setWidth(rowWidth);
    }
    // Heights are read once the widths are set: a row that wraps is taller for a narrower width.
    double tallest = 0;
    for (QQuickItem* row : list) {
        if (row)
            tallest = std::max(tallest, std::ceil(row->implicitHeight()));
    }
    std::vector<QSizeF> sizes;
    sizes.reserve(list.size());
    for (QQuickItem* row : list) {
        if (row)
            row->setHeight(horizontal_ && equalHeights_ ? tallest : std::ceil(row->implicitHeight()));
        sizes.emplace_back(row ? row->size() : QSizeF());
    }
    const RowPlacing::Placed placed = RowPlacing::place(sizes, { horizontal_, spacing_, alignment() });
    for (std::size_t i = 0; i < list.size(); ++i) {
        const QPointF corner = placed.rows[i].topLeft();
        if (list[i])
            list[i]->setPosition({ std::round(corner.x()), std::round(corner.y()) });
    }
    // A layout is offered the rows' own widths, never the width it gave them.
    if (horizontal_)
        setImplicitSize(implicitAlong + (count - 1) * spacing_, placed.size.height());
    else
        setImplicitSize(implicitAcross, placed.size.height());
}

void RowPlacer::updatePolish()
{
    polishing_ = true;
    place();
    polishing_ = false;
}

void RowPlacer::itemChange(ItemChange change, const ItemChangeData& data)
{
    if (change == ItemChildAddedChange && data.item->inherits("QQuickRepeater")) {
        // The repeater has made the whole list when it says its count: the rows are placed then.
        connect(data.item, SIGNAL(countChanged()), this, SLOT(place()));
        connect(data.item, SIGNAL(modelChanged()), this, SLOT(watchMoves()));
        connect(data.item, SIGNAL(modelChanged()), this, SLOT(place()));
        watchMoves();
    } else if (change == ItemChildRemovedChange && data.item->inherits("QQuickRepeater")) {
        disconnect(data.item, nullptr, this, nullptr);
        watchMoves();
        listChanged();
    } else if (change == ItemChildAddedChange) {
        QQuickItem* row = data.item;
        for (auto signal : { &QQuickItem::implicitWidthChanged, &QQuickItem::implicitHeightChanged,
                 &QQuickItem::widthChanged, &QQuickItem::heightChanged, &QQuickItem::visibleChanged })
            connect(row, signal, this, &RowPlacer::rowChanged);
        listChanged();
    } else if (change == ItemChildRemovedChange) {
        disconnect(data.item, nullptr, this, nullptr);
        listChanged();
    } else if (change == ItemVisibleHasChanged) {
        place();
    }
    QQuickItem::itemChange(change, data);
}

void RowPlacer::watchMoves()
{
    for (const QMetaObject::Connection& watch : moveWatches_)
        disconnect(watch);
    moveWatches_.clear();
    if (leaving_)
        return;
    for (QQuickItem* child : childItems()) {
        if (!child->inherits("QQuickRepeater"))
            continue;
        QVariant model = child->property("model");
        if (model.metaType() == QMetaType::fromType<QJSValue>())
            model = model.value<QJSValue>().toVariant();
        // The repeater heard of the model before this did, so it has reordered its rows by the
        // time they are placed here.
        if (auto* rows = qobject_cast<QAbstractItemModel*>(model.value<QObject*>()))
            moveWatches_.push_back(connect(rows, &QAbstractItemModel::rowsMoved, this, &RowPlacer::place));
    }
}

void RowPlacer::listChanged()
{
    if (placing_)
        again_ = true;
    else if (!leaving_)
        polish();
}

void RowPlacer::rowChanged()
{
    // What placing does to a row is read as it places.
    if (!placing_ && !leaving_)
        polish();
}

void RowPlacer::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        place();
}

} // namespace kestrove
