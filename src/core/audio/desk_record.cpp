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

const QString visitKey = QStringLiteral("visit");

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
    visits_.remove(id);
    if (leaving_.size() + atDesk_.size() != before)
        save();
}

void DeskRecord::setVisit(const QUuid& id, const QJsonObject& visit)
{
    const QList<ActiveCustomer> held = customers();
    if (std::none_of(held.begin(), held.end(), [&](const ActiveCustomer& customer) { return customer.id == id; }))
        return;
    if (visit.isEmpty() ? visits_.remove(id) == 0 : visits_.value(id) == visit)
        return;
    if (!visit.isEmpty())
        visits_.insert(id, visit);
    save();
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
        writer_ = [](const QString&, const QByteArray&) { return false; };
        setSaved(false);
    }
}

void DeskRecord::save()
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
