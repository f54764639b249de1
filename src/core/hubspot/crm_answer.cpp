#include "hubspot/crm_answer.h"

#include "hubspot/hubspot_client.h"

#include <QJsonArray>

#include <cmath>

namespace kestrove::CrmAnswer {

std::vector<QJsonObject> objects(const QJsonValue& list)
{
    std::vector<QJsonObject> rows;
    for (const QJsonValue& row : list.toArray()) {
        if (row.isObject())
            rows.push_back(row.toObject());
    }
    return rows;
}

std::vector<QJsonObject> results(const QJsonObject& answer)
{
    return objects(answer.value(QStringLiteral("results")));
}

std::vector<HubSpotDeal> deals(const QJsonObject& answer)
{
    std::vector<HubSpotDeal> parsed;
    for (const QJsonObject& row : results(answer)) {
        if (std::optional<HubSpotDeal> deal = HubSpotClient::deal(row))
            parsed.push_back(std::move(*deal));
    }
    return parsed;
}

std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    const double number = value.toDouble();
    // Beyond 2^53 a double no longer holds every whole number exactly.
    if (!value.isDouble() || std::trunc(number) != number || std::abs(number) > 9007199254740992.0)
        return std::nullopt;
    return static_cast<qint64>(number);
}

qint64 total(const QJsonObject& answer)
{
    return wholeNumber(answer.value(QStringLiteral("total"))).value_or(0);
}

std::optional<QString> text(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<QString> idText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (const std::optional<qint64> number = wholeNumber(value))
        return QString::number(*number);
    return std::nullopt;
}

QStringList associatedIds(const QJsonObject& answer)
{
    QStringList ids;
    for (const QJsonObject& row : results(answer)) {
        if (const std::optional<QString> id = idText(row.value(QStringLiteral("toObjectId"))))
            ids.append(*id);
    }
    return ids;
}

} // namespace kestrove::CrmAnswer
