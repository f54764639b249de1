#pragma once

#include "audio/active_customer.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace kestrove {

// Who is at the desk, kept on disk beside the visit queue so that a run that ends without its quit
// sequence (a crash, a kill, power lost) loses no visit: the customers on the bench, each with its
// stints (the one being recorded included), and the customers taken off the bench whose visits are
// not queued yet. Every change writes the whole file durably (AtomicFile::write unless replaced),
// before it returns or, for what the rep types, off the calling thread (Write::soon); a write that
// fails is said on standard error and in isSaved, and the next change writes everything again.
// Main thread only (the writer runs on a thread of the record's own); one record per queue, held
// by the queue's owner.
class DeskRecord {
public:
    using Writer = std::function<bool(const QString& path, const QByteArray& bytes)>;

    // When a change reaches the disk: before the call returns, or soon, off the calling thread, so
    // that a write's flush to the disk never holds the window's drawing. Writes land in the order
    // they were made (a newer one never under an older), and a write made soon that a newer one
    // overtakes before it began is not made at all.
    enum class Write { now, soon };

    // Reads the file: whatever it holds was left by a run that ended without queueing it (see
    // leftOver). A file that does not read whole is first kept aside, never overwritten; the
    // customers that do read are kept, those of a file cut short up to the last whole one.
    explicit DeskRecord(QString path, Writer writer = {});
    // Every change made so far is on the disk (or its write failed) once the record has gone.
    ~DeskRecord();
    DeskRecord(const DeskRecord&) = delete;
    DeskRecord& operator=(const DeskRecord&) = delete;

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
    // takes it away. Ignored for a customer the record does not hold. Every other change is
    // written now.
    void setVisit(const QUuid& id, const QJsonObject& visit, Write write = Write::now);
    // What setVisit kept for the customer, also as left by an earlier run; none when nothing was.
    std::optional<QJsonObject> visit(const QUuid& id) const;

    // Returns once every change made so far is on the disk, or its write failed.
    void flush();

    // False from a write that failed until one succeeds (a write made soon tells it once it is
    // made, when the event loop turns): meanwhile a run that ends without its quit sequence may
    // lose the visits at the desk. `changed` is called whenever it turns.
    bool isSaved() const { return saved_; }
    void setOnSavedChanged(std::function<void()> changed) { onSavedChanged_ = std::move(changed); }

    // What the rep is told while the record is not saved.
    static inline const QString notSaved = QStringLiteral(
        "Couldn't save who's at the desk on this computer (is the disk full?), so if Kestrove closes suddenly, "
        "these visits won't be filed.");

private:
    class Disk;

    void load();
    void save(Write write = Write::now);
    // The write numbered `made` ended: a write made later has told already.
    void writeEnded(quint64 made, bool written);
    void setSaved(bool saved);

    QString path_;
    std::unique_ptr<QObject> told_; // where the writer's thread tells how a write ended
    std::unique_ptr<Disk> disk_; // goes first: its thread tells told_
    quint64 made_ = 0; // writes made so far
    quint64 toldOf_ = 0; // the latest write whose end has been told
    QList<ActiveCustomer> leftOver_;
    QList<ActiveCustomer> atDesk_;
    QList<ActiveCustomer> leaving_;
    QHash<QUuid, QJsonObject> visits_;
    bool saved_ = true;
    std::function<void()> onSavedChanged_;
};

} // namespace kestrove
