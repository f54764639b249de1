#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kestrove::ArchiveCheck {

// The tar options that list an archive the way staysInside() reads it: verbose, names exactly as
// stored, numeric owners, names in C quotes (so spaces, quotes and line breaks cannot mislead).
QStringList listingOptions();

// Whether unpacking the listed archive into `destination` keeps everything inside it: only files,
// folders and links; no absolute or ".." names; no member written through a link; no link that
// points outside. A hard link to a symbolic link is a symbolic link. Links already in
// `destination` count as links. A listing it cannot read fails. With `within` given, every member,
// every hard link's target and every symbolic link's destination must also lie below that folder
// of `destination` (the folder itself only as a folder).
bool staysInside(const QByteArray& listing, const QString& destination, const QByteArray& within = {});

} // namespace kestrove::ArchiveCheck
