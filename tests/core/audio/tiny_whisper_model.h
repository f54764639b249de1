#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace kestrove::test {

// The English Whisper token list (the GPT-2 byte-pair list) in id order, as the model file stores
// it: raw bytes, end of text left out. Read once from the copy that scripts/setup fetches.
const std::vector<QByteArray>& englishTokens();

// A Whisper model file that the speech engine loads and runs like a real one: the real English
// token list and file layout, tiny dimensions, and weights set so that every 30-second window of
// any audio decodes to `words`, timed from the window's start to `spokenSeconds` into it. Each
// word must be one token of the list (" hello", " world", "."), none twice.
QByteArray tinyWhisperModel(const QStringList& words, double spokenSeconds = 1.0);

// The same model written to `path`; false when the file could not be written.
bool writeTinyWhisperModel(const QString& path, const QStringList& words, double spokenSeconds = 1.0);

} // namespace kestrove::test
