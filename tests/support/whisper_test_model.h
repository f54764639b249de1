#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace kestrove::test {

// The English Whisper token list (the GPT-2 byte-pair list) in id order, as the model file stores
// it: raw bytes, end of text left out. Read once from the copy that scripts/setup fetches.
const std::vector<QByteArray>& englishTokens();

// The size of a Whisper model: width, attention heads and blocks, alike in encoder and decoder.
struct WhisperShape {
    int state = 32;
    int heads = 2;
    int layers = 1;
};

// The published English "small" model's shape.
inline constexpr WhisperShape kSmallEnglishShape { 768, 12, 12 };

// What every 30-second window decodes to: one timed stretch of words, in seconds into the window.
struct SpokenSegment {
    QStringList words;
    double start = 0;
    double end = 1;
};

// A Whisper model file that the speech engine loads and runs like a real one: the real English
// token list and file layout, tiny dimensions, and weights set so that every 30-second window of
// any audio decodes to `words`, timed from the window's start to `spokenSeconds` into it. Each
// word must be one token of the list (" hello", " world", "."), none twice.
QByteArray tinyWhisperModel(const QStringList& words, double spokenSeconds = 1.0);

// The same model written to `path`; false when the file could not be written.
bool writeTinyWhisperModel(const QString& path, const QStringList& words, double spokenSeconds = 1.0);

// A model of `shape` that costs the engine what a real model of that shape costs: seeded random
// weights everywhere, small enough that every window still decodes to `segments` (words and
// timestamps all different tokens, at most shape.state / 2 of them with start and end of text).
// Written to `path` as it is made; false when it could not be written.
bool writeRandomWhisperModel(
    const QString& path, WhisperShape shape, const std::vector<SpokenSegment>& segments, unsigned seed = 1);

} // namespace kestrove::test
