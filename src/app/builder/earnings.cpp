#include "earnings.h"

#include "builder_row.h"

namespace kestrove::Earnings {

Figures of(const DriveAway& quote, const CommissionPlan& plan, double share)
{
    const double margin = quote.margin(plan);
    const double car = plan.marginOnCarAt(quote.egc);
    Figures figures;
    figures.pay = BuilderRow::dollars(margin * share);
    figures.margin = BuilderRow::dollars(margin);
    if (quote.vasTotal() > 0)
        figures.extras = BuilderRow::dollars(margin - car);
    figures.footnote = QStringLiteral("The car itself pays ") + BuilderRow::plainDollars(car * share)
        + QStringLiteral(". Everything else on this screen is the difference.");
    return figures;
}

} // namespace kestrove::Earnings
