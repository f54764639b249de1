#pragma once

#include "audio/active_customer.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>

namespace kestrove {

class DeskRecord;
class SessionRecorder;

// The customers at the desk, and which one the recorder serves. Every stretch of talk with a
// customer (a stint) is one file on that customer's list: parking a customer stops the recorder
// and books the stint, resuming starts a new one. Main thread only. Operations that start the
// recorder throw its errors unchanged.
class CustomerBench : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUuid currentID READ currentID NOTIFY currentIDChanged)
    Q_PROPERTY(QUuid pausedID READ pausedID NOTIFY pausedIDChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(double timeWithCurrent READ timeWithCurrent NOTIFY timeWithCurrentChanged)

public:
    using Clock = std::function<QDateTime()>;

    explicit CustomerBench(
        SessionRecorder& recorder, Clock now = &QDateTime::currentDateTimeUtc, QObject* parent = nullptr);

    // Parks the current customer, forgets a pause, adds a customer and records for it.
    ActiveCustomer start(std::optional<QString> reference, bool isWalkUp);
    // Parks the current customer and resumes the chosen one.
    void switchTo(const QUuid& id);
    // Parks the current customer and remembers it as paused.
    void pause();
    // Resumes the paused customer.
    void unpause();
    // Takes the customer off the bench; gives it back when it has recordings.
    std::optional<ActiveCustomer> finish(const QUuid& id);
    void setDeal(const HubSpotDeal& deal, const QUuid& id);
    void setReference(const QString& reference, const QUuid& id);

    // Keeps `record` up to date from now on: the customers on the bench with their stints, the one
    // being recorded included, and each finished customer with recordings as leaving (the caller
    // forgets it once its visit is queued). The record must outlive the bench.
    void setRecord(DeskRecord* record);

    const QList<ActiveCustomer>& customers() const { return customers_; }
    QUuid currentID() const { return currentID_; } // null when none
    QUuid pausedID() const { return pausedID_; } // null when none
    std::optional<ActiveCustomer> current() const;
    std::optional<ActiveCustomer> paused() const;
    bool isRecording() const;
    // The visit clock: the paused customer's talk time, else the current customer's with the
    // running stint.
    double timeWithCurrent() const;

Q_SIGNALS:
    void customersChanged(const QList<kestrove::ActiveCustomer>& customers);
    void currentIDChanged(const QUuid& currentID);
    void pausedIDChanged(const QUuid& pausedID);
    void isRecordingChanged(bool isRecording);
    void timeWithCurrentChanged(double timeWithCurrent);

private:
    void park();
    void resume(const QUuid& id);
    ActiveCustomer* find(const QUuid& id);
    std::optional<ActiveCustomer> withID(const QUuid& id) const;
    void setCurrentID(const QUuid& id);
    void setPausedID(const QUuid& id);
    void changedCustomers();
    void keepRecord();

    SessionRecorder& recorder_;
    Clock now_;
    QList<ActiveCustomer> customers_;
    QUuid currentID_;
    QUuid pausedID_;
    std::optional<QDateTime> stintStartedAt_;
    DeskRecord* record_ = nullptr;
    // Stints started and not yet booked on their customer, with the customer's id: the record lists
    // them. Several only while an observer of a stop starts the next stint.
    QList<std::pair<QUuid, QString>> unbooked_;
};

} // namespace kestrove
