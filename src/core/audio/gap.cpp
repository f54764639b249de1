#include "audio/gap.h"

#include "support/stored_json.h"

#include <algorithm>
#include <cmath>

namespace kestrove {

namespace {

// The duration in minutes, rounded halves away from zero, before the floor of one.
long long roundedMinutes(const Gap& gap)
{
    const double minutes = std::round(gap.duration() / 60.0);
    // A length no recording has (not finite, or absurdly long) is held where integers are defined.
    if (!std::isfinite(minutes))
        return minutes > 0 ? 1'000'000'000LL : 0;
    return static_cast<long long>(std::clamp(minutes, -1e12, 1e12));
}

const QString testDrive = QStringLiteral("likely test drive");

} // namespace

int Gap::minutes() const
{
    return static_cast<int>(std::clamp<long long>(roundedMinutes(*this), 1, 1'000'000'000LL));
}

std::optional<QString> Gap::likelyCause() const
{
    if (roundedMinutes(*this) >= 10)
        return testDrive;
    return std::nullopt;
}

QString Gap::marker() const
{
    if (likelyCause())
        return QStringLiteral("[%1-minute gap — %2]").arg(roundedMinutes(*this)).arg(testDrive);
    return QStringLiteral("[%1-minute gap]").arg(minutes());
}

Gap Gap::fromJson(const QJsonObject& object)
{
    return Gap { StoredJson::required<double>(object, "start"), StoredJson::required<double>(object, "end") };
}

QJsonObject Gap::toJson() const
{
    QJsonObject object;
    StoredJson::put(object, "start", start);
    StoredJson::put(object, "end", end);
    return object;
}

} // namespace kestrove
