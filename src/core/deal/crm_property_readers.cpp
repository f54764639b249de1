#include "deal/crm_property_readers.h"

#include <QChar>

#include <cmath>

namespace kestrove::CrmProperties {
namespace {

bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Digits and at most one point, with at least one digit: the only shape left after filtering
// that reads as one decimal number. Numerals of other scripts survive the filter but not this.
bool isPlainDecimal(const QString& text)
{
    bool digit = false;
    bool point = false;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            digit = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

} // namespace

QString trimmedBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

std::optional<QString> text(const QJsonObject& properties, const QString& name)
{
    const QJsonValue value = properties.value(name);
    if (!value.isString())
        return std::nullopt;
    QString trimmed = trimmedBlanks(value.toString());
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

namespace {

// A JSON number as it is, or a text filtered to its numerals, "." and (when kept) "-", read whole
// as one decimal number.
std::optional<double> readNumber(const QJsonObject& properties, const QString& name, bool keepMinus)
{
    const QJsonValue value = properties.value(name);
    double result = 0;
    if (value.isDouble()) {
        result = value.toDouble();
    } else if (value.isString()) {
        QString kept;
        for (const char32_t c : value.toString().toUcs4()) {
            if (c == U'.' || (keepMinus && c == U'-') || QChar::isNumber(c))
                kept.append(QString::fromUcs4(&c, 1));
        }
        const bool negative = keepMinus && kept.startsWith(u'-');
        bool ok = false;
        if (isPlainDecimal(negative ? kept.mid(1) : kept))
            result = kept.toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    // A text of hundreds of digits overflows; such a value is no amount anyone entered.
    if (!std::isfinite(result))
        return std::nullopt;
    return result;
}

} // namespace

std::optional<double> number(const QJsonObject& properties, const QString& name)
{
    return readNumber(properties, name, false);
}

std::optional<double> signedNumber(const QJsonObject& properties, const QString& name)
{
    return readNumber(properties, name, true);
}

std::optional<QString> firstText(const QJsonObject& properties, const QStringList& names)
{
    for (const QString& name : names) {
        if (auto found = text(properties, name))
            return found;
    }
    return std::nullopt;
}

std::optional<double> firstNumber(const QJsonObject& properties, const QStringList& names)
{
    for (const QString& name : names) {
        const auto found = number(properties, name);
        if (found && *found > 0)
            return found;
    }
    return std::nullopt;
}

bool opted(const QJsonObject& properties, const QString& name)
{
    const auto value = text(properties, name);
    if (!value)
        return false;
    static const QStringList noWords { QStringLiteral("false"), QStringLiteral("no"), QStringLiteral("0"),
        QStringLiteral("none"), QStringLiteral("not opted") };
    return !noWords.contains(value->toLower());
}

} // namespace kestrove::CrmProperties
