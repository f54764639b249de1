#pragma once

#include <QColor>
#include <QImage>

#include <cstdlib>

namespace kestrove::test {

// The share of `image`'s pixels that stand clearly off `ground`: what an item draws over what
// lies behind it.
inline double standingOff(const QImage& image, const QColor& ground)
{
    if (image.isNull() || image.width() * image.height() == 0)
        return 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            const int off = std::abs(p.red() - ground.red()) + std::abs(p.green() - ground.green())
                + std::abs(p.blue() - ground.blue());
            count += off > 60 ? 1 : 0;
        }
    }
    return double(count) / (image.width() * image.height());
}

} // namespace kestrove::test
