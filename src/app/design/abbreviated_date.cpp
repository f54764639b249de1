#include "abbreviated_date.h"

#include <QRegularExpression>

namespace kestrove {

QString abbreviatedDate(const QDate& date, const QLocale& locale)
{
    // The locale's long date, less its weekday (with the separator after it, or before it when
    // it comes last), with the month's short name: the order and the punctuation stay the
    // locale's own.
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{3,4}[,.\\s]*|[\\s,]*d{3,4}"));
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(date, format.trimmed());
}

} // namespace kestrove
