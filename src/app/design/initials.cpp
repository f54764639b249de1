#include "initials.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace kestrove {

namespace {

// The first character of a text as the reader sees it: a letter with its accents, an emoji with
// its modifiers and joined parts.
QString firstCharacter(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return text.left(end > 0 ? end : text.size());
}

} // namespace

QString initials(const QString& name)
{
    const QStringList pieces = name.split(u' ', Qt::SkipEmptyParts);
    QString letters;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, pieces.size()); ++i)
        letters += firstCharacter(pieces.at(i));
    return letters.isEmpty() ? QStringLiteral("?") : letters.toUpper();
}

} // namespace kestrove
