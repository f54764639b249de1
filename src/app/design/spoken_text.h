#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kestrove {

// What a screen reader is told a text says: the words as a reader sees them, never the markup of
// a text drawn in another format.
class SpokenText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // `text` drawn in `format`, Qt Quick's Text.textFormat (plain, rich, automatic, Markdown or
    // styled), as plain text.
    Q_INVOKABLE static QString plain(const QString& text, int format);
};

} // namespace kestrove
