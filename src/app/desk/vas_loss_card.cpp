#include "vas_loss_card.h"

#include "hubspot/crm_web_link.h"

namespace kestrove::VASLossCard {

QString headline(const VASWatch::Loss& loss)
{
    const QString name = loss.customer.value_or(loss.reference);
    if (loss.kind == VASWatch::Loss::Kind::wholeDeal)
        return QStringLiteral("Deal cancelled — call ") + name;
    return loss.product + QStringLiteral(" came off — call ") + name;
}

QString whose(const VASWatch::Loss& loss)
{
    if (!loss.vehicle)
        return loss.reference;
    return loss.reference + QStringLiteral(" · ") + *loss.vehicle;
}

std::optional<QUrl> dealPage(const VASWatch::Loss& loss, const QString& portalID)
{
    return CrmWeb::recordLink(portalID, QStringLiteral("record/0-3"), loss.dealID);
}

} // namespace kestrove::VASLossCard
