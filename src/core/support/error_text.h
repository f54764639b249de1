#pragma once

#include "support/error.h"

#include <QString>

#include <exception>

namespace kestrove {

// The text to show for any exception: our own errors' user text, else what the exception says.
inline QString describeError(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Error*>(&error))
        return own->userText();
    return QString::fromLocal8Bit(error.what());
}

} // namespace kestrove
