#pragma once

// Lists of deals kept on disk under names of the caller's choosing, each with the time the caller
// last brought it up to date, so a board can be drawn at once from the last list it saw. Every
// change rewrites the one file whole. Used from the main thread only.

#include "deal/hubspot_deal.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace kestrove {

class DealCache {
public:
    struct Entry {
        std::vector<HubSpotDeal> deals;
        QDateTime synced; // when the caller last brought the list up to date

        static Entry fromJson(const QJsonObject& object);
        QJsonObject toJson() const;
        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // The cache of "deal-cache.json" in `directory`, read at once; without a directory it lives in
    // memory only. The file is read list by list and deal by deal: what reads is kept.
    explicit DealCache(const std::optional<QString>& directory);

    // The sync time of a list that lost deals on the way to or from the file: before any sale, so
    // the next refresh since that time reads the list's whole window again.
    static QDateTime unsynced();
    DealCache(const DealCache&) = delete;
    DealCache& operator=(const DealCache&) = delete;

    std::optional<Entry> entry(const QString& key) const;
    // Every key with the time its list was last brought up to date.
    QHash<QString, QDateTime> syncTimes() const;

    // Puts each deal over the stored deal with its id (a later repeat wins), adds the new ones and
    // moves `synced` to `at`. Stored deals keep their places; new ones follow in the given order.
    void merge(const std::vector<HubSpotDeal>& deals, const QString& key, const QDateTime& at);
    // Stores the list as it is, repeats and order included.
    void replace(std::vector<HubSpotDeal> deals, const QString& key, const QDateTime& at);
    void forget(const QString& key);
    // Drops the deals whose ids are not in `ids`; `synced` stays. No entry: nothing happens.
    void keep(const QSet<QString>& ids, const QString& key);

    // The file behind the cache; none when it lives in memory only.
    const std::optional<QString>& file() const { return file_; }

private:
    void load();
    // A failed write is not reported: the change stays in memory and goes out with the next save.
    // Only what reads back is written.
    void save() const;

    QHash<QString, Entry> entries_;
    std::optional<QString> file_;
};

} // namespace kestrove
