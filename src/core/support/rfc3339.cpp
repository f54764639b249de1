#include "support/rfc3339.h"

#include <QTimeZone>

namespace kestrove {
namespace {

// Reads exactly `count` ASCII digits at `pos`; -1 when any is not a digit.
int digits(QStringView text, qsizetype pos, int count)
{
    if (pos + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text[pos + i];
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

std::optional<QDateTime> parseRfc3339(QStringView text)
{
    // YYYY-MM-DDTHH:MM:SS is 19 characters; then an optional fraction and a required zone.
    if (text.size() < 20)
        return std::nullopt;
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    if (text[4] != u'-' || text[7] != u'-' || (text[10] != u'T' && text[10] != u't') || text[13] != u':'
        || text[16] != u':')
        return std::nullopt;

    const QDate date(year, month, day);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;

    qsizetype pos = 19;
    int millis = 0;
    if (text[pos] == u'.') {
        ++pos;
        const qsizetype start = pos;
        while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
            if (pos - start < 3)
                millis = millis * 10 + (text[pos].unicode() - u'0');
            ++pos;
        }
        const qsizetype length = pos - start;
        if (length == 0)
            return std::nullopt;
        for (qsizetype i = length; i < 3; ++i)
            millis *= 10;
    }

    if (pos >= text.size())
        return std::nullopt;
    int offsetSeconds = 0;
    const QChar zone = text[pos];
    if (zone == u'Z' || zone == u'z') {
        ++pos;
    } else if (zone == u'+' || zone == u'-') {
        const int zoneHour = digits(text, pos + 1, 2);
        const int zoneMinute = digits(text, pos + 4, 2);
        if (zoneHour < 0 || zoneMinute < 0 || text[pos + 3] != u':' || zoneHour > 23 || zoneMinute > 59)
            return std::nullopt;
        offsetSeconds = (zoneHour * 3600 + zoneMinute * 60) * (zone == u'-' ? -1 : 1);
        pos += 6;
    } else {
        return std::nullopt;
    }
    if (pos != text.size())
        return std::nullopt;

    // The wall time less its zone's offset is the moment in UTC.
    return QDateTime(date, QTime(hour, minute, second, millis), QTimeZone::utc()).addSecs(-offsetSeconds);
}

} // namespace kestrove
