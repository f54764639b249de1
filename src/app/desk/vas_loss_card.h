#pragma once

#include "boards/vas_watch.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace kestrove {

// The texts of the card of a value-added product that came off a deal, or a cancelled deal.
namespace VASLossCard {

// "Deal cancelled — call Mia Chen", or "Tyre & rim came off — call Mia Chen"; the reference when
// the loss names no customer.
QString headline(const VASWatch::Loss& loss);
// The reference, then " · " and the car when there is one.
QString whose(const VASWatch::Loss& loss);
// The deal's page in the CRM web app; none when no address can be formed.
std::optional<QUrl> dealPage(const VASWatch::Loss& loss, const QString& portalID);

} // namespace VASLossCard

} // namespace kestrove
