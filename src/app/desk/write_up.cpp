/*
 * Sorts each line of a plain-text write-up into a kind of row by its first character, last
 * character and word count. WriteUpModel turns its QVariant into an optional text, runs it through
 * WriteUp::rows and repacks the result as maps for QML on each read.
 */
#include "write_up.h"

#include "deal/crm_property_readers.h"

#include <QVariantMap>

namespace kestrove {

namespace WriteUp {

namespace {

// Words are what single spaces separate; a run of spaces separates once and tabs never do.
qsizetype words(const QString& line)
{
    return line.split(u' ', Qt::SkipEmptyParts).size();
}

Row row(const QString& line)
{
    const QString trimmed = CrmProperties::trimmedBlanks(line);
    if (trimmed.isEmpty())
        return { Row::Kind::gap, {} };
    // The dash is tested before the full stop, so "- Call back." is a bullet reading "Call back.".
    // Only one dash goes: "-- x" becomes "- x".
    if (trimmed.startsWith(u'-'))
        return { Row::Kind::bullet, CrmProperties::trimmedBlanks(trimmed.mid(1)) };
    if (trimmed.endsWith(u'.'))
        return { Row::Kind::paragraph, trimmed };
    // Six words without a closing full stop are still a heading; seven make a paragraph.
    if (words(trimmed) <= 6)
        return { Row::Kind::heading, trimmed };
    return { Row::Kind::paragraph, trimmed };
}

} // namespace

std::vector<Row> rows(const std::optional<QString>& narrative)
{
    // Only a truly empty text counts as no notes: a lone line feed gives two gap rows.
    if (!narrative || narrative->isEmpty())
        return { { Row::Kind::none, noNotes } };
    std::vector<Row> rows;
    for (const QString& line : narrative->split(u'\n'))
        rows.push_back(row(line));
    return rows;
}

QString kindName(Row::Kind kind)
{
    switch (kind) {
    case Row::Kind::none:
        return QStringLiteral("none");
    case Row::Kind::gap:
        return QStringLiteral("gap");
    case Row::Kind::bullet:
        return QStringLiteral("bullet");
    case Row::Kind::heading:
        return QStringLiteral("heading");
    case Row::Kind::paragraph:
        break;
    }
    return QStringLiteral("paragraph");
}

} // namespace WriteUp

void WriteUpModel::setNarrative(const QVariant& narrative)
{
    if (narrative_ == narrative)
        return;
    narrative_ = narrative;
    Q_EMIT narrativeChanged();
}

QVariantList WriteUpModel::rows() const
{
    std::optional<QString> text;
    // An undefined or null value leaves the text absent, which yields the no-notes row.
    if (narrative_.isValid() && !narrative_.isNull())
        text = narrative_.toString();
    QVariantList list;
    for (const WriteUp::Row& row : WriteUp::rows(text))
        list.append(QVariantMap { { QStringLiteral("kind"), WriteUp::kindName(row.kind) },
            { QStringLiteral("text"), row.text } });
    return list;
}

} // namespace kestrove
