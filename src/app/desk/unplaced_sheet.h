#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace kestrove {

// Rules of the sheet of visits still waiting for the rep.
namespace UnplacedSheet {

// A recording's length from its size, the audio being taken as 8,000 bytes a second, seconds cut
// toward zero: "42s", "3m 7s", "120m 0s" (no hours); "recording" when the size is unknown.
QString lengthText(std::optional<qint64> bytes);

// The length text of the recording at `url`: its size from the file system, "recording" when the
// file cannot be found or is not a local file.
QString lengthOf(const QUrl& url);

// A typed deal reference as the field keeps it: upper-cased (not by the locale's rules), nothing
// trimmed.
QString typed(const QString& text);

} // namespace UnplacedSheet

} // namespace kestrove
