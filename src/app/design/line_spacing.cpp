#include "line_spacing.h"

#include <QQuickTextDocument>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace kestrove {

void LineSpacing::setDocument(QQuickTextDocument* document)
{
    if (document == document_)
        return;
    disconnect(watch_);
    document_ = document;
    if (document_ && document_->textDocument()) {
        // A new text comes as new blocks with the plain format.
        watch_ = connect(document_->textDocument(), &QTextDocument::contentsChanged, this, &LineSpacing::reapply);
    }
    reapply();
    Q_EMIT documentChanged();
}

void LineSpacing::setExtra(double extra)
{
    if (extra == extra_)
        return;
    extra_ = extra;
    reapply();
    Q_EMIT extraChanged();
}

void LineSpacing::apply(QTextDocument& document, double extra)
{
    QTextCursor cursor(&document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setLineHeight(extra, QTextBlockFormat::LineDistanceHeight);
    cursor.mergeBlockFormat(format);
}

void LineSpacing::reapply()
{
    // Setting the format changes the contents too.
    if (applying_ || !document_ || !document_->textDocument())
        return;
    applying_ = true;
    apply(*document_->textDocument(), extra_);
    applying_ = false;
}

} // namespace kestrove
