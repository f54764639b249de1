#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kestrove::AtomicFile {

// Writes the whole file or nothing: the old content stays until the new one is complete.
// Creates the parent folder on demand. False when any step failed.
bool write(const QString& path, const QByteArray& bytes);

// The whole file, or nothing when it is missing or unreadable.
std::optional<QByteArray> read(const QString& path);

} // namespace kestrove::AtomicFile
