#pragma once

#include "support/error.h"

namespace kestrove {

// A local file that could not be read or written; the text is the file system's own.
class FileError : public Error {
public:
    FileError(const QString& path, const QString& reason)
        : Error(QStringLiteral("The file “%1” could not be read: %2").arg(path, reason))
    {
    }
};

} // namespace kestrove
