#include "notes/write_up_cleanup.h"

#include "notes/summary_generator.h"
#include "notes/text_characters.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <utility>

namespace kestrove {

namespace {

const std::array<const char*, 29> paperworkWords { "application", "applied", "apply", "credit check",
    "credit score", "sign", "signed", "signing", "signature", "docusign", "form", "paperwork", "contract",
    "agreement", "driver's licence", "drivers licence", "driver's license", "licence details", "payslip", "pay slip",
    "bank statement", "proof of income", "identification", "upload", "portal", "submit", "submitted", "pre-approval",
    "preapproval" };

const std::array<const char*, 3> odometerPhrases { "on the clock", "on the odometer", "on the odo" };

const std::array<const char*, 5> currencyMarkers { "£", "€", "US$", "USD ", "AUD " };

const std::array<const char*, 4> mileWords { "miles", "mile", "Miles", "Mile" };

const std::array<const char*, 12> moneyTalkWords { "put", "trade", "valu", "worth", "offer", "give", "price",
    "changeover", "deposit", "pay", "grand", "k on it" };

const std::array<const char*, 9> tradeWords { "trade", "trading", "traded", "part exchange", "part-exchange",
    "trade-in", "sell", "selling", "getting rid of" };

const std::array<const char*, 17> dealerPhrases { "to us", "from the owner", "we bought", "we've bought",
    "we got the car", "we sold", "we've sold", "we serviced", "we've serviced", "sold us", "traded it in to",
    "when they sold", "we take", "we accept", "we traded", "we've traded", "we had traded" };

const std::array<const char*, 9> firstPersonWords { " i ", " i'", " my ", " mine ", " me ", " we ", " we'", " our ",
    " ours " };

const std::array<const char*, 17> placeholderNames { "customer", "buyer", "client", "husband", "wife", "partner",
    "rep", "salesperson", "manager", "guest", "visitor", "unknown", "n/a", "none", "the man", "the woman",
    "the couple" };

template <size_t N> bool containsAny(const QString& text, const std::array<const char*, N>& words)
{
    return std::any_of(words.begin(), words.end(), [&](const char* word) { return text.contains(QString::fromUtf8(word)); });
}

// Replaces `word` wherever it stands whole: after a blank and not followed by a letter. The line
// is copied once, piece by piece, however often the word stands in it.
QString replacingWholeWord(const QString& line, const QString& word, const QString& replacement)
{
    const QString blankWord = QLatin1Char(' ') + word;
    QString replaced;
    qsizetype copied = 0;
    qsizetype from = 0;
    for (qsizetype at; (at = line.indexOf(blankWord, from)) >= 0;) {
        const qsizetype wordAt = at + 1;
        const qsizetype after = wordAt + word.size();
        from = after;
        if (after < line.size() && line[after].isLetter()) {
            from = wordAt;
            continue;
        }
        replaced += QStringView(line).sliced(copied, wordAt - copied);
        replaced += replacement;
        copied = after;
    }
    if (copied == 0)
        return line;
    replaced += QStringView(line).sliced(copied);
    return replaced;
}

QString sanitisedLine(QString line, bool milesSaid, bool percentSaid)
{
    for (const char* phrase : odometerPhrases) {
        const qsizetype at = line.indexOf(QString::fromUtf8(phrase));
        if (at >= 0)
            line = line.left(at).remove(QLatin1Char('$')) + line.mid(at);
    }
    for (const char* marker : currencyMarkers)
        line.replace(QString::fromUtf8(marker), QStringLiteral("$"));
    line.replace(QStringLiteral("$$"), QStringLiteral("$"));
    if (!milesSaid) {
        for (const char* word : mileWords)
            line = replacingWholeWord(line, QString::fromUtf8(word), QStringLiteral("km"));
    }
    if (!percentSaid) {
        const QStringList pieces = line.split(QLatin1String(". "));
        QStringList kept;
        for (const QString& piece : pieces) {
            if (!piece.toLower().contains(QLatin1String("percent")) && !piece.contains(QLatin1Char('%')))
                kept << piece;
        }
        if (kept.size() != pieces.size())
            line = kept.join(QLatin1String(". "));
    }
    return line;
}

} // namespace

std::optional<QString> WriteUpCleanUp::reconciled(std::optional<QString> outcome,
    const std::optional<QString>& moneyTaken)
{
    if (!moneyTaken)
        return outcome;
    if (outcome) {
        const QString lower = outcome->toLower();
        if (lower.contains(QLatin1String("sold")) || lower.contains(QLatin1String("deposit taken")))
            return outcome;
    }
    SummaryGenerator::diagnose(QStringLiteral("outcome upgraded to Deposit taken — money changed hands"));
    return QStringLiteral("Deposit taken");
}

std::optional<QString> WriteUpCleanUp::grounded(std::optional<QString> outcome, const QString& transcript)
{
    if (!outcome || !outcome->toLower().contains(QLatin1String("paperwork")))
        return outcome;
    if (containsAny(transcript.toLower(), paperworkWords))
        return outcome;
    SummaryGenerator::diagnose(
        QStringLiteral("outcome downgraded from Paperwork started — nothing in the recording says any was"));
    return QStringLiteral("Still deciding");
}

std::optional<QString> WriteUpCleanUp::leading(std::optional<QString> text, const std::optional<QString>& line)
{
    if (!text || !line || line->isEmpty())
        return text;
    QStringList lines = text->split(QLatin1Char('\n'));
    const QString first = TextCharacters::trimmedOf(lines.front(), u" \t");
    if (first.compare(*line, Qt::CaseInsensitive) == 0)
        return text;
    if (lines.front().split(QLatin1Char(' '), Qt::SkipEmptyParts).size() < 5 && !first.isEmpty()) {
        // A short opening line is the model's own outcome line, which may name another outcome.
        lines.front() = *line;
        return lines.join(QLatin1Char('\n'));
    }
    return *line + QStringLiteral("\n\n") + *text;
}

std::optional<QString> WriteUpCleanUp::splicingFacts(std::optional<QString> text, const SessionSummary& record)
{
    if (!text)
        return text;
    QString block;
    const QStringList figures = record.budgetSignals + record.finance;
    if (!figures.isEmpty()) {
        block += QStringLiteral("The car and the numbers\n- ") + figures.join(QStringLiteral("\n- "))
            + QStringLiteral("\n\n");
    }
    const QStringList vas = record.vasLines();
    if (!vas.isEmpty())
        block += QStringLiteral("VAS pitched\n- ") + vas.join(QStringLiteral("\n- ")) + QStringLiteral("\n\n");
    if (block.isEmpty())
        return text;
    const qsizetype at = text->indexOf(QLatin1String("\nObjections"));
    if (at >= 0)
        return text->left(at) + QLatin1Char('\n') + block + text->mid(at + 1);
    return *text + QStringLiteral("\n\n") + TextCharacters::trimmedOf(block, u" \n\r");
}

QString WriteUpCleanUp::sanitisingUnits(const QString& text, const QString& transcript)
{
    const QString said = transcript.toLower();
    const bool percentSaid = said.contains(QLatin1String("percent")) || said.contains(QLatin1Char('%'));
    const bool milesSaid = said.contains(QLatin1String(" mile")) || said.contains(QLatin1String("miles"));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        line = sanitisedLine(line, milesSaid, percentSaid);
    return lines.join(QLatin1Char('\n'));
}

QString WriteUpCleanUp::withoutRepeats(const QString& text)
{
    QSet<QString> seen;
    QStringList kept;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString key = TextCharacters::trimmedOf(line, u" \n\r").toLower();
        if (TextCharacters::count(key) > 40) {
            if (seen.contains(key))
                continue;
            seen.insert(key);
        }
        kept << line;
    }
    return kept.join(QLatin1Char('\n'));
}

QString WriteUpCleanUp::expandingDealerShorthand(const QString& text)
{
    // One or two digits, a point and one digit, standing alone. Not a figure that already carries a
    // "$", nor a rate ("7.5%", "7.5 per cent"), a figure with its own magnitude ("9.5 thousand") or
    // a measure ("2.4 litres", "4.5 years"): none of those is a price.
    static const QRegularExpression shorthand(
        QStringLiteral("(?<!\\$)(?<!\\$\\s)\\b(\\d{1,2})\\.(\\d)\\b(?!\\s*(?:%|(?:per\\s*cent|percent|thousand|grand|"
                       "million|mil|billion|k|m|litres?|liters?|l|kms?|kilomet(?:re|er)s?|miles?|years?|yrs?|"
                       "months?|weeks?|seconds?)\\b))"),
        QRegularExpression::CaseInsensitiveOption);
    constexpr qsizetype width = 60;
    struct Figure {
        qsizetype start;
        qsizetype end;
        QString price; // what the figure is written as; empty while it stays as said
    };
    std::vector<Figure> figures;
    std::vector<QRegularExpressionMatch> matches;
    for (auto it = shorthand.globalMatch(text); it.hasNext();) {
        matches.push_back(it.next());
        figures.push_back({ matches.back().capturedStart(), matches.back().capturedEnd(), {} });
    }
    if (figures.empty())
        return text;

    // Last to first, each figure judged by the words around it with the later figures already
    // written as prices, as if the text were rewritten from its end. Before a figure the text is
    // as it was; after it, only a stretch a little longer than the window is put together.
    const QList<qsizetype> bounds = TextCharacters::boundaries(text);
    const qsizetype last = bounds.size() - 1;
    for (auto i = qsizetype(figures.size()) - 1; i >= 0; --i) {
        Figure& figure = figures[size_t(i)];
        const qsizetype startAt = std::upper_bound(bounds.begin(), bounds.end(), figure.start) - bounds.begin() - 1;
        const qsizetype endAt = std::lower_bound(bounds.begin(), bounds.end(), figure.end) - bounds.begin();
        const qsizetype from = bounds[std::max<qsizetype>(startAt - width, 0)];
        const qsizetype past = bounds[std::min(endAt + width + 1, last)]; // a character beyond the window
        QString stretch = text.sliced(from, figure.end - from);
        qsizetype copied = figure.end;
        for (auto later = size_t(i) + 1; later < figures.size() && figures[later].start < past; ++later) {
            if (figures[later].price.isEmpty())
                continue;
            stretch += QStringView(text).sliced(copied, figures[later].start - copied);
            stretch += figures[later].price;
            copied = figures[later].end;
        }
        stretch += QStringView(text).sliced(copied, std::max(past, copied) - copied);

        const QString nearby = surrounding(stretch, figure.start - from, figure.end - from, width).toLower();
        const QRegularExpressionMatch& match = matches[size_t(i)];
        const int dollars = match.captured(1).toInt();
        if (containsAny(nearby, moneyTalkWords) && dollars > 0 && dollars < 100)
            figure.price = QLatin1Char('$') + QString::number(dollars) + QLatin1Char(',') + match.captured(2)
                + QStringLiteral("00");
    }

    QString expanded;
    qsizetype copied = 0;
    for (const Figure& figure : figures) {
        if (figure.price.isEmpty())
            continue;
        expanded += QStringView(text).sliced(copied, figure.start - copied);
        expanded += figure.price;
        copied = figure.end;
    }
    expanded += QStringView(text).sliced(copied);
    return expanded;
}

QString WriteUpCleanUp::surrounding(const QString& text, qsizetype start, qsizetype end, qsizetype width)
{
    return TextCharacters::around(text, start, end, width);
}

QString WriteUpCleanUp::forMatching(const QString& text)
{
    QString lower = text.toLower();
    lower.remove(QLatin1Char('\'')).remove(QChar(0x2019));
    return TextCharacters::words(lower).join(QLatin1Char(' '));
}

bool WriteUpCleanUp::mentionsOwnTrade(const QString& transcript)
{
    static const QRegularExpression splitter(QStringLiteral("[.?!\\n\\r]"));
    for (const QString& sentence : transcript.toLower().split(splitter, Qt::SkipEmptyParts)) {
        const QString padded = QLatin1Char(' ') + sentence + QLatin1Char(' ');
        if (containsAny(padded, tradeWords) && !containsAny(padded, dealerPhrases)
            && containsAny(padded, firstPersonWords))
            return true;
    }
    return false;
}

QStringList WriteUpCleanUp::realNames(const QStringList& names)
{
    QStringList real;
    for (const QString& name : names) {
        const auto codePoints = name.toUcs4();
        if (codePoints.isEmpty() || !QChar::isUpper(codePoints.front()))
            continue;
        if (!containsAny(name.toLower(), placeholderNames))
            real << name;
    }
    return real;
}

} // namespace kestrove
