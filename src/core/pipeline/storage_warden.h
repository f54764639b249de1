#pragma once

#include "pipeline/queued_session.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <vector>

namespace kestrove {

// Keeps the disk use of recorded visits within bounds. Its one firm rule: nothing that belongs to
// a visit not yet filed is ever deleted, however full the disk.
struct StorageWarden {
    double retention = 86400; // seconds a filed recording is kept after its last change
    qint64 budgetBytes = 5000000000; // what the two folders together should hold at most

    // One file of the two folders as it was at the inventory.
    struct Item {
        QString path;
        double age = 0; // seconds since its last content change; 0 when unknown
        qint64 bytes = 0; // 0 when unknown
        bool isFiled = false; // it belongs to a filed visit
        bool isDerived = false; // a working file (trimmed audio, transcript, write-up), not a recording
        friend bool operator==(const Item&, const Item&) = default;
    };

    struct Report {
        int deleted = 0;
        qint64 freedBytes = 0;
        qint64 remainingBytes = 0;
        bool overBudget = false;
        friend bool operator==(const Report&, const Report&) = default;
    };

    // The base names (file names without extension) of a visit's files in the recordings folder:
    // its recording, the stints it was joined from, and the opening clip of each stint. A file whose
    // base name is one of these, or one of these followed by "-", belongs to the visit.
    static QSet<QString> recordingNames(const QueuedSession& session);

    // Every file of the recordings folder, then every file of the working folder, one level deep,
    // hidden files included, in listing order. A file counts as filed when it belongs to one of
    // `filedRecordings` and to none of `unfiledRecordings` (the names of visits not yet filed).
    static std::vector<Item> inventory(const QString& recordings, const QString& working,
        const QSet<QString>& filedRecordings, const QDateTime& now, const QSet<QString>& unfiledRecordings = {});

    // What to delete, in deletion order: filed working files, filed recordings past retention, then
    // the oldest filed recordings while the rest is over budget. Never an unfiled file.
    std::vector<Item> condemned(const std::vector<Item>& items) const;
    // Deletes what condemned() gives; a file that cannot be removed is skipped and not counted.
    Report sweep(const std::vector<Item>& items) const;
    // Whether the items not condemned still hold more than the budget.
    bool isOverBudget(const std::vector<Item>& condemned, const std::vector<Item>& items) const;
};

} // namespace kestrove
