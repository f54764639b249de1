/*
 * Decides which recording and working files may be deleted, and deletes them. A visit's URLs are
 * turned into base names, the inventory matches those names against the files in both folders, and
 * the chosen items are then removed by path. Selection reads only the inventory's items, not the
 * disk, so its result is as current as that list. The name matching decides what is marked filed,
 * and the deletion rules rest on that mark.
 */
#include "pipeline/storage_warden.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <numeric>

namespace kestrove {

namespace {

const QString stintPrefix = QStringLiteral("session-");
const QString clipPrefix = QStringLiteral("opening-");

QString withoutExtension(const QString& fileName)
{
    // Only the last dot counts, and a leading one is part of the name: "a.b.wav" gives "a.b",
    // while ".wav" stays ".wav".
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.left(dot) : fileName;
}

// The file's own name, or a name followed by "-" (its "-trimmed", "-transcript", "-writeup" files).
// Only whole names count: a filed ABC must never catch ABCD.
bool belongsTo(const QString& base, const QSet<QString>& names)
{
    if (names.contains(base))
        return true;
    // Tries each prefix that ends before a dash, since the stamp may hold dashes itself:
    // "session-7-trimmed" is tried as "session", then as "session-7".
    for (qsizetype dash = base.indexOf(u'-'); dash > 0; dash = base.indexOf(u'-', dash + 1)) {
        if (names.contains(base.left(dash)))
            return true;
    }
    return false;
}

qint64 total(const std::vector<StorageWarden::Item>& items)
{
    return std::accumulate(items.begin(), items.end(), qint64 { 0 },
        [](qint64 sum, const StorageWarden::Item& item) { return sum + item.bytes; });
}

} // namespace

QSet<QString> StorageWarden::recordingNames(const QueuedSession& session)
{
    QSet<QString> names;
    const auto add = [&](const QUrl& url) {
        const QString base = withoutExtension(QFileInfo(url.toLocalFile()).fileName());
        // A URL that is not a local file gives an empty path, and so no name.
        if (base.isEmpty())
            return;
        names.insert(base);
        // A stint's opening clip carries the stint's stamp.
        if (base.startsWith(stintPrefix) && base.size() > stintPrefix.size())
            names.insert(clipPrefix + base.mid(stintPrefix.size()));
    };
    add(session.recordingURL);
    for (const QUrl& source : session.sourceRecordings.value_or(std::vector<QUrl> {}))
        add(source);
    return names;
}

std::vector<StorageWarden::Item> StorageWarden::inventory(const QString& recordings, const QString& working,
    const QSet<QString>& filedRecordings, const QDateTime& now, const QSet<QString>& unfiledRecordings)
{
    std::vector<Item> items;
    for (const auto& [folder, isDerived] : { std::pair { recordings, false }, std::pair { working, true } }) {
        const QFileInfoList entries
            = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QFileInfo& entry : entries) {
            const QDateTime changed = entry.lastModified();
            const QString base = withoutExtension(entry.fileName());
            items.push_back(Item {
                entry.filePath(),
                changed.isValid() ? static_cast<double>(changed.msecsTo(now)) / 1000.0 : 0.0,
                std::max<qint64>(entry.size(), 0),
                belongsTo(base, filedRecordings) && !belongsTo(base, unfiledRecordings),
                isDerived,
            });
        }
    }
    return items;
}

std::vector<StorageWarden::Item> StorageWarden::condemned(const std::vector<Item>& items) const
{
    std::vector<Item> doomed;
    // Paths already condemned, so that the budget pass neither counts their bytes nor lists them
    // twice.
    QSet<QString> taken;
    const auto condemn = [&](const Item& item) {
        doomed.push_back(item);
        taken.insert(item.path);
    };
    for (const Item& item : items) {
        if (item.isDerived && item.isFiled)
            condemn(item);
    }
    for (const Item& item : items) {
        if (!item.isDerived && item.isFiled && item.age > retention)
            condemn(item);
    }

    qint64 remaining = 0;
    std::vector<Item> candidates;
    for (const Item& item : items) {
        if (taken.contains(item.path))
            continue;
        // Unfiled files count towards the budget though they can't be condemned, so the total may
        // stay above it once the candidates run out.
        remaining += item.bytes;
        if (item.isFiled)
            candidates.push_back(item);
    }
    if (remaining <= budgetBytes)
        return doomed;

    std::stable_sort(candidates.begin(), candidates.end(), [](const Item& a, const Item& b) { return a.age > b.age; });
    // With 6 GB remaining, a 5 GB budget and candidates of 0.7 and 0.6 GB, the first leaves 5.3
    // and the second 4.7, where it stops.
    for (const Item& candidate : candidates) {
        if (remaining <= budgetBytes)
            break;
        condemn(candidate);
        remaining -= candidate.bytes;
    }
    return doomed;
}

StorageWarden::Report StorageWarden::sweep(const std::vector<Item>& items) const
{
    Report report;
    for (const Item& item : condemned(items)) {
        if (QFile::remove(item.path)) {
            report.deleted += 1;
            report.freedBytes += item.bytes;
        }
    }
    // Files that could not be removed are still in this figure, so overBudget reflects what was
    // really deleted, not what was planned.
    report.remainingBytes = total(items) - report.freedBytes;
    report.overBudget = report.remainingBytes > budgetBytes;
    return report;
}

bool StorageWarden::isOverBudget(const std::vector<Item>& condemned, const std::vector<Item>& items) const
{
    QSet<QString> doomed;
    for (const Item& item : condemned)
        doomed.insert(item.path);
    qint64 kept = 0;
    for (const Item& item : items) {
        if (!doomed.contains(item.path))
            kept += item.bytes;
    }
    return kept > budgetBytes;
}

} // namespace kestrove
