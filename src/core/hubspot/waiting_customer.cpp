/*
 * Derives a customer's waiting time and CRM link from the stored fields.
 */
#include "hubspot/waiting_customer.h"

#include "hubspot/crm_web_link.h"

#include <algorithm>

namespace kestrove {

qint64 WaitingCustomer::minutes(const QDateTime& now) const
{
    // Division drops the part minute: 119999 ms gives 1. A `now` before the check-in gives 0.
    return std::max<qint64>(checkedInAt.msecsTo(now) / 60000, 0);
}

std::optional<QUrl> WaitingCustomer::url(const QString& portalID) const
{
    return CrmWeb::recordLink(portalID, QStringLiteral("record/0-3"), id);
}

} // namespace kestrove
