/*
 * Turns drawn text into the words a reader hears, and announces a notice through an accessibility
 * event.
 */
#include "spoken_text.h"

#include <QAccessible>
#include <QQuickItem>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace kestrove {

QString SpokenText::plain(const QString& text, int format)
{
    // Automatic text is never taken for Markdown: "**due**" keeps its asterisks here.
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    if (format == Qt::MarkdownText) {
        QTextDocument document;
        document.setMarkdown(text);
        return document.toPlainText();
    }
    // Rich text, and Qt Quick's styled text, which is a part of HTML.
    return QTextDocumentFragment::fromHtml(text).toPlainText();
}

void SpokenText::notify(QQuickItem* notice)
{
    if (!notice || !QAccessible::isActive())
        return;
    // Sent whether or not the notice was already visible, so it can be repeated.
    QAccessibleEvent shown(notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace kestrove
