#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace kestrove {

// What the opening of a visit says about which deal it belongs to.
struct RoutingExtraction {
    std::optional<QString> dealReference; // upper case, as spelled
    QStringList referenceCandidates; // the heard code first, then one-character confusions
    std::optional<QString> dealID; // 4 to 15 digits
    std::optional<QString> phone; // 7 to 15 digits, "+" in front when it was said with one
    double confidence = 0;
    std::optional<QString> heard; // the words the value was read from

    bool isEmpty() const { return !dealReference && !dealID && !phone; }

    // Stored with the field names as keys; absent values are left out.
    QJsonObject toJson() const;
    static RoutingExtraction fromJson(const QJsonObject& object); // throws StoredJson::FormatError

    bool operator==(const RoutingExtraction&) const = default;
};

} // namespace kestrove
