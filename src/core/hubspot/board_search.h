#pragma once

// The CRM search body shared by the board queries: filters, filter groups, sorts and the two
// ways a moment becomes a filter value. Groups are ORed by the CRM, the filters of a group ANDed.

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace kestrove::BoardSearch {

// Filters: {"propertyName", "operator"} plus "value" (EQ, GTE, LT) or "values" (IN, NOT_IN).
QJsonObject eq(const QString& property, const QString& value);
QJsonObject gte(const QString& property, qint64 milliseconds);
QJsonObject lt(const QString& property, qint64 milliseconds);
QJsonObject in(const QString& property, const QStringList& values);
QJsonObject notIn(const QString& property, const QStringList& values);
QJsonObject hasProperty(const QString& property);
QJsonObject notHasProperty(const QString& property);

// {"filters": filters}
QJsonObject group(const QJsonArray& filters);

QJsonObject ascending(const QString& property);
QJsonObject descending(const QString& property);

// A listing body: groups, the properties to return, the sorts and the page size.
QJsonObject body(const QJsonArray& groups, const QStringList& properties, const QJsonArray& sorts, int limit);

// A counting body: only the CRM's "total" is read, so one record is asked for.
QJsonObject countBody(const QJsonArray& groups);

// Plain epoch milliseconds: the exact moment, fraction of a millisecond dropped.
qint64 epochMilliseconds(const QDateTime& date);

// Day milliseconds: midnight UTC of the calendar day on which `date` falls in `zone`, as the CRM
// holds a date-only property.
qint64 dayMilliseconds(const QDateTime& date, const QTimeZone& zone);

// The three groups of a booking search, date-only booking properties first; `until` is exclusive,
// an empty owner id or state counts as absent.
QJsonArray bookingGroups(const QDateTime& since, const std::optional<QDateTime>& until,
    const std::optional<QString>& ownerID, const std::optional<QString>& state);

// The state code in a free-text address, or none.
std::optional<QString> stateInAddress(const std::optional<QString>& address);

// Owner and state properties of a deal in the board queries.
inline const QString ownerProperty = QStringLiteral("ticket_owner");
inline const QString stateProperty = QStringLiteral("car_location_at_time_of_sale");

} // namespace kestrove::BoardSearch
