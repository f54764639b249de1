// The documents a processed visit leaves behind: the note's header, its plain text, the write-up
// files and the local archive folder.

#include "pipeline/session_processor.h"

#include "notes/text_characters.h"

namespace kestrove {

namespace {

// Spaces, tabs and line feeds off both ends.
QString trimmedLines(const QString& text)
{
    return TextCharacters::trimmedOf(text, u" \t\n");
}

QString escaped(QString text)
{
    return text.replace(u'&', QStringLiteral("&amp;"))
        .replace(u'<', QStringLiteral("&lt;"))
        .replace(u'>', QStringLiteral("&gt;"))
        .replace(u'\n', QStringLiteral("<br>"));
}

} // namespace

QString SessionProcessor::opening(const std::optional<QString>& promise,
    const std::optional<std::vector<QueuedSession::WorksheetLine>>& worksheet)
{
    QString header;
    if (promise) {
        const QString trimmed = trimmedLines(*promise);
        if (!trimmed.isEmpty())
            header += QStringLiteral("<p><strong>Sales promise</strong><br>") + escaped(trimmed) + QStringLiteral("</p>");
    }
    QString items;
    for (const QueuedSession::WorksheetLine& line : worksheet.value_or(std::vector<QueuedSession::WorksheetLine> {})) {
        if (line.amount != 0)
            items += QStringLiteral("<li>") + escaped(line.readable()) + QStringLiteral("</li>");
    }
    if (!items.isEmpty())
        header += QStringLiteral("<p><strong>Agreed on the worksheet</strong></p><ul>") + items + QStringLiteral("</ul>");
    if (header.isEmpty())
        return {};
    return header
        + QStringLiteral("<p><em>Confirmed by the rep at the end of the visit. Everything below this line was "
                         "written from the recording.</em></p><hr>");
}

QString SessionProcessor::readable(const QString& html)
{
    QString text = html;
    text.replace(QStringLiteral("</p>"), QStringLiteral("\n\n"))
        .replace(QStringLiteral("<br>"), QStringLiteral("\n"))
        .replace(QStringLiteral("<br/>"), QStringLiteral("\n"))
        .replace(QStringLiteral("<hr>"), QStringLiteral("\n———\n\n"))
        .replace(QStringLiteral("</li>"), QStringLiteral("\n"))
        .replace(QStringLiteral("<li>"), QStringLiteral("  - "))
        .replace(QStringLiteral("</ul>"), QStringLiteral("\n"));

    // Everything before `from` is free of "<", so each search can go on where the last tag was.
    for (qsizetype from = 0;;) {
        const qsizetype open = text.indexOf(u'<', from);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u'>', open);
        if (close < 0)
            break;
        text.remove(open, close - open + 1);
        from = open;
    }

    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"))
        .replace(QStringLiteral("&lt;"), QStringLiteral("<"))
        .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
        .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
        .replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    while (text.contains(QStringLiteral("\n\n\n")))
        text.replace(QStringLiteral("\n\n\n"), QStringLiteral("\n\n"));
    return trimmedLines(text) + u'\n';
}

} // namespace kestrove
