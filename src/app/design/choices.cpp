/*
 * Reads picker choices that come from QML as variants, and compares and measures them. Script
 * values are unwrapped first, so a choice written as a JavaScript object and one built in C++ as a
 * map take the same path. A search reduces the choices in turn to their values and leaves the
 * match to the one comparison that defines equality here. Nothing is kept between calls.
 */
#include "choices.h"

#include <QFontMetricsF>
#include <QJSEngine>
#include <QJSValue>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace kestrove {

namespace {

// A value as C++ sees it: a script value unwrapped.
QVariant plain(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<QJSValue>() ? v.value<QJSValue>().toVariant() : v;
}

bool isNone(const QVariant& v)
{
    // Undefined comes as an invalid variant and null as a nullptr_t one, so both are tested.
    return !v.isValid() || v.metaType() == QMetaType::fromType<std::nullptr_t>();
}

bool isNumber(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        // An enumeration registered with the meta-object system.
        return v.metaType().flags().testFlag(QMetaType::IsEnumeration);
    }
}

} // namespace

QString Choices::label(const QVariant& choice)
{
    const QVariant c = plain(choice);
    if (c.metaType() == QMetaType::fromType<QVariantMap>())
        return c.toMap().value(QStringLiteral("label")).toString();
    return c.toString();
}

QVariant Choices::value(const QVariant& choice)
{
    const QVariant c = plain(choice);
    if (c.metaType() == QMetaType::fromType<QVariantMap>())
        return plain(c.toMap().value(QStringLiteral("value")));
    return c;
}

bool Choices::same(const QVariant& a, const QVariant& b)
{
    const QVariant x = plain(a);
    const QVariant y = plain(b);
    // Two nones match and a none matches nothing else; settled first, so that a none never reaches
    // the tests below.
    if (isNone(x) || isNone(y))
        return isNone(x) == isNone(y);
    // An int 2 and a double 2.0 match here, though the type test below would part them.
    if (isNumber(x) && isNumber(y))
        return x.toDouble() == y.toDouble();
    // The text "2" and the number 2 stay different choices.
    if (x.metaType() != y.metaType())
        return false;
    return x == y;
}

int Choices::indexOf(const QVariantList& choices, const QVariant& v)
{
    for (int i = 0; i < choices.size(); ++i) {
        if (same(value(choices[i]), v))
            return i;
    }
    return -1;
}

Choices* Choices::create(QQmlEngine*, QJSEngine*)
{
    return new Choices;
}

int Choices::widest(const QFont& font, const QVariantList& choices)
{
    const QFontMetricsF metrics(font);
    qreal most = 0;
    for (const QVariant& choice : choices) {
        const QString text = label(choice);
        most = std::max({ most, metrics.horizontalAdvance(text), metrics.boundingRect(text).width() });
    }
    // Rounded up, because 41.2 cut to 41 would be narrower than its label; an empty list gives 0.
    return int(std::ceil(most));
}

} // namespace kestrove
