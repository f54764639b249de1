#pragma once

#include <QString>

namespace kestrove {

// The letters of a name's avatar: the first character of each of the first two words (split on
// spaces only), each whole as the reader sees it (an accented letter or an emoji is never cut in
// two), upper-cased; "?" for a name without any.
QString initials(const QString& name);

} // namespace kestrove
