#include "hubspot/crm_owners.h"

#include <QJsonArray>

#include <algorithm>
#include <vector>

namespace kestrove::CrmOwners {

std::optional<QString> siteOf(const QJsonObject& owner)
{
    std::vector<QJsonObject> teams;
    for (const QJsonValue& team : owner.value(QStringLiteral("teams")).toArray()) {
        if (team.isObject())
            teams.push_back(team.toObject());
    }
    if (teams.empty())
        return std::nullopt;
    const auto primary = std::find_if(teams.begin(), teams.end(),
        [](const QJsonObject& team) { return team.value(QStringLiteral("primary")) == QJsonValue(true); });
    const QJsonValue name = (primary != teams.end() ? *primary : teams.front()).value(QStringLiteral("name"));
    if (!name.isString())
        return std::nullopt;
    const QStringList words = name.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString first = words.isEmpty() ? QString() : words.first().toUpper();
    static const QStringList codes { "QLD", "NSW", "VIC", "SA", "WA", "TAS", "NT", "ACT" };
    if (!codes.contains(first))
        return std::nullopt;
    return first;
}

} // namespace kestrove::CrmOwners
