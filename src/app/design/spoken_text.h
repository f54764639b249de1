#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace kestrove {

// What a screen reader is told a text says: the words as a reader sees them, never the markup of
// a text drawn in another format; and a line it is told to say.
class SpokenText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // `text` drawn in `format`, Qt Quick's Text.textFormat (plain, rich, automatic, Markdown or
    // styled), as plain text.
    Q_INVOKABLE static QString plain(const QString& text, int format);

    // Tells a screen reader that `notice`, an item in the role of a notification, is shown (again):
    // a reader says a notification as it shows, wherever the keyboard's focus stands.
    Q_INVOKABLE static void notify(QQuickItem* notice);
};

} // namespace kestrove
