#pragma once

#include <QFont>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace kestrove {

// The choices of a picker: each a text, which is both its label and its value, or an object
// { label, value }. A value may be anything QML holds (text, number, flag, enumeration), or
// null or undefined for "none"; null and undefined count as one value.
class Choices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    Q_INVOKABLE static QString label(const QVariant& choice);
    Q_INVOKABLE static QVariant value(const QVariant& choice);
    // Whether two values are the same choice: numbers by value whatever their type (an
    // enumeration from C++ meets a JavaScript number), null and undefined alike.
    Q_INVOKABLE static bool same(const QVariant& a, const QVariant& b);
    // The position of the first choice whose value is `value`, or -1.
    Q_INVOKABLE static int indexOf(const QVariantList& choices, const QVariant& value);
    // The widest label in `font`, in whole pixels, so a picker can keep every label whole: the
    // label with the most characters need not be the widest, and a glyph may reach past its
    // advance (a last "W"), which the label lays out too.
    Q_INVOKABLE static int widest(const QFont& font, const QVariantList& choices);

    static Choices* create(QQmlEngine*, QJSEngine*);

private:
    using QObject::QObject;
};

} // namespace kestrove
