#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace kestrove {

// A car that came up in a visit, with what it is doing in the conversation.
struct Vehicle {
    enum class Role { considering, tradingIn, keeping, other };

    QString description; // trimmed, never empty
    Role role = Role::other;
    std::optional<QString> mileage; // the car's own reading, as said
    std::optional<QString> notes;

    // "white 2019 RAV4 — trading in, 85,000 km (selling privately)"
    QString line() const;

    static QString rawValue(Role role);
    static std::optional<Role> roleFromRawValue(const QString& rawValue);
    // Which role wins when two mentions of one car are merged.
    static int precedence(Role role);
    // How a role reads in a line.
    static QString roleText(Role role);

    QJsonObject toJson() const;
    static Vehicle fromJson(const QJsonObject& object); // throws StoredJson::FormatError

    bool operator==(const Vehicle&) const = default;
};

} // namespace kestrove
