/*
 * Holds the recording desk's values and announces their changes. Each setter passes its field, the
 * new value and that field's signal to assign, while the paused state is read from the bench on
 * every call instead of being stored here.
 */
#include "desk_state.h"

#include "audio/customer_bench.h"
#include "audio/session_recorder.h"
#include "records.h"
#include "state_fields.h"

namespace kestrove {

DeskState::DeskState(SessionRecorder* recorder, CustomerBench* bench, QObject* parent)
    : QObject(parent), recorder_(recorder), bench_(bench)
{
    // No field backs isPaused, so the bench's own signal is passed on; without this, views would
    // not hear of a pause.
    connect(bench_, &CustomerBench::pausedIDChanged, this, &DeskState::isPausedChanged);
}

void DeskState::setState(AppState value)
{
    assign(this, state_, std::move(value), &DeskState::stateChanged);
}

void DeskState::setManualEntry(const QString& value)
{
    assign(this, manualEntry_, value, &DeskState::manualEntryChanged);
}

void DeskState::setCheckIn(std::optional<QString> value)
{
    assign(this, checkIn_, std::move(value), &DeskState::checkInChanged);
}

void DeskState::setCurrentDeal(std::optional<HubSpotDeal> value)
{
    assign(this, currentDeal_, std::move(value), &DeskState::currentDealChanged);
}

void DeskState::setLiveReference(const QString& value)
{
    assign(this, liveReference_, value, &DeskState::liveReferenceChanged);
}

void DeskState::setIsJuggling(bool value)
{
    assign(this, isJuggling_, value, &DeskState::isJugglingChanged);
}

void DeskState::setRecordProblem(std::optional<QString> value)
{
    assign(this, recordProblem_, std::move(value), &DeskState::recordProblemChanged);
}

bool DeskState::isPaused() const
{
    // A null id means nobody is paused. The bench must exist whenever this is called.
    return !bench_->pausedID().isNull();
}

QVariant DeskState::currentDealValue() const
{
    return optionalRecord<DealRecord>(currentDeal_);
}

} // namespace kestrove
