/*
 * Keeps the current build and the line of commitments sheets, and announces changes to them. The
 * edits from the screens convert their input, change a copy of the stored value and hand it to the
 * matching setter, so that the stored value and its signal stay together. Sheets enter through
 * openSheet and leave through closeSheet, which moves the oldest waiting one into `confirming_`;
 * the edits of a sheet reach only the one showing.
 */
#include "build_state.h"

#include "records.h"
#include "state_fields.h"

#include <algorithm>

namespace kestrove {

std::vector<QuoteLine> BuildState::startingWorksheet()
{
    // The order matters because setWorksheetAmount addresses lines by index: 0 is the trade-in and
    // 3 is "Additional". The "Trade-in" label must equal Quote::tradeIn, by which the build-up
    // tells this line from the others.
    return {
        QuoteLine(QStringLiteral("Trade-in"), 0, true),
        QuoteLine(QStringLiteral("Discount"), 0, true),
        QuoteLine(QStringLiteral("Full tank"), 0, false),
        QuoteLine(QStringLiteral("Additional"), 0, false),
    };
}

CommissionPlan BuildState::defaultPlan()
{
    const QMap<QString, double> vasMarginRates {
        { QStringLiteral("Exterior"), 0.66 },
        { QStringLiteral("Interior"), 0.83 },
        { QStringLiteral("Tint"), 0.61 },
        { QStringLiteral("Scratch and dent"), 0.53 },
        { QStringLiteral("Warranty"), 0.59 },
        { QStringLiteral("Platinum"), 0.55 },
        { QStringLiteral("Service plan"), 0.55 },
        { QStringLiteral("Dashcam"), 0.5 },
        { QStringLiteral("Detailing"), 0.63 },
        { QStringLiteral("Roadside"), 0.5 },
    };
    // "Detailing" has a margin rate but no typical price.
    const QMap<QString, double> typicalPrices {
        { QStringLiteral("Warranty"), 2149 },
        { QStringLiteral("Exterior"), 1695 },
        { QStringLiteral("Interior"), 1695 },
        { QStringLiteral("Tint"), 695 },
        { QStringLiteral("Scratch and dent"), 995 },
        { QStringLiteral("Service plan"), 1290 },
        { QStringLiteral("Platinum"), 1999 },
        { QStringLiteral("Dashcam"), 799 },
        { QStringLiteral("Roadside"), 495 },
    };
    // The steps rise evenly, each adding 10000 to the first number and 0.025 to the second.
    const std::vector<CommissionPlan::Step> ladder {
        { 10000, 0.025 },
        { 20000, 0.05 },
        { 30000, 0.075 },
        { 40000, 0.1 },
        { 50000, 0.125 },
    };
    return CommissionPlan(250, 750, 35000, vasMarginRates, typicalPrices, 0.5, true, 1500, ladder);
}

Repayment BuildState::defaultTerms()
{
    // The repayments footnote prints the rate as 7.89% and the deposit as $500 from these terms,
    // but its "five year loan" is fixed text, so a change of the 5 needs a change there too.
    return Repayment(0.0789, 5, 500);
}

BuildState::BuildState(QObject* parent)
    : QObject(parent), worksheet_(startingWorksheet()), plan_(defaultPlan()), terms_(defaultTerms())
{
}

void BuildState::setSalesPromise(const QString& value)
{
    assign(this, salesPromise_, value, &BuildState::salesPromiseChanged);
}

void BuildState::setWorksheet(std::vector<QuoteLine> value)
{
    assign(this, worksheet_, std::move(value), &BuildState::worksheetChanged);
}

void BuildState::setChosenBundle(std::optional<VASBundle> value)
{
    assign(this, chosenBundle_, std::move(value), &BuildState::chosenBundleChanged);
}

void BuildState::setChosenOptions(QMap<QString, VASCatalogue::Option> value)
{
    assign(this, chosenOptions_, std::move(value), &BuildState::chosenOptionsChanged);
}

void BuildState::setWarranty(std::optional<DriveAway::Term> value)
{
    assign(this, warranty_, std::move(value), &BuildState::warrantyChanged);
}

void BuildState::setServicing(std::optional<DriveAway::Term> value)
{
    assign(this, servicing_, std::move(value), &BuildState::servicingChanged);
}

void BuildState::setPlates(std::optional<VASCatalogue::Option> value)
{
    assign(this, plates_, std::move(value), &BuildState::platesChanged);
}

void BuildState::setConfirming(std::optional<Commitments> value)
{
    assign(this, confirming_, std::move(value), &BuildState::confirmingChanged);
}

void BuildState::setPlan(CommissionPlan value)
{
    assign(this, plan_, std::move(value), &BuildState::planChanged);
}

void BuildState::setTerms(Repayment value)
{
    assign(this, terms_, std::move(value), &BuildState::termsChanged);
}

void BuildState::setBuilderDeal(std::optional<HubSpotDeal> value, const QUuid& visit)
{
    // Must come before the next line, which moves `value` away and may signal: listeners to
    // builderDealChanged then read the visit that belongs to the new car. Clearing the car also
    // clears the visit, whatever the caller passed.
    builderDealVisit_ = value ? visit : QUuid();
    assign(this, builderDeal_, std::move(value), &BuildState::builderDealChanged);
}

void BuildState::setBuilderLoading(bool value)
{
    assign(this, builderLoading_, value, &BuildState::builderLoadingChanged);
}

void BuildState::setBuilderProblem(std::optional<QString> value)
{
    assign(this, builderProblem_, std::move(value), &BuildState::builderProblemChanged);
}

void BuildState::setCompared(std::vector<HubSpotDeal> value)
{
    assign(this, compared_, std::move(value), &BuildState::comparedChanged);
}

void BuildState::setComparisonProblem(const QString& reference, std::optional<QString> text)
{
    // Works on a copy, so that `assign` still has the old list to compare with; `found` points
    // into the copy.
    std::vector<ComparisonProblem> problems = comparisonProblems_;
    const auto found = std::find_if(problems.begin(), problems.end(),
        [&](const ComparisonProblem& problem) { return problem.reference == reference; });
    if (!text) {
        if (found != problems.end())
            problems.erase(found);
    } else if (found != problems.end()) {
        // A repeated failure changes the text in place. With messages for A and then B, a new
        // failure of A leaves the order A, B.
        found->text = *text;
    } else {
        problems.push_back({ reference, *text });
    }
    assign(this, comparisonProblems_, std::move(problems), &BuildState::comparisonProblemsChanged);
}

void BuildState::openSheet(Commitments commitments)
{
    // Anything showing sends the new sheet to the back of the line, so a sheet the rep is editing
    // is not replaced.
    if (confirming_)
        waitingSheets_.push_back(std::move(commitments));
    else
        setConfirming(std::move(commitments));
}

bool BuildState::closeSheet(const QUuid& id)
{
    // The id guards against a late or repeated close: after A has given way to B, a second close
    // of A returns false and leaves B open. A sheet still waiting cannot be closed by its id
    // either.
    if (!confirming_ || confirming_->id != id)
        return false;
    std::optional<Commitments> next;
    if (!waitingSheets_.empty()) {
        next = std::move(waitingSheets_.front());
        // Taken off the line before the change is signalled, so a listener that asks sheetsWaiting
        // gets the right count. With A showing and B and C waiting, closing A shows B and leaves
        // 1. With none waiting, `next` stays empty and no sheet shows.
        waitingSheets_.pop_front();
    }
    // Two sheets may be equal field for field (two empty visits): the next one is still news.
    replace(this, confirming_, std::move(next), &BuildState::confirmingChanged);
    return true;
}

void BuildState::setWorksheetAmount(int index, double amount)
{
    // Checked while still signed, since a negative index cast to size_t would become a huge one.
    // With the four starting lines, 0 to 3 are accepted and anything else is ignored.
    if (index < 0 || index >= int(worksheet_.size()))
        return;
    std::vector<QuoteLine> lines = worksheet_;
    lines[size_t(index)].amount = amount;
    setWorksheet(std::move(lines));
}

void BuildState::chooseBundle(const QVariant& bundle)
{
    setChosenBundle(recordOf<BundleRecord>(bundle));
}

void BuildState::chooseOption(const QString& category, const QVariant& option)
{
    QMap<QString, VASCatalogue::Option> chosen = chosenOptions_;
    // Inserting under an existing category replaces its product, so a category holds at most one.
    // A value that is not an OptionRecord takes the category out.
    if (const std::optional<VASCatalogue::Option> record = recordOf<OptionRecord>(option))
        chosen.insert(category, *record);
    else
        chosen.remove(category);
    setChosenOptions(std::move(chosen));
}

void BuildState::chooseWarranty(const QVariant& term)
{
    setWarranty(recordOf<TermRecord>(term));
}

void BuildState::chooseServicing(const QVariant& term)
{
    setServicing(recordOf<TermRecord>(term));
}

void BuildState::choosePlates(const QVariant& option)
{
    setPlates(recordOf<OptionRecord>(option));
}

void BuildState::removeCompared(const QString& dealID)
{
    std::vector<HubSpotDeal> kept = compared_;
    std::erase_if(kept, [&](const HubSpotDeal& deal) { return deal.id() == dealID; });
    setCompared(std::move(kept));
}

void BuildState::dismissComparisonProblem(const QString& reference)
{
    // Passing no text is the same path a successful add takes, and does nothing if the reference
    // has no message.
    setComparisonProblem(reference, std::nullopt);
}

void BuildState::leaveComparison()
{
    assign(this, comparisonProblems_, std::vector<ComparisonProblem>(), &BuildState::comparisonProblemsChanged);
}

void BuildState::setConfirmingPromise(const QString& promise)
{
    if (!confirming_)
        return;
    // The edited copy keeps its id, so closeSheet still recognises the sheet afterwards.
    Commitments edited = *confirming_;
    edited.promise = promise;
    setConfirming(std::move(edited));
}

void BuildState::setConfirmingLineAmount(int index, double amount)
{
    // Only `lines` can be edited here; the index does not reach into `fromTheBuild`, which
    // agreed() adds after them.
    if (!confirming_ || index < 0 || index >= int(confirming_->lines.size()))
        return;
    Commitments edited = *confirming_;
    edited.lines[size_t(index)].amount = amount;
    setConfirming(std::move(edited));
}

void BuildState::setConfirmingOutcome(const QVariant& outcome)
{
    if (!confirming_)
        return;
    Commitments edited = *confirming_;
    // The type is tested first because toString would also turn a number into text. Anything but a
    // string, undefined included, clears the outcome.
    edited.outcome = outcome.typeId() == QMetaType::QString ? QueuedSession::Outcome::fromText(outcome.toString())
                                                             : std::nullopt;
    setConfirming(std::move(edited));
}

QVariant BuildState::builderProblemValue() const
{
    return optionalValue(builderProblem_);
}

} // namespace kestrove
