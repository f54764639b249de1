#include "outline.h"

#include <algorithm>

namespace kestrove {

QString Outline::roundedRect(double x, double y, double width, double height, double radius)
{
    if (width <= 0 || height <= 0)
        return {};
    const double r = std::clamp(radius, 0.0, std::min(width, height) / 2);
    const double right = x + width;
    const double bottom = y + height;
    return QStringLiteral("M%1 %2 H%3 A%4 %4 0 0 1 %5 %6 V%7 A%4 %4 0 0 1 %3 %8 H%1 A%4 %4 0 0 1 %9 %7 V%6 A%4 %4 0 0 1 %1 %2 Z")
        .arg(x + r)
        .arg(y)
        .arg(right - r)
        .arg(r)
        .arg(right)
        .arg(y + r)
        .arg(bottom - r)
        .arg(bottom)
        .arg(x);
}

QString Outline::innerEdge(double width, double height, double radius, double line)
{
    // An item not laid out yet has no size: no path at all, since a path of blanks alone brings
    // the shape's path parser down.
    const QString outer = roundedRect(0, 0, width, height, radius);
    const QString inner = roundedRect(line, line, width - 2 * line, height - 2 * line, std::max(0.0, radius - line));
    if (outer.isEmpty() || inner.isEmpty())
        return outer;
    return outer + u' ' + inner;
}

} // namespace kestrove
