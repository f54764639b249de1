#include "board_text.h"

#include "support/whole_number.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrove::BoardText {

QString count(int value)
{
    return QString::number(value);
}

QString percent(std::optional<double> fraction)
{
    if (!fraction || !std::isfinite(*fraction))
        return dash;
    return QString::number(wholeTowardZero(*fraction * 100)) + QStringLiteral("%");
}

std::optional<double> rate(int count, int divisor)
{
    if (divisor < 1)
        return std::nullopt;
    return double(count) / divisor;
}

namespace {

// A run of one field letter of a date format, or text between fields.
struct Piece {
    QChar field; // 'E', 'd', 'M' or 'y'; null for text
    int width = 0;
    QString text;
};

std::vector<Piece> pieces(const QString& format)
{
    std::vector<Piece> found;
    const auto addText = [&](const QString& text) {
        if (!found.empty() && found.back().field.isNull())
            found.back().text += text;
        else
            found.push_back({ QChar(), 0, text });
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'd' || c == u'M' || c == u'y') {
            qsizetype end = i;
            while (end < format.size() && format[end] == c)
                ++end;
            const int width = int(end - i);
            found.push_back({ c == u'd' && width >= 3 ? QChar(u'E') : c, width, {} });
            i = end;
        } else if (c == u'\'') {
            // Quoted text; two quotes are one.
            qsizetype end = i + 1;
            QString text;
            while (end < format.size()) {
                if (format[end] == u'\'') {
                    if (end + 1 < format.size() && format[end + 1] == u'\'') {
                        text += u'\'';
                        end += 2;
                        continue;
                    }
                    break;
                }
                text += format[end++];
            }
            addText(i + 1 == end && end < format.size() ? QStringLiteral("'") : text);
            i = end + 1;
        } else {
            addText(QString(c));
            ++i;
        }
    }
    return found;
}

bool hasWord(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

QString value(const Piece& piece, const QDate& date, const QLocale& locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    const auto number = [&](int n, int width) {
        QString text = plain.toString(n);
        return width == 2 && n < 10 ? plain.toString(0) + text : text;
    };
    switch (piece.field.unicode()) {
    case u'E':
        return locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
    case u'd':
        return number(date.day(), piece.width);
    case u'M':
        if (piece.width >= 3)
            return locale.standaloneMonthName(date.month(), piece.width == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
        return number(date.month(), piece.width);
    default:
        return piece.width == 2 ? number(date.year() % 100, 2) : number(date.year(), 0);
    }
}

} // namespace

QString dateParts(const QDate& date, QStringView parts, const QLocale& locale)
{
    const std::vector<Piece> all = pieces(locale.dateFormat(QLocale::LongFormat));
    const auto kept = [&](const Piece& piece) { return !piece.field.isNull() && parts.contains(piece.field); };
    const auto fieldAfter = [&](size_t at) {
        for (size_t i = at + 1; i < all.size(); ++i) {
            if (!all[i].field.isNull())
                return i;
        }
        return all.size();
    };
    QString text;
    bool started = false;
    for (size_t i = 0; i < all.size(); ++i) {
        const Piece& piece = all[i];
        if (!piece.field.isNull()) {
            if (kept(piece)) {
                text += value(piece, date, locale);
                started = true;
            }
            continue;
        }
        // Text counts only after a part that is kept and directly after it.
        if (!started || i == 0 || !kept(all[i - 1]))
            continue;
        const size_t next = fieldAfter(i);
        bool laterKept = false;
        for (size_t j = next; j < all.size(); ++j)
            laterKept = laterKept || kept(all[j]);
        if (all[i - 1].field == u'E' && next < all.size() && all[next].field == u'd' && kept(all[next])
            && piece.text.trimmed() == QStringLiteral(","))
            text += u' '; // the weekday reads straight into the day ("Tue 15")
        else if (next == all.size() || kept(all[next]) || laterKept)
            text += piece.text; // joins two parts, or ends the date
        else if (hasWord(piece.text))
            text += piece.text.trimmed(); // a word that belongs to the part before it ("年")
        else if (all[i - 1].field == u'd' && piece.text.startsWith(u'.'))
            text += u'.'; // the day's own ordinal point ("15.")
    }
    return text.trimmed();
}

} // namespace kestrove::BoardText
