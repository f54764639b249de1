#include "audio/customer_bench.h"

#include "audio/desk_record.h"
#include "audio/session_recorder.h"

namespace kestrove {

CustomerBench::CustomerBench(SessionRecorder& recorder, Clock now, QObject* parent)
    : QObject(parent), recorder_(recorder), now_(std::move(now))
{
    connect(&recorder_, &SessionRecorder::isRecordingChanged, this, &CustomerBench::isRecordingChanged);
    connect(&recorder_, &SessionRecorder::elapsedChanged, this,
        [this] { Q_EMIT timeWithCurrentChanged(timeWithCurrent()); });
}

ActiveCustomer CustomerBench::start(std::optional<QString> reference, bool isWalkUp)
{
    park();
    setPausedID({});
    ActiveCustomer customer;
    customer.id = QUuid::createUuid();
    customer.reference = std::move(reference);
    customer.startedAt = now_();
    customer.isWalkUp = isWalkUp;
    customers_.append(customer);
    changedCustomers();
    resume(customer.id);
    return customer;
}

void CustomerBench::switchTo(const QUuid& id)
{
    if (currentID_ == id)
        return;
    setPausedID({});
    park();
    resume(id);
}

void CustomerBench::pause()
{
    if (currentID_.isNull() || !recorder_.isRecording())
        return;
    setPausedID(currentID_);
    park();
}

void CustomerBench::unpause()
{
    if (pausedID_.isNull())
        return;
    const QUuid id = pausedID_;
    setPausedID({});
    resume(id);
}

std::optional<ActiveCustomer> CustomerBench::finish(const QUuid& id)
{
    if (currentID_ == id)
        park();
    if (pausedID_ == id)
        setPausedID({});
    for (qsizetype i = 0; i < customers_.size(); ++i) {
        if (customers_[i].id != id)
            continue;
        ActiveCustomer customer = customers_.takeAt(i);
        // Leaving before it is off the desk in the record: never in neither.
        if (record_ && !customer.recordings.isEmpty())
            record_->setLeaving(customer);
        changedCustomers();
        if (customer.recordings.isEmpty())
            return std::nullopt;
        return customer;
    }
    return std::nullopt;
}

void CustomerBench::setDeal(const HubSpotDeal& deal, const QUuid& id)
{
    if (ActiveCustomer* customer = find(id)) {
        customer->deal = deal;
        changedCustomers();
    }
}

void CustomerBench::setReference(const QString& reference, const QUuid& id)
{
    if (ActiveCustomer* customer = find(id)) {
        customer->reference = reference;
        changedCustomers();
    }
}

void CustomerBench::setRecord(DeskRecord* record)
{
    record_ = record;
    keepRecord();
}

std::optional<ActiveCustomer> CustomerBench::current() const
{
    return withID(currentID_);
}

std::optional<ActiveCustomer> CustomerBench::paused() const
{
    return withID(pausedID_);
}

std::optional<ActiveCustomer> CustomerBench::withID(const QUuid& id) const
{
    if (id.isNull())
        return std::nullopt;
    for (const ActiveCustomer& customer : customers_) {
        if (customer.id == id)
            return customer;
    }
    return std::nullopt;
}

bool CustomerBench::isRecording() const
{
    return recorder_.isRecording();
}

double CustomerBench::timeWithCurrent() const
{
    if (const std::optional<ActiveCustomer> parked = paused())
        return parked->elapsed;
    const std::optional<ActiveCustomer> serving = current();
    return (serving ? serving->elapsed : 0.0) + recorder_.elapsed();
}

// Books the current stint on the current customer. The customer and the stint's start are taken
// before the recorder stops: an observer of the stop may already have started the next customer.
void CustomerBench::park()
{
    if (currentID_.isNull() || !recorder_.isRecording())
        return;
    const QUuid id = currentID_;
    const std::optional<QDateTime> startedAt = stintStartedAt_;
    const std::optional<QString> file = recorder_.stop();
    if (!file)
        return;
    unbooked_.removeIf([&](const std::pair<QUuid, QString>& stint) { return stint.second == *file; });
    ActiveCustomer* customer = find(id);
    if (!customer) {
        keepRecord();
        return;
    }
    customer->recordings.append(*file);
    if (startedAt)
        customer->elapsed += static_cast<double>(startedAt->msecsTo(now_())) / 1000.0;
    changedCustomers();
    // Unless the next customer is current by now.
    if (currentID_ == id) {
        setCurrentID({});
        stintStartedAt_.reset();
    }
}

void CustomerBench::resume(const QUuid& id)
{
    if (!find(id))
        return;
    unbooked_.append({ id, recorder_.start() });
    setCurrentID(id);
    stintStartedAt_ = now_();
    keepRecord();
}

ActiveCustomer* CustomerBench::find(const QUuid& id)
{
    for (ActiveCustomer& customer : customers_) {
        if (customer.id == id)
            return &customer;
    }
    return nullptr;
}

void CustomerBench::setCurrentID(const QUuid& id)
{
    if (currentID_ == id)
        return;
    currentID_ = id;
    Q_EMIT currentIDChanged(id);
    Q_EMIT timeWithCurrentChanged(timeWithCurrent());
}

void CustomerBench::setPausedID(const QUuid& id)
{
    if (pausedID_ == id)
        return;
    pausedID_ = id;
    Q_EMIT pausedIDChanged(id);
    Q_EMIT timeWithCurrentChanged(timeWithCurrent());
}

void CustomerBench::changedCustomers()
{
    keepRecord();
    Q_EMIT customersChanged(customers_);
}

void CustomerBench::keepRecord()
{
    if (!record_)
        return;
    QList<ActiveCustomer> atDesk = customers_;
    for (const auto& [id, stint] : unbooked_) {
        for (ActiveCustomer& customer : atDesk) {
            if (customer.id == id)
                customer.recordings.append(stint);
        }
    }
    record_->setAtDesk(atDesk);
}

} // namespace kestrove
