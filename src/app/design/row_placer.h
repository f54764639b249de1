#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace kestrove {

// Where the rows of a list stand: one under another or side by side, `spacing` apart, each
// placed across the list by `alignment` within the widest (or tallest) of them.
namespace RowPlacing {

struct Options {
    bool horizontal = false;
    double spacing = 0;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
};

struct Placed {
    std::vector<QRectF> rows;
    QSizeF size; // the room they take
};

// `sizes`: each row's size as it stands, in order.
Placed place(const std::vector<QSizeF>& sizes, const Options& options);

} // namespace RowPlacing

// The item under the design system's Repeated: it places the rows its repeater makes the moment
// the list or its own width changes, never a frame later, and offers a layout the room they ask
// for. Its rows never reach a layout's engine, which Qt 6.4 lets read a row a repeater has freed.
// A row that changes on its own is placed before the next frame: it may change while the
// repeater is still making the list, which must not be handed back to whoever changes the list.
// A list that still changes after a placing's passes is placed again in the next polish; after
// a polish's own passes, in the next frame's, so one that never settles leaves the window drawing
// and answering.
// Rows a model moves are placed the moment it moves them: the repeater reorders them and says
// nothing of it.
class RowPlacer : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY arrangementChanged)
    Q_PROPERTY(bool horizontal READ horizontal WRITE setHorizontal NOTIFY arrangementChanged)
    Q_PROPERTY(bool fill READ fill WRITE setFill NOTIFY arrangementChanged)
    Q_PROPERTY(bool equalHeights READ equalHeights WRITE setEqualHeights NOTIFY arrangementChanged)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment NOTIFY arrangementChanged)

public:
    explicit RowPlacer(QQuickItem* parent = nullptr);
    ~RowPlacer() override;

    double spacing() const { return spacing_; }
    void setSpacing(double spacing);
    bool horizontal() const { return horizontal_; }
    void setHorizontal(bool horizontal);
    // One under another: every row as wide as the list. Side by side: they share its width
    // equally. By default, one under another only.
    bool fill() const { return fill_.value_or(!horizontal_); }
    void setFill(bool fill);
    // Side by side: every row as tall as the tallest.
    bool equalHeights() const { return equalHeights_; }
    void setEqualHeights(bool equal);
    // Where a row stands across the list: by default at the left, or centred in the row's height
    // side by side.
    Qt::Alignment alignment() const;
    void setAlignment(Qt::Alignment alignment);

Q_SIGNALS:
    void arrangementChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void updatePolish() override;

private Q_SLOTS:
    void place();
    void watchMoves();

private:
    std::vector<QQuickItem*> rows() const;
    void changed();
    void placeOnce();
    void listChanged();
    void rowChanged();

    double spacing_ = 0;
    bool horizontal_ = false;
    std::optional<bool> fill_;
    bool equalHeights_ = false;
    std::optional<Qt::Alignment> alignment_;
    bool placing_ = false;
    bool again_ = false;
    bool leaving_ = false;
    bool polishing_ = false;
    // A polish's placing that did not settle has asked for the next frame's polish.
    bool deferred_ = false;
    // The repeaters' models, while they are models whose rows can move.
    std::vector<QMetaObject::Connection> moveWatches_;
};

} // namespace kestrove
