#include "level_meter.h"

#include <algorithm>
#include <cmath>

namespace kestrove::LevelMeter {

float normalised(float level)
{
    if (std::isnan(level))
        return 0;
    return std::clamp((level + 52.0f) / 52.0f, 0.0f, 1.0f);
}

double ringDiameter(float level)
{
    return 148 + 46 * double(normalised(level));
}

double haloDiameter(float level)
{
    return 148 + 24 * double(normalised(level));
}

double barHeight(int index)
{
    return (index % 5) * 2.4 + 5;
}

bool barLit(int index, int bars, float level)
{
    if (bars <= 0 || index < 0 || index >= bars)
        return false;
    return float(index) / float(bars) < normalised(level);
}

} // namespace kestrove::LevelMeter
