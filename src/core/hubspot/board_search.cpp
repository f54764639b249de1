#include "hubspot/board_search.h"

namespace kestrove::BoardSearch {

namespace {

QJsonObject filter(const QString& property, const char* op)
{
    return QJsonObject { { QStringLiteral("propertyName"), property },
        { QStringLiteral("operator"), QLatin1String(op) } };
}

QJsonObject filter(const QString& property, const char* op, const QJsonValue& value)
{
    QJsonObject object = filter(property, op);
    object.insert(QStringLiteral("value"), value);
    return object;
}

QJsonObject sort(const QString& property, const char* direction)
{
    return QJsonObject { { QStringLiteral("propertyName"), property },
        { QStringLiteral("direction"), QLatin1String(direction) } };
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber();
}

// Whether `code` stands in `text` as a word of its own, not inside a longer word.
bool containsWord(const QString& text, const QString& code)
{
    for (qsizetype at = text.indexOf(code); at >= 0; at = text.indexOf(code, at + 1)) {
        const qsizetype end = at + code.size();
        const bool startsWord = at == 0 || !isWordCharacter(text.at(at - 1));
        const bool endsWord = end == text.size() || !isWordCharacter(text.at(end));
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

} // namespace

QJsonObject eq(const QString& property, const QString& value)
{
    return filter(property, "EQ", value);
}

QJsonObject gte(const QString& property, qint64 milliseconds)
{
    return filter(property, "GTE", milliseconds);
}

QJsonObject lt(const QString& property, qint64 milliseconds)
{
    return filter(property, "LT", milliseconds);
}

QJsonObject in(const QString& property, const QStringList& values)
{
    QJsonObject object = filter(property, "IN");
    object.insert(QStringLiteral("values"), QJsonArray::fromStringList(values));
    return object;
}

QJsonObject notIn(const QString& property, const QStringList& values)
{
    QJsonObject object = filter(property, "NOT_IN");
    object.insert(QStringLiteral("values"), QJsonArray::fromStringList(values));
    return object;
}

QJsonObject hasProperty(const QString& property)
{
    return filter(property, "HAS_PROPERTY");
}

QJsonObject notHasProperty(const QString& property)
{
    return filter(property, "NOT_HAS_PROPERTY");
}

QJsonObject group(const QJsonArray& filters)
{
    return QJsonObject { { QStringLiteral("filters"), filters } };
}

QJsonObject ascending(const QString& property)
{
    return sort(property, "ASCENDING");
}

QJsonObject descending(const QString& property)
{
    return sort(property, "DESCENDING");
}

QJsonObject body(const QJsonArray& groups, const QStringList& properties, const QJsonArray& sorts, int limit)
{
    return QJsonObject { { QStringLiteral("filterGroups"), groups },
        { QStringLiteral("properties"), QJsonArray::fromStringList(properties) }, { QStringLiteral("sorts"), sorts },
        { QStringLiteral("limit"), limit } };
}

QJsonObject countBody(const QJsonArray& groups)
{
    return QJsonObject { { QStringLiteral("filterGroups"), groups }, { QStringLiteral("limit"), 1 } };
}

qint64 epochMilliseconds(const QDateTime& date)
{
    return date.toMSecsSinceEpoch();
}

qint64 dayMilliseconds(const QDateTime& date, const QTimeZone& zone)
{
    const QDateTime midnight(date.toTimeZone(zone).date(), QTime(0, 0), QTimeZone::utc());
    return epochMilliseconds(midnight.isValid() ? midnight : date);
}

QJsonArray bookingGroups(const QDateTime& since, const std::optional<QDateTime>& until,
    const std::optional<QString>& ownerID, const std::optional<QString>& state)
{
    const auto group = [&](const QString& property, qint64 from, const std::optional<qint64>& to) {
        QJsonArray filters { gte(property, from) };
        if (to)
            filters.append(lt(property, *to));
        if (ownerID && !ownerID->isEmpty())
            filters.append(eq(ownerProperty, *ownerID));
        if (state && !state->isEmpty())
            filters.append(eq(stateProperty, *state));
        return BoardSearch::group(filters);
    };
    const QTimeZone local = QTimeZone::systemTimeZone();
    const qint64 fromDay = dayMilliseconds(since, local);
    const std::optional<qint64> toDay = until ? std::optional(dayMilliseconds(*until, local)) : std::nullopt;
    const std::optional<qint64> toMoment = until ? std::optional(epochMilliseconds(*until)) : std::nullopt;
    return QJsonArray { group(QStringLiteral("test_drive_booking_date"), fromDay, toDay),
        group(QStringLiteral("td_booking_slot_date"), fromDay, toDay),
        group(QStringLiteral("test_drive_booking_date_and_time__do_not_edit_"), epochMilliseconds(since), toMoment) };
}

std::optional<QString> stateInAddress(const std::optional<QString>& address)
{
    if (!address)
        return std::nullopt;
    static const QStringList codes { "QLD", "NSW", "VIC", "TAS", "ACT", "NT", "SA", "WA" };
    const QString text = address->toUpper();
    // A code standing as a word wins, so "Mount Barker SA" is not read as NT; a code inside a word
    // ("Salisbury") is still taken when no code stands alone.
    for (const QString& code : codes) {
        if (containsWord(text, code))
            return code;
    }
    for (const QString& code : codes) {
        if (text.contains(code))
            return code;
    }
    return std::nullopt;
}

} // namespace kestrove::BoardSearch
