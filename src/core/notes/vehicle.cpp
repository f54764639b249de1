#include "notes/vehicle.h"

#include "support/stored_json.h"

#include <algorithm>
#include <array>

namespace kestrove {

namespace {

struct RoleRow {
    Vehicle::Role role;
    const char16_t* rawValue;
    const char16_t* text; // as a line reads it
    int precedence; // the higher wins when two mentions of one car merge
};

const std::array<RoleRow, 4> roleRows { {
    { Vehicle::Role::considering, u"considering", u"considering", 2 },
    { Vehicle::Role::tradingIn, u"tradingIn", u"trading in", 3 },
    { Vehicle::Role::keeping, u"keeping", u"keeping", 1 },
    { Vehicle::Role::other, u"other", u"not part of this deal", 0 },
} };

const RoleRow& row(Vehicle::Role role)
{
    return *std::find_if(roleRows.begin(), roleRows.end(), [&](const RoleRow& r) { return r.role == role; });
}

} // namespace

QString Vehicle::rawValue(Role role)
{
    return QString::fromUtf16(row(role).rawValue);
}

std::optional<Vehicle::Role> Vehicle::roleFromRawValue(const QString& rawValue)
{
    for (const RoleRow& r : roleRows) {
        if (rawValue == QStringView(r.rawValue))
            return r.role;
    }
    return std::nullopt;
}

int Vehicle::precedence(Role role)
{
    return row(role).precedence;
}

QString Vehicle::roleText(Role role)
{
    return QString::fromUtf16(row(role).text);
}

QString Vehicle::line() const
{
    QString text = description + QStringLiteral(" — ") + roleText(role);
    if (mileage && !mileage->isEmpty())
        text += QStringLiteral(", ") + *mileage;
    if (notes && !notes->isEmpty())
        text += QStringLiteral(" (") + *notes + u')';
    return text;
}

QJsonObject Vehicle::toJson() const
{
    QJsonObject object;
    StoredJson::put(object, QStringLiteral("description"), description);
    StoredJson::put(object, QStringLiteral("role"), rawValue(role));
    StoredJson::put(object, QStringLiteral("mileage"), mileage);
    StoredJson::put(object, QStringLiteral("notes"), notes);
    return object;
}

Vehicle Vehicle::fromJson(const QJsonObject& object)
{
    Vehicle vehicle;
    vehicle.description = StoredJson::required<QString>(object, QStringLiteral("description"));
    const QString raw = StoredJson::required<QString>(object, QStringLiteral("role"));
    const auto known = roleFromRawValue(raw);
    if (!known)
        throw StoredJson::FormatError(QStringLiteral("\"role\" is not a vehicle role: ") + raw);
    vehicle.role = *known;
    vehicle.mileage = StoredJson::optional<QString>(object, QStringLiteral("mileage"));
    vehicle.notes = StoredJson::optional<QString>(object, QStringLiteral("notes"));
    return vehicle;
}

} // namespace kestrove
