#include "audio/desk_record.h"

#include "support/atomic_file.h"
#include "support/stored_json.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QObject>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace kestrove {
namespace {

void complain(const QString& line)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(line));
}

const QString visitKey = QStringLiteral("visit");

void removeID(QList<ActiveCustomer>& customers, const QUuid& id)
{
    customers.removeIf([&](const ActiveCustomer& customer) { return customer.id == id; });
}

} // namespace

// The file on the disk: one write at a time, in the order they were made. A write made now runs on
// the caller's thread; one made soon waits for the writer's thread, where a newer write made
// before it began takes its place.
class DeskRecord::Disk {
public:
    using Told = std::function<void(quint64 made, bool written)>;

    Disk(QString path, Writer writer, Told told)
        : path_(std::move(path)), writer_(writer ? std::move(writer) : Writer(&AtomicFile::write)),
          told_(std::move(told))
    {
    }

    // What waits is written before the thread ends.
    ~Disk()
    {
        {
            const std::lock_guard<std::mutex> held(lock_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

    // Every later write fails (before the first write made soon).
    void refuse()
    {
        writer_ = [](const QString&, const QByteArray&) { return false; };
    }

    // After the write under way; the one waiting is older and is dropped.
    bool writeNow(const QByteArray& bytes)
    {
        std::unique_lock<std::mutex> held(lock_);
        waiting_.reset();
        return write(held, bytes);
    }

    void writeSoon(QByteArray bytes, quint64 made)
    {
        {
            const std::lock_guard<std::mutex> held(lock_);
            waiting_ = Waiting { std::move(bytes), made };
            if (!thread_.joinable())
                thread_ = std::thread([this] { run(); });
        }
        changed_.notify_all();
    }

    // The waiting write made on this thread, its number and whether it was written; with none
    // waiting, once the one under way has ended.
    std::optional<std::pair<quint64, bool>> flush()
    {
        std::unique_lock<std::mutex> held(lock_);
        if (!waiting_) {
            changed_.wait(held, [this] { return !writing_; });
            return std::nullopt;
        }
        const Waiting waiting = *std::exchange(waiting_, std::nullopt);
        return std::pair(waiting.made, write(held, waiting.bytes));
    }

private:
    struct Waiting {
        QByteArray bytes;
        quint64 made = 0;
    };

    // Called with the lock held; holds it again on return.
    bool write(std::unique_lock<std::mutex>& held, const QByteArray& bytes)
    {
        changed_.wait(held, [this] { return !writing_; });
        writing_ = true;
        held.unlock();
        const bool written = writer_(path_, bytes);
        if (!written)
            complain(QStringLiteral("%1 could not be written").arg(path_));
        held.lock();
        writing_ = false;
        changed_.notify_all();
        return written;
    }

    void run()
    {
        std::unique_lock<std::mutex> held(lock_);
        for (;;) {
            // Taken only while nothing is being written: a write made now meanwhile is newer.
            changed_.wait(held, [this] { return stopping_ || (waiting_ && !writing_); });
            if (!waiting_)
                return;
            const Waiting waiting = *std::exchange(waiting_, std::nullopt);
            const bool written = write(held, waiting.bytes);
            told_(waiting.made, written);
        }
    }

    const QString path_;
    Writer writer_;
    const Told told_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::optional<Waiting> waiting_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

DeskRecord::DeskRecord(QString path, Writer writer) : path_(std::move(path)), told_(std::make_unique<QObject>())
{
    // Told on this thread once the event loop turns; never once the record has gone.
    disk_ = std::make_unique<Disk>(path_, std::move(writer), [this, told = told_.get()](quint64 made, bool ended) {
        QMetaObject::invokeMethod(
            told, [this, made, ended] { writeEnded(made, ended); }, Qt::QueuedConnection);
    });
    load();
}

DeskRecord::~DeskRecord()
{
    // The writer's thread ends before the object it tells goes.
    disk_.reset();
}

QList<ActiveCustomer> DeskRecord::customers() const
{
    QList<ActiveCustomer> all = atDesk_;
    for (const ActiveCustomer& customer : leaving_) {
        if (std::none_of(all.begin(), all.end(), [&](const ActiveCustomer& known) { return known.id == customer.id; }))
            all.append(customer);
    }
    return all;
}

void DeskRecord::setAtDesk(const QList<ActiveCustomer>& customers)
{
    if (customers == atDesk_)
        return;
    atDesk_ = customers;
    save();
}

void DeskRecord::setLeaving(const ActiveCustomer& customer)
{
    removeID(leaving_, customer.id);
    leaving_.append(customer);
    save();
}

void DeskRecord::forget(const QUuid& id)
{
    const qsizetype before = leaving_.size() + atDesk_.size();
    removeID(leaving_, id);
    removeID(atDesk_, id);
    visits_.remove(id);
    if (leaving_.size() + atDesk_.size() != before)
        save();
}

void DeskRecord::setVisit(const QUuid& id, const QJsonObject& visit, Write write)
{
    const QList<ActiveCustomer> held = customers();
    if (std::none_of(held.begin(), held.end(), [&](const ActiveCustomer& customer) { return customer.id == id; }))
        return;
    if (visit.isEmpty() ? visits_.remove(id) == 0 : visits_.value(id) == visit)
        return;
    if (!visit.isEmpty())
        visits_.insert(id, visit);
    save(write);
}

std::optional<QJsonObject> DeskRecord::visit(const QUuid& id) const
{
    const auto kept = visits_.constFind(id);
    return kept == visits_.constEnd() ? std::nullopt : std::optional<QJsonObject>(*kept);
}

void DeskRecord::load()
{
    if (!QFileInfo::exists(path_))
        return;
    const std::optional<QByteArray> bytes = AtomicFile::read(path_);
    bool cutShort = false;
    const std::optional<QJsonArray> entries = bytes ? StoredJson::listEntries(*bytes, cutShort) : std::nullopt;
    int unreadable = 0;
    for (const QJsonValue& entry : entries.value_or(QJsonArray())) {
        try {
            const ActiveCustomer customer = StoredJson::Codec<ActiveCustomer>::decode(entry, QStringLiteral("customer"));
            leftOver_.append(customer);
            const QJsonValue visit = entry.toObject().value(visitKey);
            if (visit.isObject() && !visit.toObject().isEmpty())
                visits_.insert(customer.id, visit.toObject());
        } catch (const StoredJson::FormatError&) {
            ++unreadable;
        }
    }
    leaving_ = leftOver_;
    if (entries && unreadable == 0 && !cutShort)
        return;
    // Kept as it was, and never written over: a later look may find visits in it.
    if (const auto aside = AtomicFile::keepAside(path_, QDateTime::currentDateTimeUtc())) {
        complain(QStringLiteral("%1 did not read whole; it is kept as %2").arg(path_, *aside));
        if (!leftOver_.isEmpty())
            save();
    } else {
        complain(QStringLiteral("%1 did not read whole and could not be kept aside; it is left as it is").arg(path_));
        disk_->refuse();
        setSaved(false);
    }
}

void DeskRecord::flush()
{
    if (const std::optional<std::pair<quint64, bool>> ended = disk_->flush())
        writeEnded(ended->first, ended->second);
}

void DeskRecord::save(Write write)
{
    QJsonArray array;
    QHash<QUuid, QJsonObject> kept;
    for (const ActiveCustomer& customer : customers()) {
        QJsonObject object = customer.toJson();
        if (const auto visit = visits_.constFind(customer.id); visit != visits_.constEnd()) {
            object.insert(visitKey, *visit);
            kept.insert(customer.id, *visit);
        }
        array.append(object);
    }
    // A customer gone from the record takes what was kept for it.
    visits_ = std::move(kept);
    QByteArray bytes = QJsonDocument(array).toJson(QJsonDocument::Compact);
    const quint64 made = ++made_;
    if (write == Write::soon)
        disk_->writeSoon(std::move(bytes), made);
    else
        writeEnded(made, disk_->writeNow(bytes));
}

void DeskRecord::writeEnded(quint64 made, bool written)
{
    if (made < toldOf_)
        return;
    toldOf_ = made;
    setSaved(written);
}

void DeskRecord::setSaved(bool saved)
{
    if (saved == saved_)
        return;
    saved_ = saved;
    if (onSavedChanged_)
        onSavedChanged_();
}

} // namespace kestrove
