#include "audio/active_customer.h"

#include "support/stored_json.h"

namespace kestrove {

QString ActiveCustomer::name() const
{
    if (deal)
        return deal->customerName().value_or(deal->reference());
    if (reference)
        return reference->toUpper();
    return QStringLiteral("New customer");
}

ActiveCustomer ActiveCustomer::fromJson(const QJsonObject& object)
{
    using namespace StoredJson;
    ActiveCustomer customer;
    customer.id = required<QUuid>(object, QStringLiteral("id"));
    customer.reference = optional<QString>(object, QStringLiteral("reference"));
    customer.deal = optional<HubSpotDeal>(object, QStringLiteral("deal"));
    customer.startedAt = required<QDateTime>(object, QStringLiteral("startedAt"));
    customer.recordings = required<QStringList>(object, QStringLiteral("recordings"));
    customer.elapsed = required<double>(object, QStringLiteral("elapsed"));
    customer.isWalkUp = required<bool>(object, QStringLiteral("isWalkUp"));
    return customer;
}

QJsonObject ActiveCustomer::toJson() const
{
    using namespace StoredJson;
    QJsonObject object;
    put(object, QStringLiteral("id"), id);
    put(object, QStringLiteral("reference"), reference);
    put(object, QStringLiteral("deal"), deal);
    put(object, QStringLiteral("startedAt"), startedAt);
    put(object, QStringLiteral("recordings"), recordings);
    put(object, QStringLiteral("elapsed"), elapsed);
    put(object, QStringLiteral("isWalkUp"), isWalkUp);
    return object;
}

} // namespace kestrove
