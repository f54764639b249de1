#include "hubspot/crm_owners.h"

#include "hubspot/crm_answer.h"

#include <QJsonArray>

#include <algorithm>
#include <vector>

namespace kestrove::CrmOwners {

std::vector<SalesPerson> salesPeople(const QJsonObject& answer)
{
    std::vector<SalesPerson> people;
    for (const QJsonObject& owner : CrmAnswer::results(answer)) {
        const std::optional<QString> id = CrmAnswer::text(owner, QStringLiteral("id"));
        if (!id)
            continue;
        QStringList names;
        for (const char* key : { "firstName", "lastName" }) {
            if (const std::optional<QString> part = CrmAnswer::text(owner, QLatin1String(key)))
                names << *part;
        }
        const std::optional<QString> email = CrmAnswer::text(owner, QStringLiteral("email"));
        QString name = names.join(QLatin1Char(' '));
        if (name.isEmpty()) {
            if (!email)
                continue;
            name = *email;
        }
        people.emplace_back(*id, name, email);
    }
    const auto key
        = [](const SalesPerson& person) { return person.name.normalized(QString::NormalizationForm_C).toUcs4(); };
    std::stable_sort(people.begin(), people.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    return people;
}

std::optional<QString> siteOf(const QJsonObject& owner)
{
    const std::vector<QJsonObject> teams = CrmAnswer::objects(owner.value(QStringLiteral("teams")));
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
