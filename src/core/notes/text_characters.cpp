#include "notes/text_characters.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace kestrove::TextCharacters {

QList<qsizetype> boundaries(QStringView text)
{
    QList<qsizetype> offsets { 0 };
    if (text.isEmpty())
        return offsets;
    offsets.reserve(text.size() + 1);
    // Plain ASCII, the usual case, is one character per code unit, but for a line break written
    // as CR LF.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; })) {
        for (qsizetype at = 1; at <= text.size(); ++at) {
            if (!(text[at - 1] == u'\r' && at < text.size() && text[at] == u'\n'))
                offsets << at;
        }
        return offsets;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        offsets << at;
    if (offsets.back() != text.size())
        offsets << text.size();
    return offsets;
}

qsizetype count(QStringView text)
{
    return boundaries(text).size() - 1;
}

QString first(const QString& text, qsizetype n)
{
    const auto offsets = boundaries(text);
    return text.left(offsets[std::clamp<qsizetype>(n, 0, offsets.size() - 1)]);
}

QString last(const QString& text, qsizetype n)
{
    const auto offsets = boundaries(text);
    const qsizetype index = std::clamp<qsizetype>(offsets.size() - 1 - n, 0, offsets.size() - 1);
    return text.mid(offsets[index]);
}

QString around(const QString& text, qsizetype start, qsizetype end, qsizetype width)
{
    const auto offsets = boundaries(text);
    // The character boundaries at or before start and at or after end.
    const auto startAt = std::upper_bound(offsets.begin(), offsets.end(), start) - offsets.begin() - 1;
    const auto endAt = std::lower_bound(offsets.begin(), offsets.end(), end) - offsets.begin();
    const qsizetype from = offsets[std::clamp<qsizetype>(startAt - width, 0, offsets.size() - 1)];
    const qsizetype to = offsets[std::clamp<qsizetype>(endAt + width, 0, offsets.size() - 1)];
    return text.mid(from, to - from);
}

QString trimmedOf(const QString& text, QStringView characters)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && characters.contains(text[from]))
        ++from;
    while (to > from && characters.contains(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

QStringList splitAtStops(const QString& text, QStringView stops)
{
    QStringList pieces;
    qsizetype from = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (!stops.contains(text[at]))
            continue;
        const bool decimalPoint = text[at] == QLatin1Char('.') && at > 0 && at + 1 < text.size()
            && text[at - 1].isDigit() && text[at + 1].isDigit();
        if (decimalPoint)
            continue;
        pieces << text.mid(from, at - from);
        from = at + 1;
    }
    pieces << text.mid(from);
    return pieces;
}

QStringList words(const QString& text)
{
    QStringList found;
    QList<char32_t> word;
    auto close = [&] {
        if (!word.isEmpty())
            found << QString::fromUcs4(word.constData(), word.size());
        word.clear();
    };
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isLetter(c) || QChar::isNumber(c) || (QChar::isMark(c) && !word.isEmpty()))
            word << c;
        else
            close();
    }
    close();
    return found;
}

} // namespace kestrove::TextCharacters
