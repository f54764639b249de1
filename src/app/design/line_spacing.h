#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

class QTextDocument;

namespace kestrove {

// Extra room between the lines of a TextEdit's paragraphs, which the TextEdit itself cannot give:
// `LineSpacing { document: edit.textDocument; extra: 3.5 }`. Every block of the document gets it,
// also after the text is replaced.
class LineSpacing : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY documentChanged)
    // Pixels added below each line.
    Q_PROPERTY(double extra READ extra WRITE setExtra NOTIFY extraChanged)

public:
    explicit LineSpacing(QObject* parent = nullptr) : QObject(parent) { }

    QQuickTextDocument* document() const { return document_; }
    void setDocument(QQuickTextDocument* document);
    double extra() const { return extra_; }
    void setExtra(double extra);

    // Gives every block of `document` `extra` pixels between its lines.
    static void apply(QTextDocument& document, double extra);

Q_SIGNALS:
    void documentChanged();
    void extraChanged();

private:
    void reapply();

    QPointer<QQuickTextDocument> document_;
    QMetaObject::Connection watch_;
    double extra_ = 0;
    bool applying_ = false;
};

} // namespace kestrove
