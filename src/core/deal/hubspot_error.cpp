/*
 * Builds the errors that a HubSpot call can end in. Four named makers feed one private
 * constructor, which keeps the kind, status and raw text and sets the user's sentence from them.
 * Makers without an HTTP status pass 0.
 */
#include "deal/hubspot_error.h"

namespace kestrove {

HubSpotError::HubSpotError(Kind kind, int status, QString text) : kind_(kind), status_(status), text_(std::move(text))
{
    switch (kind_) {
    case Kind::notFound:
        setUserText(text_ + QStringLiteral(" not found in HubSpot"));
        break;
    case Kind::api:
        // The status is filled in before the message is appended, so a "%1" inside the CRM's
        // message stays as it is.
        setUserText(QStringLiteral("HubSpot returned %1: ").arg(status_) + text_);
        break;
    case Kind::transport:
        setUserText(QStringLiteral("Could not reach HubSpot: ") + text_);
        break;
    case Kind::missingToken:
        setUserText(QStringLiteral("No HubSpot token. Set KESTROVE_HUBSPOT_TOKEN, or connect HubSpot in settings."));
        break;
    }
}

HubSpotError HubSpotError::notFound(const QString& what)
{
    return HubSpotError(Kind::notFound, 0, what);
}

HubSpotError HubSpotError::api(int status, const QString& message)
{
    return HubSpotError(Kind::api, status, message);
}

HubSpotError HubSpotError::transport(const QString& detail)
{
    return HubSpotError(Kind::transport, 0, detail);
}

HubSpotError HubSpotError::missingToken()
{
    return HubSpotError(Kind::missingToken, 0, {});
}

} // namespace kestrove
