#include "notes/spoken_reference.h"

#include "notes/text_characters.h"

#include <QHash>
#include <QList>

#include <array>

namespace kestrove::SpokenReference {
namespace {

const QHash<QString, QChar>& letters()
{
    static const QHash<QString, QChar> table = [] {
        const std::array<std::pair<char, const char*>, 26> groups { {
            { 'A', "alpha alfa ay eh" },
            { 'B', "bravo bee" },
            { 'C', "charlie cee sea see" },
            { 'D', "delta dee" },
            { 'E', "echo ee" },
            { 'F', "foxtrot ef eff" },
            { 'G', "golf gee" },
            { 'H', "hotel aitch haitch" },
            { 'I', "india eye" },
            { 'J', "juliet juliett jay" },
            { 'K', "kilo kay" },
            { 'L', "lima el ell" },
            { 'M', "mike em" },
            { 'N', "november en" },
            { 'O', "oscar oh" },
            { 'P', "papa pea pee" },
            { 'Q', "quebec cue queue kew" },
            { 'R', "romeo ar are" },
            { 'S', "sierra es ess" },
            { 'T', "tango tee tea" },
            { 'U', "uniform" },
            { 'V', "victor vee" },
            { 'W', "whiskey whisky dubya" },
            { 'X', "xray ex" },
            { 'Y', "yankee wye why" },
            { 'Z', "zulu zed zee" },
        } };
        QHash<QString, QChar> built;
        for (const auto& [letter, words] : groups) {
            for (const QString& word : QString::fromLatin1(words).split(u' '))
                built.insert(word, QChar::fromLatin1(letter));
        }
        return built;
    }();
    return table;
}

const QHash<QString, QChar>& digits()
{
    static const QHash<QString, QChar> table {
        { QStringLiteral("zero"), u'0' },
        { QStringLiteral("nought"), u'0' },
        { QStringLiteral("one"), u'1' },
        { QStringLiteral("won"), u'1' },
        { QStringLiteral("two"), u'2' },
        { QStringLiteral("to"), u'2' },
        { QStringLiteral("too"), u'2' },
        { QStringLiteral("three"), u'3' },
        { QStringLiteral("four"), u'4' },
        { QStringLiteral("for"), u'4' },
        { QStringLiteral("fore"), u'4' },
        { QStringLiteral("five"), u'5' },
        { QStringLiteral("six"), u'6' },
        { QStringLiteral("seven"), u'7' },
        { QStringLiteral("eight"), u'8' },
        { QStringLiteral("ate"), u'8' },
        { QStringLiteral("nine"), u'9' },
    };
    return table;
}

const QHash<QString, int>& repeats()
{
    static const QHash<QString, int> table {
        { QStringLiteral("double"), 2 },
        { QStringLiteral("twice"), 2 },
        { QStringLiteral("triple"), 3 },
        { QStringLiteral("treble"), 3 },
    };
    return table;
}

// Characters that sound alike: each maps to the others of every group it belongs to.
const QHash<QChar, QList<QChar>>& confusions()
{
    static const QHash<QChar, QList<QChar>> table = [] {
        const std::array groups { "BCDEGPTVZ3", "AJK8", "FSX5", "MN", "IY1L", "O0", "UQ2W", "6G", "4R", "95" };
        QHash<QChar, QList<QChar>> built;
        for (const char* group : groups) {
            const QString members = QString::fromLatin1(group);
            for (const QChar member : members) {
                QList<QChar>& alternatives = built[member];
                for (const QChar other : members) {
                    if (other != member && !alternatives.contains(other))
                        alternatives.append(other);
                }
            }
        }
        return built;
    }();
    return table;
}

bool isAsciiAlphanumeric(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// What one token spells when it is not a known word.
QString wholeToken(const QString& token)
{
    const QList<uint> characters = token.toUcs4();
    const qsizetype length = TextCharacters::count(token);
    if (length == 1)
        return token.toUpper();
    bool anyNumber = false;
    bool allUpper = true;
    for (const uint c : characters) {
        anyNumber = anyNumber || QChar::isNumber(c);
        if (QChar::isLetter(c) && !QChar::isUpper(c))
            allUpper = false;
    }
    if (anyNumber)
        return token.toUpper();
    if (allUpper)
        return token;
    if (length == SpokenReference::length)
        return token.toUpper();
    return {};
}

} // namespace

QString code(const QString& text)
{
    QString result;
    int pending = 1;
    for (const QString& token : TextCharacters::words(text)) {
        const QString lower = token.toLower();
        if (const auto repeat = repeats().constFind(lower); repeat != repeats().constEnd()) {
            pending = *repeat;
            continue;
        }
        QString piece;
        if (const auto letter = letters().constFind(lower); letter != letters().constEnd())
            piece = *letter;
        else if (const auto digit = digits().constFind(lower); digit != digits().constEnd())
            piece = *digit;
        else
            piece = wholeToken(token);
        if (piece.isEmpty())
            continue;
        result += piece.repeated(pending);
        pending = 1;
    }
    return result;
}

QStringList candidates(const QString& text, int limit)
{
    const QString heard = code(text);
    if (heard.isEmpty() || limit < 1)
        return {};
    QStringList list { heard };
    if (TextCharacters::count(heard) != length)
        return list;
    for (qsizetype position = 0; position < heard.size(); ++position) {
        // Only ASCII characters have alternatives, so a position never splits a surrogate pair.
        for (const QChar alternative : confusions().value(heard[position])) {
            if (list.size() >= limit)
                return list;
            QString variant = heard;
            variant[position] = alternative;
            if (!list.contains(variant))
                list.append(variant);
        }
    }
    return list;
}

int similarity(const QString& a, const QString& b)
{
    const QList<uint> left = a.toUpper().toUcs4();
    const QList<uint> right = b.toUpper().toUcs4();
    if (left.size() != right.size())
        return 0;
    int same = 0;
    for (qsizetype i = 0; i < left.size(); ++i)
        same += left[i] == right[i] ? 1 : 0;
    return same;
}

bool searchable(const QString& text)
{
    if (text.size() < 4 || text.size() > 8)
        return false;
    return std::all_of(text.begin(), text.end(), isAsciiAlphanumeric)
        && std::any_of(text.begin(), text.end(), isAsciiLetter);
}

bool isPlausible(const QString& text)
{
    return text.size() == length && std::all_of(text.begin(), text.end(), isAsciiAlphanumeric);
}

} // namespace kestrove::SpokenReference
