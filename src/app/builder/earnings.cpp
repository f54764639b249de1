/*
 * Works out the rep's pay from a quote's margin and splits off what the car alone brings. With a
 * margin of 1,250, of which 750 is the car's, a share of 0.1 pays $125, the extras read $500 and
 * the footnote says $75.
 */
#include "earnings.h"

#include "dollar_texts.h"

namespace kestrove::Earnings {

Figures of(const DriveAway& quote, const CommissionPlan& plan, double share)
{
    const double margin = quote.margin(plan);
    const double car = plan.marginOnCarAt(quote.egc);
    Figures figures;
    figures.pay = DollarTexts::dollars(margin * share);
    figures.margin = DollarTexts::dollars(margin);
    // Extras are the whole margin beyond the car's, not multiplied by the share. Without priced
    // products they stay unset, which BuilderModel turns into an empty text.
    if (quote.vasTotal() > 0)
        figures.extras = DollarTexts::dollars(margin - car);
    figures.footnote = QStringLiteral("The car itself pays ") + DollarTexts::plainDollars(car * share)
        + QStringLiteral(". Everything else on this screen is the difference.");
    return figures;
}

} // namespace kestrove::Earnings
