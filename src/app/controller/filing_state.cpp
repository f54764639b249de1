/*
 * Keeps what filing reports and turns it into values for QML. Setters hand each new value to
 * assign together with the signal of its field, and the Value readers build their QVariant or list
 * from the stored field on each call, so they hold no second copy that could go stale.
 */
#include "filing_state.h"

#include "records.h"
#include "state_fields.h"

namespace kestrove {

FilingState::FilingState(QObject* parent) : QObject(parent)
{
}

void FilingState::setUnplaced(std::vector<QueuedSession> value)
{
    assign(this, unplaced_, std::move(value), &FilingState::unplacedChanged);
}

void FilingState::setShowingUnplaced(bool value)
{
    assign(this, showingUnplaced_, value, &FilingState::showingUnplacedChanged);
}

void FilingState::setPlacing(std::optional<QUuid> value)
{
    // An empty optional means no visit is being placed; placingValue then gives QML undefined.
    assign(this, placing_, std::move(value), &FilingState::placingChanged);
}

void FilingState::setUnplacedProblem(std::optional<QString> value)
{
    assign(this, unplacedProblem_, std::move(value), &FilingState::unplacedProblemChanged);
}

void FilingState::setQueue(QueueStatus value)
{
    assign(this, queue_, std::move(value), &FilingState::queueChanged);
}

void FilingState::setConfirmations(std::vector<PendingConfirmation> value)
{
    assign(this, confirmations_, std::move(value), &FilingState::confirmationsChanged);
}

void FilingState::setRecentlyFiled(std::vector<RecentlyFiled> value)
{
    assign(this, recentlyFiled_, std::move(value), &FilingState::recentlyFiledChanged);
}

void FilingState::setFiledToday(int value)
{
    assign(this, filedToday_, value, &FilingState::filedTodayChanged);
}

void FilingState::setLastFiledName(std::optional<QString> value)
{
    assign(this, lastFiledName_, std::move(value), &FilingState::lastFiledNameChanged);
}

QVariantList FilingState::unplacedValue() const
{
    // Each visit is wrapped in a QueuedSessionRecord, in the order of the stored vector; nothing
    // is sorted here.
    return recordList<QueuedSessionRecord>(unplaced_);
}

QVariant FilingState::placingValue() const
{
    return optionalValue(placing_);
}

QVariant FilingState::unplacedProblemValue() const
{
    return optionalValue(unplacedProblem_);
}

QVariantList FilingState::confirmationsValue() const
{
    // The cards need no record wrapper, unlike the unplaced visits, because PendingConfirmation is
    // itself a gadget with properties.
    return valueList(confirmations_);
}

QVariantList FilingState::recentlyFiledValue() const
{
    return valueList(recentlyFiled_);
}

} // namespace kestrove
