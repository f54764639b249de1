#pragma once

#include <QString>

namespace kestrove {

// The system's one diagnostic log: "[summary] " + message on standard error, only while
// KESTROVE_VERBOSE is exactly "1" (read at every call). Safe from any thread. It lives here so
// that every layer can write to it; the note writer's `SummaryGenerator::diagnose` is this.
void diagnose(const QString& message);

// The same line whether or not KESTROVE_VERBOSE is on: for failures that a person must be able to
// find afterwards.
void diagnoseAlways(const QString& message);

} // namespace kestrove
