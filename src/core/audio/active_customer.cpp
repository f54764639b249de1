#include "audio/active_customer.h"

namespace kestrove {

QString ActiveCustomer::name() const
{
    if (deal)
        return deal->customerName().value_or(deal->reference());
    if (reference)
        return reference->toUpper();
    return QStringLiteral("New customer");
}

} // namespace kestrove
