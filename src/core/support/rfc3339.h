#pragma once

#include <QDateTime>
#include <QStringView>

#include <optional>

namespace kestrove {

// Strict RFC 3339 date-time: "2024-05-01T09:30:00Z", "2024-05-01T09:30:00.123+10:00".
// The zone is required; a fraction of any length is kept to the millisecond (cut, not rounded).
// Anything else (a date alone, no zone, out-of-range fields, trailing text) gives nothing.
std::optional<QDateTime> parseRfc3339(QStringView text);

} // namespace kestrove
