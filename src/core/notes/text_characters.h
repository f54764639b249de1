#pragma once

// Counting and cutting text by the characters a reader sees (grapheme clusters), so that no cut
// ever falls inside a surrogate pair or between a letter and its accent.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace kestrove::TextCharacters {

// UTF-16 offsets of every character boundary, 0 and the text's size included.
QList<qsizetype> boundaries(QStringView text);

// How many characters the text holds.
qsizetype count(QStringView text);

// The first or last n characters (the whole text when it is shorter).
QString first(const QString& text, qsizetype n);
QString last(const QString& text, qsizetype n);

// The text from `width` characters before the UTF-16 offset `start` to `width` characters after
// the offset `end`, each end held within the text.
QString around(const QString& text, qsizetype start, qsizetype end, qsizetype width);

// The text with any of `characters` taken off both ends.
QString trimmedOf(const QString& text, QStringView characters);

// The text cut at every one of the `stops` characters, except a "." between two digits, which is a
// decimal point ("7.5%", "$1.5k", "2.4 litres"); the pieces as they stand, empty ones included.
QStringList splitAtStops(const QString& text, QStringView stops);

// The runs of letters and number characters (with their accents and other marks), in order.
QStringList words(const QString& text);

} // namespace kestrove::TextCharacters
