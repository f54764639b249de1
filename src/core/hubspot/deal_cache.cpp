#include "hubspot/deal_cache.h"

#include "support/atomic_file.h"
#include "support/stored_json.h"

#include <QDir>
#include <QTimeZone>

namespace kestrove {

using namespace StoredJson;

namespace {

// One stored list: the deals of it that read. None when the list itself does not read (no
// "deals" list, no "synced" date). A list that lost deals is marked unsynced.
std::optional<DealCache::Entry> readEntry(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue deals = object.value(QStringLiteral("deals"));
    if (!deals.isArray())
        return std::nullopt;
    DealCache::Entry entry;
    try {
        entry.synced = required<QDateTime>(object, QStringLiteral("synced"));
    } catch (const Error&) {
        return std::nullopt;
    }
    bool whole = true;
    for (const QJsonValue& deal : deals.toArray()) {
        try {
            entry.deals.push_back(Codec<HubSpotDeal>::decode(deal, QStringLiteral("deals")));
        } catch (const Error&) {
            whole = false;
        }
    }
    if (!whole)
        entry.synced = DealCache::unsynced();
    return entry;
}

// Every list of a stored file that reads.
QHash<QString, DealCache::Entry> readEntries(const QJsonObject& object)
{
    QHash<QString, DealCache::Entry> entries;
    for (auto item = object.constBegin(); item != object.constEnd(); ++item) {
        if (std::optional<DealCache::Entry> entry = readEntry(item.value()))
            entries.insert(item.key(), std::move(*entry));
    }
    return entries;
}

QJsonObject stored(const QHash<QString, DealCache::Entry>& entries)
{
    QJsonObject object;
    for (auto item = entries.constBegin(); item != entries.constEnd(); ++item)
        put(object, item.key(), item.value());
    return object;
}

// Whether every list and deal of `written` came back in `read`.
bool allCameBack(const QHash<QString, DealCache::Entry>& written, const QHash<QString, DealCache::Entry>& read)
{
    for (auto item = written.constBegin(); item != written.constEnd(); ++item) {
        const auto back = read.constFind(item.key());
        if (back == read.constEnd() || back->deals.size() != item->deals.size() || back->synced != item->synced)
            return false;
    }
    return true;
}

} // namespace

QDateTime DealCache::unsynced()
{
    return QDateTime::fromSecsSinceEpoch(0, QTimeZone::utc());
}

DealCache::Entry DealCache::Entry::fromJson(const QJsonObject& object)
{
    return Entry { required<std::vector<HubSpotDeal>>(object, QStringLiteral("deals")),
        required<QDateTime>(object, QStringLiteral("synced")) };
}

QJsonObject DealCache::Entry::toJson() const
{
    QJsonObject object;
    put(object, QStringLiteral("deals"), deals);
    put(object, QStringLiteral("synced"), synced);
    return object;
}

DealCache::DealCache(const std::optional<QString>& directory)
{
    if (directory)
        file_ = QDir(*directory).filePath(QStringLiteral("deal-cache.json"));
    load();
}

std::optional<DealCache::Entry> DealCache::entry(const QString& key) const
{
    const auto found = entries_.constFind(key);
    if (found == entries_.constEnd())
        return std::nullopt;
    return *found;
}

QHash<QString, QDateTime> DealCache::syncTimes() const
{
    QHash<QString, QDateTime> times;
    for (auto stored = entries_.constBegin(); stored != entries_.constEnd(); ++stored)
        times.insert(stored.key(), stored->synced);
    return times;
}

void DealCache::merge(const std::vector<HubSpotDeal>& deals, const QString& key, const QDateTime& at)
{
    std::vector<HubSpotDeal> merged;
    QHash<QString, size_t> places;
    const auto put = [&](const HubSpotDeal& deal) {
        const auto place = places.constFind(deal.id());
        if (place != places.constEnd()) {
            merged[*place] = deal;
            return;
        }
        places.insert(deal.id(), merged.size());
        merged.push_back(deal);
    };
    // A stored list may repeat an id (replace keeps what it is given): the copies collapse into one.
    if (const auto stored = entries_.constFind(key); stored != entries_.constEnd()) {
        for (const HubSpotDeal& deal : stored->deals)
            put(deal);
    }
    for (const HubSpotDeal& deal : deals)
        put(deal);
    entries_.insert(key, Entry { std::move(merged), at });
    save();
}

void DealCache::replace(std::vector<HubSpotDeal> deals, const QString& key, const QDateTime& at)
{
    entries_.insert(key, Entry { std::move(deals), at });
    save();
}

void DealCache::forget(const QString& key)
{
    entries_.remove(key);
    save();
}

void DealCache::keep(const QSet<QString>& ids, const QString& key)
{
    const auto found = entries_.find(key);
    if (found == entries_.end())
        return;
    std::erase_if(found->deals, [&](const HubSpotDeal& deal) { return !ids.contains(deal.id()); });
    save();
}

void DealCache::load()
{
    if (!file_)
        return;
    const std::optional<QByteArray> bytes = AtomicFile::read(*file_);
    if (!bytes)
        return;
    try {
        entries_ = readEntries(parseObject(*bytes));
    } catch (const Error&) {
        // Not a JSON object at all: nothing to keep. The file stays until the next save replaces it.
    }
}

void DealCache::save() const
{
    if (!file_)
        return;
    QByteArray bytes = serialize(stored(entries_));
    // A value with no stored form (a number that is not finite, say) would come back as something
    // that does not read: only what reads back goes into the file.
    try {
        const QHash<QString, Entry> readBack = readEntries(parseObject(bytes));
        if (!allCameBack(entries_, readBack))
            bytes = serialize(stored(readBack));
    } catch (const Error&) {
        return;
    }
    AtomicFile::write(*file_, bytes);
}

} // namespace kestrove
