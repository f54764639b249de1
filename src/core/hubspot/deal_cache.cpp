#include "hubspot/deal_cache.h"

#include "support/atomic_file.h"
#include "support/stored_json.h"

#include <QDir>

namespace kestrove {

using namespace StoredJson;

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
        const QJsonObject object = parseObject(*bytes);
        QHash<QString, Entry> read;
        for (auto item = object.constBegin(); item != object.constEnd(); ++item)
            read.insert(item.key(), Codec<Entry>::decode(item.value(), item.key()));
        entries_ = std::move(read);
    } catch (const Error&) {
        // Taken whole or not at all; the damaged file stays until the next save replaces it.
    }
}

void DealCache::save() const
{
    if (!file_)
        return;
    QJsonObject object;
    for (auto item = entries_.constBegin(); item != entries_.constEnd(); ++item)
        put(object, item.key(), item.value());
    AtomicFile::write(*file_, serialize(object));
}

} // namespace kestrove
