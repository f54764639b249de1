#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace kestrove::AtomicFile {

// Writes the whole file or nothing, durably: the new content goes to a temporary file beside it,
// which is flushed to the disk and renamed over the old one; then the folder is flushed, so the
// rename itself survives a power cut. The old content stays until the new one is complete.
// Creates the parent folder on demand. False when any step failed.
bool write(const QString& path, const QByteArray& bytes);

// Flushes a folder's entries (a file created or renamed in it) to the disk. False when that failed.
bool flushFolder(const QString& folder);

// The whole file, or nothing when it is missing or unreadable.
std::optional<QByteArray> read(const QString& path);

// Moves a stored file that cannot be read out of the way, so that nothing overwrites it:
// "<path>.unreadable-<UTC stamp of at>", with "-2", "-3", ... after the stamp when that name is
// taken. Gives the new path; none when the file could not be moved.
std::optional<QString> keepAside(const QString& path, const QDateTime& at);

} // namespace kestrove::AtomicFile
