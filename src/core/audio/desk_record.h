#pragma once

#include "audio/active_customer.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>

namespace kestrove {

// Who is at the desk, kept on disk beside the visit queue so that a run that ends without its quit
// sequence (a crash, a kill, power lost) loses no visit: the customers on the bench, each with its
// stints (the one being recorded included), and the customers taken off the bench whose visits are
// not queued yet. Every change writes the whole file durably (AtomicFile::write unless replaced);
// a write that fails is said on standard error and in isSaved, and the next change writes
// everything again.
// Main thread only; one record per queue, held by the queue's owner.
class DeskRecord {
public:
    using Writer = std::function<bool(const QString& path, const QByteArray& bytes)>;

    // Reads the file: whatever it holds was left by a run that ended without queueing it (see
    // leftOver). A file that does not read whole is first kept aside, never overwritten; the
    // customers that do read are kept, those of a file cut short up to the last whole one.
    explicit DeskRecord(QString path, Writer writer = {});

    const QString& path() const { return path_; }

    // The customers the file held when it was opened, in its order. They stay in the record, as
    // leaving, until forget() takes each out.
    const QList<ActiveCustomer>& leftOver() const { return leftOver_; }
    // What the record holds now: the customers at the desk, then those leaving.
    QList<ActiveCustomer> customers() const;

    // The customers on the bench now, replacing the last such list.
    void setAtDesk(const QList<ActiveCustomer>& customers);
    // A customer taken off the bench, kept until its visit is in the queue.
    void setLeaving(const ActiveCustomer& customer);
    // The customer's visit is in the queue, or there is none to queue: the record lets it go.
    void forget(const QUuid& id);

    // What the record's owner would queue for a customer at the desk or being finished (the record
    // does not read it), kept with the customer until forget(): a run cut short before the visit is
    // queued queues it from this at its next start, with what the rep typed for it. An empty object
    // takes it away. Ignored for a customer the record does not hold.
    void setVisit(const QUuid& id, const QJsonObject& visit);
    // What setVisit kept for the customer, also as left by an earlier run; none when nothing was.
    std::optional<QJsonObject> visit(const QUuid& id) const;

    // False from a write that failed until one succeeds: meanwhile a run that ends without its
    // quit sequence may lose the visits at the desk. `changed` is called whenever it turns.
    bool isSaved() const { return saved_; }
    void setOnSavedChanged(std::function<void()> changed) { onSavedChanged_ = std::move(changed); }

    // What the rep is told while the record is not saved.
    static inline const QString notSaved = QStringLiteral(
        "Couldn't save who's at the desk on this computer (is the disk full?), so if Kestrove closes suddenly, "
        "these visits won't be filed.");

private:
    void load();
    void save();
    void setSaved(bool saved);

    QString path_;
    Writer writer_;
    QList<ActiveCustomer> leftOver_;
    QList<ActiveCustomer> atDesk_;
    QList<ActiveCustomer> leaving_;
    QHash<QUuid, QJsonObject> visits_;
    bool saved_ = true;
    std::function<void()> onSavedChanged_;
};

} // namespace kestrove
