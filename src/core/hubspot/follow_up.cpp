/*
 * Builds the link to a contact's page from its id and the portal's.
 */
#include "hubspot/follow_up.h"

#include "hubspot/crm_web_link.h"

namespace kestrove {

std::optional<QUrl> FollowUp::url(const QString& portalID) const
{
    return CrmWeb::recordLink(portalID, QStringLiteral("contact"), id);
}

} // namespace kestrove
