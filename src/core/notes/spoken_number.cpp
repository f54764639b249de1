#include "notes/spoken_number.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

namespace kestrove::SpokenNumber {
namespace {

const QHash<QString, int>& units()
{
    static const QHash<QString, int> table {
        { QStringLiteral("zero"), 0 },
        { QStringLiteral("oh"), 0 },
        { QStringLiteral("o"), 0 },
        { QStringLiteral("nought"), 0 },
        { QStringLiteral("naught"), 0 },
        { QStringLiteral("one"), 1 },
        { QStringLiteral("two"), 2 },
        { QStringLiteral("three"), 3 },
        { QStringLiteral("four"), 4 },
        { QStringLiteral("five"), 5 },
        { QStringLiteral("six"), 6 },
        { QStringLiteral("seven"), 7 },
        { QStringLiteral("eight"), 8 },
        { QStringLiteral("nine"), 9 },
    };
    return table;
}

const QHash<QString, int>& compounds()
{
    static const QHash<QString, int> table {
        { QStringLiteral("ten"), 10 },
        { QStringLiteral("eleven"), 11 },
        { QStringLiteral("twelve"), 12 },
        { QStringLiteral("thirteen"), 13 },
        { QStringLiteral("fourteen"), 14 },
        { QStringLiteral("fifteen"), 15 },
        { QStringLiteral("sixteen"), 16 },
        { QStringLiteral("seventeen"), 17 },
        { QStringLiteral("eighteen"), 18 },
        { QStringLiteral("nineteen"), 19 },
        { QStringLiteral("twenty"), 20 },
        { QStringLiteral("thirty"), 30 },
        { QStringLiteral("forty"), 40 },
        { QStringLiteral("fourty"), 40 },
        { QStringLiteral("fifty"), 50 },
        { QStringLiteral("sixty"), 60 },
        { QStringLiteral("seventy"), 70 },
        { QStringLiteral("eighty"), 80 },
        { QStringLiteral("ninety"), 90 },
    };
    return table;
}

const QHash<QString, int>& repeats()
{
    static const QHash<QString, int> table {
        { QStringLiteral("double"), 2 },
        { QStringLiteral("dbl"), 2 },
        { QStringLiteral("twice"), 2 },
        { QStringLiteral("triple"), 3 },
        { QStringLiteral("treble"), 3 },
        { QStringLiteral("thrice"), 3 },
    };
    return table;
}

// The digits 0-9 only: other number signs ("①", "½", "²", digits of other scripts) are no digits.
bool isDigit(char32_t c)
{
    return c >= U'0' && c <= U'9';
}

// Runs of letters or runs of digits; a comma right after a digit is skipped ("1,300"), any other
// comma ends the token.
QStringList tokenise(const QString& text)
{
    QStringList tokens;
    QString current;
    enum class Kind { none, letters, numbers } kind = Kind::none;
    bool previousIsNumber = false;
    const auto close = [&] {
        if (!current.isEmpty())
            tokens.append(current);
        current.clear();
        kind = Kind::none;
    };
    for (const char32_t c : text.toLower().toUcs4()) {
        const bool isNumber = isDigit(c);
        const bool commaInNumber = c == U',' && previousIsNumber;
        previousIsNumber = isNumber;
        if (QChar::isLetter(c)) {
            if (kind == Kind::numbers)
                close();
            kind = Kind::letters;
            current.append(QString::fromUcs4(&c, 1));
        } else if (isNumber) {
            if (kind == Kind::letters)
                close();
            kind = Kind::numbers;
            current.append(QString::fromUcs4(&c, 1));
        } else if (!commaInNumber) {
            close();
        }
    }
    close();
    return tokens;
}

bool allNumbers(const QString& token)
{
    return std::all_of(token.begin(), token.end(), [](QChar c) { return isDigit(c.unicode()); });
}

} // namespace

QString digits(const QString& text)
{
    const QStringList tokens = tokenise(text);
    QString result;
    int pending = 1;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QString& token = tokens[i];
        QString piece;
        if (const auto repeat = repeats().constFind(token); repeat != repeats().constEnd()) {
            pending = *repeat;
            continue;
        } else if (allNumbers(token)) {
            piece = token;
        } else if (const auto unit = units().constFind(token); unit != units().constEnd()) {
            piece = QString::number(*unit);
        } else if (const auto compound = compounds().constFind(token); compound != compounds().constEnd()) {
            const int value = *compound;
            const auto next = i + 1 < tokens.size() ? units().constFind(tokens[i + 1]) : units().constEnd();
            if (value >= 20 && value % 10 == 0 && next != units().constEnd() && *next > 0) {
                piece = QString::number(value + *next);
                ++i;
            } else {
                piece = QString::number(value);
            }
        } else {
            if (token == u"hundred" && !result.isEmpty())
                result += QStringLiteral("00");
            else if (token == u"thousand" && !result.isEmpty())
                result += QStringLiteral("000");
            continue;
        }
        result += piece.repeated(pending);
        pending = 1;
    }
    return result;
}

} // namespace kestrove::SpokenNumber
