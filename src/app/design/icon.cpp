/*
 * Paints a named SVG from the application's resources in a chosen colour. Setting the name loads
 * the artwork and keeps it; each paint puts the colour into a copy of that text and renders it, so
 * a new colour needs no reload. With no artwork, nothing is drawn.
 */
#include "icon.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace kestrove {

Icon::Icon(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(size_, size_);
}

QByteArray Icon::artwork(const QString& name)
{
    // No slash or dot gets through, so a name cannot lead out of the icons folder; an empty name
    // fails too.
    static const QRegularExpression plainName(QStringLiteral("^[a-z0-9-]+$"));
    if (!plainName.match(name).hasMatch())
        return {};
    QFile file(QStringLiteral(":/qt/qml/Kestrove/Design/icons/%1.svg").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void Icon::setName(const QString& name)
{
    if (name == name_)
        return;
    name_ = name;
    // Loaded before the signal, because `valid` is notified by nameChanged as well and reads the
    // artwork.
    artwork_ = artwork(name);
    Q_EMIT nameChanged();
    update();
}

void Icon::setColor(const QColor& color)
{
    if (color == color_)
        return;
    color_ = color;
    Q_EMIT colorChanged();
    update();
}

void Icon::setSize(double size)
{
    if (size == size_)
        return;
    size_ = size;
    setImplicitSize(size, size);
    Q_EMIT sizeChanged();
}

void Icon::paint(QPainter* painter)
{
    if (artwork_.isEmpty())
        return;
    QByteArray coloured = artwork_;
    coloured.replace("currentColor", color_.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(coloured);
    if (!renderer.isValid())
        return;
    // Keep the artwork's proportions, centred in the item.
    const QSizeF drawn = QSizeF(renderer.defaultSize()).scaled(QSizeF(width(), height()), Qt::KeepAspectRatio);
    // Artwork of 24 by 24 in an item of 40 by 20 is drawn 20 by 20 at x = (40 - 20) / 2 = 10.
    const QRectF target(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn);
    // The hex colour carries no alpha, so it is applied here to the whole drawing.
    painter->setOpacity(color_.alphaF());
    renderer.render(painter, target);
}

} // namespace kestrove
