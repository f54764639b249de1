/*
 * Holds the CRM token, the readiness checks and the sales people, and derives one status text and
 * colour from the checks. Neither is stored: both are worked out on each read, and summaryChanged
 * tells views to read again when something they depend on moves.
 */
#include "readiness_state.h"

#include "records.h"
#include "state_fields.h"
#include "style.h"

#include <algorithm>

namespace kestrove {

ReadinessState::ReadinessState(QObject* parent) : QObject(parent)
{
    // Signals are chained to a signal here, so the setters need not announce the summary
    // themselves.
    connect(this, &ReadinessState::checksChanged, this, &ReadinessState::summaryChanged);
    connect(this, &ReadinessState::isCheckingReadinessChanged, this, &ReadinessState::summaryChanged);
    // The colours follow the appearance and the accent.
    connect(Style::shared(), &Style::changed, this, &ReadinessState::summaryChanged);
}

void ReadinessState::setHubSpotToken(const QString& value)
{
    assign(this, hubSpotToken_, value, &ReadinessState::hubSpotTokenChanged);
}

void ReadinessState::setChecks(std::vector<ReadinessCheck> value)
{
    assign(this, checks_, std::move(value), &ReadinessState::checksChanged);
}

void ReadinessState::setIsCheckingReadiness(bool value)
{
    assign(this, isCheckingReadiness_, value, &ReadinessState::isCheckingReadinessChanged);
}

void ReadinessState::setSalesPeople(std::vector<SalesPerson> value)
{
    assign(this, salesPeople_, std::move(value), &ReadinessState::salesPeopleChanged);
}

void ReadinessState::setSalesPeopleProblem(std::optional<QString> value)
{
    assign(this, salesPeopleProblem_, std::move(value), &ReadinessState::salesPeopleProblemChanged);
}

void ReadinessState::setSetupProblem(std::optional<QString> value)
{
    // The setup problem has no signal of its own and shares summaryChanged.
    assign(this, setupProblem_, std::move(value), &ReadinessState::summaryChanged);
}

bool ReadinessState::allReady() const
{
    // True for an empty list, so before any checks are set, and with none running, the text is
    // "Ready".
    return std::all_of(checks_.begin(), checks_.end(), [](const ReadinessCheck& check) { return check.isReady; });
}

QString ReadinessState::readinessText() const
{
    // A running check outranks the rows held from before, whatever they say.
    if (isCheckingReadiness_)
        return QStringLiteral("Checking");
    return allReady() ? QStringLiteral("Ready") : QStringLiteral("Needs setup");
}

QColor ReadinessState::readinessColour() const
{
    if (isCheckingReadiness_)
        return Style::shared()->secondaryColour();
    if (allReady())
        return Style::shared()->goodColour();
    // The desktop's orange.
    static const Style::Pair orange { { 1, 149.0 / 255, 0 }, { 1, 159.0 / 255, 10.0 / 255 } };
    // The pair is built once, but the pick is made on every call so that it follows the
    // appearance. The 149.0 matters: 149.0 / 255 is about 0.584, while whole numbers would divide
    // to 0.
    return orange.pick(Style::shared()->dark()).colour();
}

QVariant ReadinessState::salesPeopleProblemValue() const
{
    return optionalValue(salesPeopleProblem_);
}

} // namespace kestrove
