/*
 * Holds the rep's pay statement, score, drill-down and product losses, and announces changes to
 * each. The statement has its own comparison in setPay; the other published fields go through
 * assign. The drill-down and the losses are also offered as QML values built on demand.
 */
#include "pay_state.h"

#include "records.h"
#include "state_fields.h"

namespace kestrove {

PayState::PayState(QObject* parent) : QObject(parent)
{
}

void PayState::setRecordedDeals(QSet<QString> value)
{
    assign(this, recordedDeals_, std::move(value), &PayState::recordedDealsChanged);
}

void PayState::setPay(CommissionStatement value)
{
    // Statements compare loosely by ==; a reload that reads the same month passes nothing on.
    if (CommissionStatement::identical(pay_, value))
        return;
    // Reached only when the statements differ. The comparison has to come before this move, which
    // empties the argument.
    pay_ = std::move(value);
    Q_EMIT payChanged();
}

void PayState::setPayLoading(bool value)
{
    assign(this, payLoading_, value, &PayState::payLoadingChanged);
}

void PayState::setPayProblem(std::optional<QString> value)
{
    assign(this, payProblem_, std::move(value), &PayState::payProblemChanged);
}

void PayState::setScore(RepScore value)
{
    assign(this, score_, std::move(value), &PayState::scoreChanged);
}

void PayState::setScoreProblem(std::optional<QString> value)
{
    assign(this, scoreProblem_, std::move(value), &PayState::scoreProblemChanged);
}

void PayState::clearScore()
{
    // The owner id goes first, so a slot run directly by the two signals below already finds the
    // score belonging to nobody.
    scoredFor.reset();
    setScore(RepScore::unknown());
    setScoreProblem(std::nullopt);
}

void PayState::setDrilldown(std::optional<Drilldown> value)
{
    assign(this, drilldown_, std::move(value), &PayState::drilldownChanged);
}

void PayState::setVasLosses(std::vector<VASWatch::Loss> value)
{
    assign(this, vasLosses_, std::move(value), &PayState::vasLossesChanged);
}

void PayState::setMonthMargin(double value)
{
    assign(this, monthMargin_, value, &PayState::monthMarginChanged);
}

QVariant PayState::drilldownValue() const
{
    // With no drill-down set this gives undefined, which keeps the sheet closed.
    return optionalValue(drilldown_);
}

QVariantList PayState::vasLossesValue() const
{
    return recordList<LossRecord>(vasLosses_);
}

} // namespace kestrove
