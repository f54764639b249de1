#include "amount_text.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace kestrove {

double AmountText::reading(const QString& text)
{
    QString kept;
    for (const uint code : text.toUcs4()) {
        const QChar::Category category = QChar::category(code);
        const bool numeric = category == QChar::Number_DecimalDigit || category == QChar::Number_Letter
            || category == QChar::Number_Other;
        if (numeric || code == u'.' || code == u'-') {
            const char32_t character = code;
            kept.append(QString::fromUcs4(&character, 1));
        }
    }
    // The C locale takes ASCII digits only, so "٣" or "½" leaves the text unreadable, as it should.
    bool ok = false;
    const double value = QLocale::c().toDouble(kept, &ok);
    return ok ? value : 0;
}

QString AmountText::written(double value)
{
    if (std::isnan(value))
        return QStringLiteral("0");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("∞") : QStringLiteral("-∞");
    // Whole values within the range of a 64-bit integer read as integers; beyond it a double is
    // always whole, and "%.0f" writes all of its digits.
    if (value == std::trunc(value)) {
        if (std::fabs(value) < 9.2e18)
            return QString::number(static_cast<qint64>(value));
        return QString::asprintf("%.0f", value);
    }
    return QString::asprintf("%.2f", value);
}

void AmountText::setFocused(bool focused)
{
    if (focused == focused_)
        return;
    focused_ = focused;
    Q_EMIT focusedChanged();
}

void AmountText::appear(double amount)
{
    setTyped(amount == 0 ? QString() : written(amount));
}

double AmountText::type(const QString& text)
{
    setTyped(text);
    return reading(text);
}

void AmountText::follow(double amount)
{
    if (focused_ || reading(typed_) == amount)
        return;
    setTyped(amount == 0 ? QString() : written(amount));
}

void AmountText::setTyped(const QString& text)
{
    if (text == typed_)
        return;
    typed_ = text;
    Q_EMIT typedChanged();
}

} // namespace kestrove
