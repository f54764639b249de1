#include "audio/desk_record.h"

#include "support/atomic_file.h"
#include "support/stored_json.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>

namespace kestrove {
namespace {

void complain(const QString& line)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(line));
}

void removeID(QList<ActiveCustomer>& customers, const QUuid& id)
{
    customers.removeIf([&](const ActiveCustomer& customer) { return customer.id == id; });
}

} // namespace

DeskRecord::DeskRecord(QString path, Writer writer) : path_(std::move(path)), writer_(std::move(writer))
{
    if (!writer_)
        writer_ = &AtomicFile::write;
    load();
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
    if (leaving_.size() + atDesk_.size() != before)
        save();
}

void DeskRecord::load()
{
    if (!QFileInfo::exists(path_))
        return;
    const std::optional<QByteArray> bytes = AtomicFile::read(path_);
    const std::optional<StoredJson::ListRead<ActiveCustomer>> read
        = bytes ? StoredJson::readList<ActiveCustomer>(*bytes, QStringLiteral("customer")) : std::nullopt;
    if (read)
        leftOver_ = QList<ActiveCustomer>(read->records.begin(), read->records.end());
    leaving_ = leftOver_;
    if (read && read->whole())
        return;
    // Kept as it was, and never written over: a later look may find visits in it.
    if (const auto aside = AtomicFile::keepAside(path_, QDateTime::currentDateTimeUtc())) {
        complain(QStringLiteral("%1 did not read whole; it is kept as %2").arg(path_, *aside));
        if (!leftOver_.isEmpty())
            save();
    } else {
        complain(QStringLiteral("%1 did not read whole and could not be kept aside; it is left as it is").arg(path_));
        writer_ = [](const QString&, const QByteArray&) { return false; };
        setSaved(false);
    }
}

void DeskRecord::save()
{
    QJsonArray array;
    for (const ActiveCustomer& customer : customers())
        array.append(customer.toJson());
    const bool written = writer_(path_, QJsonDocument(array).toJson(QJsonDocument::Compact));
    if (!written)
        complain(QStringLiteral("%1 could not be written").arg(path_));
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
