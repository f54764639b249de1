#pragma once

#include <QPointF>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace kestrove {

// Sets items side by side and wraps them onto new rows when the width runs out, like words in a
// paragraph. Both passes wrap by the same rule, so a row always holds at least one item and an
// item wider than the row sits alone in its row and overflows it rather than being squeezed.
namespace FlowLayout {

// The size the row needs for items of these sizes within `width` (320 when no width is offered).
QSizeF measure(const std::vector<QSizeF>& items, std::optional<double> width, double spacing);

// The top-left corner of each item, in order, within `bounds`.
std::vector<QPointF> place(const QRectF& bounds, const std::vector<QSizeF>& items, double spacing);

} // namespace FlowLayout

// The layout for QML: its visible children keep their implicit sizes and flow within the row's width.
class FlowRow : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    explicit FlowRow(QQuickItem* parent = nullptr);

    double spacing() const { return spacing_; }
    void setSpacing(double spacing);

Q_SIGNALS:
    void spacingChanged();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    std::vector<QQuickItem*> laidOut() const;

    double spacing_ = 0;
};

} // namespace kestrove
