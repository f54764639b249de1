#include "hubspot/crm_owners.h"

#include "hubspot/board_lists.h"

#include <QJsonArray>

#include <algorithm>
#include <vector>

namespace kestrove::CrmOwners {

std::vector<SalesPerson> salesPeople(const QJsonObject& answer)
{
    std::vector<SalesPerson> people;
    for (const QJsonObject& owner : BoardLists::results(answer)) {
        const QJsonValue id = owner.value(QStringLiteral("id"));
        if (!id.isString())
            continue;
        QStringList names;
        for (const char* key : { "firstName", "lastName" }) {
            const QJsonValue part = owner.value(QLatin1String(key));
            if (part.isString())
                names << part.toString();
        }
        const QJsonValue emailValue = owner.value(QStringLiteral("email"));
        const std::optional<QString> email
            = emailValue.isString() ? std::optional(emailValue.toString()) : std::nullopt;
        QString name = names.join(QLatin1Char(' '));
        if (name.isEmpty()) {
            if (!email)
                continue;
            name = *email;
        }
        people.emplace_back(id.toString(), name, email);
    }
    const auto key
        = [](const SalesPerson& person) { return person.name.normalized(QString::NormalizationForm_C).toUcs4(); };
    std::stable_sort(people.begin(), people.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    return people;
}

std::optional<QString> siteOf(const QJsonObject& owner)
{
    const std::vector<QJsonObject> teams = BoardLists::objects(owner.value(QStringLiteral("teams")));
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
