#include "notes/grounding_rules.h"

#include "notes/spoken_number.h"
#include "notes/summary_generator.h"
#include "notes/text_characters.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kestrove {

namespace {

using FigureRole = GroundingRules::FigureRole;

const QSet<QString>& numberWords()
{
    static const QSet<QString> words { "zero", "oh", "one", "two", "three", "four", "five", "six", "seven", "eight",
        "nine", "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen",
        "nineteen", "twenty", "thirty", "forty", "fourty", "fifty", "sixty", "seventy", "eighty", "ninety", "hundred",
        "thousand", "double", "triple", "and" };
    return words;
}

struct RoleWords {
    std::vector<const char*> words;
    FigureRole role;
};

// What the words around a figure in the conversation say it is; first hit wins.
const std::array<RoleWords, 4> contextWords { {
    { { "on the clock", "kms", " km", "mileage", "odometer" }, FigureRole::mileage },
    { { "plus on road", "on roads", "drive away", "driveaway", "priced", "list" }, FigureRole::price },
    { { "put", "trade", "allowance", "give you", "valu" }, FigureRole::tradeIn },
    { { "reckons", "worth", "wants" }, FigureRole::customerAsk },
} };

const std::array<const char*, 9> commitmentWords { "lease", "contract", "deposit", "financed", "approved",
    "signed the", "agreed to", "paid", "settlement" };

const std::array<const char*, 16> worthCheckingWords { "percent", "%", "mile", "km", "discount", "decides",
    "decision", "agreed", "signed", "approved", "deposit", "monthly", "per month", "trade-in value", "valuation",
    "worth" };

// Every word of these tables is plain ASCII, so it is compared as it stands.
template <class Words> bool containsAny(const QString& text, const Words& words)
{
    for (const char* word : words) {
        if (text.contains(QLatin1StringView(word)))
            return true;
    }
    return false;
}

bool allSpoken(const QString& text, const QSet<QString>& spoken)
{
    for (const QString& number : GroundingRules::numbers(text)) {
        if (!spoken.contains(number))
            return false;
    }
    return true;
}

// Every line rebuilt from the sentences that keep() accepts, joined by single blanks.
QString rebuiltLines(const QString& text, const std::function<bool(const QString&)>& keep)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        QStringList kept;
        for (const QString& sentence : GroundingRules::sentences(line)) {
            if (keep(sentence))
                kept << sentence;
        }
        lines << kept.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString figureRoleText(FigureRole role)
{
    switch (role) {
    case FigureRole::price:
        return QStringLiteral("price");
    case FigureRole::mileage:
        return QStringLiteral("mileage");
    case FigureRole::tradeIn:
        return QStringLiteral("tradeIn");
    case FigureRole::customerAsk:
        return QStringLiteral("customerAsk");
    case FigureRole::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

QStringList GroundingRules::sentences(const QString& text)
{
    QStringList found;
    for (const QString& piece : TextCharacters::splitAtStops(text, u".!?")) {
        const QString sentence = TextCharacters::trimmedOf(piece, u" \t");
        if (!sentence.isEmpty())
            found << sentence + QLatin1Char('.');
    }
    return found;
}

QStringList GroundingRules::numbers(const QString& text)
{
    QStringList found;
    QList<char32_t> run;
    auto close = [&] {
        if (run.size() >= 2)
            found << QString::fromUcs4(run.constData(), run.size());
        run.clear();
    };
    for (const char32_t c : QString(text).remove(QLatin1Char(',')).toUcs4()) {
        if (QChar::isNumber(c))
            run << c;
        else
            close();
    }
    close();
    return found;
}

QStringList GroundingRules::numberWordRuns(const QString& text)
{
    QStringList runs;
    QStringList run;
    auto close = [&] {
        if (run.size() >= 2)
            runs << run.join(QLatin1Char(' '));
        run.clear();
    };
    for (const QString& word : TextCharacters::words(text.toLower())) {
        const auto codePoints = word.toUcs4();
        const bool allNumeric
            = std::all_of(codePoints.begin(), codePoints.end(), [](char32_t c) { return QChar::isNumber(c); });
        if (numberWords().contains(word) || allNumeric)
            run << word;
        else
            close();
    }
    close();
    return runs;
}

QSet<QString> GroundingRules::groundedNumbers(const QString& transcript)
{
    const QStringList written = numbers(transcript);
    QSet<QString> grounded(written.begin(), written.end());

    static const QRegularExpression thousands(QStringLiteral("([0-9]+)\\s*[kK]\\b"));
    const QString withoutCommas = QString(transcript).remove(QLatin1Char(','));
    for (auto it = thousands.globalMatch(withoutCommas); it.hasNext();)
        grounded.insert(it.next().captured(1) + QStringLiteral("000"));

    for (const QString& run : numberWordRuns(transcript)) {
        const QString digits = SpokenNumber::digits(run);
        if (digits.size() >= 2 && digits.size() <= 5)
            grounded.insert(digits);
    }
    return grounded;
}

SessionSummary GroundingRules::discardingUngrounded(SessionSummary summary, const QString& transcript)
{
    const QSet<QString> grounded = groundedNumbers(transcript);
    auto isGrounded = [&](const QString& item) {
        QStringList unsaid;
        for (const QString& number : numbers(item)) {
            if (!grounded.contains(number))
                unsaid << number;
        }
        if (unsaid.isEmpty())
            return true;
        SummaryGenerator::diagnose(
            QStringLiteral("dropped \"%1\" — %2 not said").arg(item, unsaid.join(QStringLiteral(", "))));
        return false;
    };

    for (QStringList SessionSummary::*field :
        { &SessionSummary::needs, &SessionSummary::objections, &SessionSummary::objectionHandling,
            &SessionSummary::budgetSignals, &SessionSummary::finance, &SessionSummary::addOns,
            &SessionSummary::competitors, &SessionSummary::decisionMakers, &SessionSummary::heldUpBy,
            &SessionSummary::repObservations, &SessionSummary::missedOpportunities, &SessionSummary::nextSteps }) {
        QStringList kept;
        for (const QString& item : summary.*field) {
            if (isGrounded(item))
                kept << item;
        }
        summary.*field = kept;
    }
    for (std::optional<QString> SessionSummary::*field : { &SessionSummary::vehicleOfInterest,
             &SessionSummary::partExchange, &SessionSummary::currentVehicle, &SessionSummary::timeline,
             &SessionSummary::outcome }) {
        if (summary.*field && !isGrounded(*(summary.*field)))
            summary.*field = std::nullopt;
    }
    return summary;
}

QString GroundingRules::removingUngroundedSentences(const QString& text, const QSet<QString>& spoken)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!line.contains(QLatin1String(". ")) && !line.endsWith(QLatin1Char('.'))) {
            lines << (allSpoken(line, spoken) ? line : QString());
            continue;
        }
        QStringList kept;
        for (const QString& piece : line.split(QLatin1String(". "))) {
            if (allSpoken(piece, spoken))
                kept << piece;
        }
        lines << kept.join(QLatin1String(". "));
    }
    return lines.join(QLatin1Char('\n'));
}

QHash<QString, FigureRole> GroundingRules::figureRoles(const QString& transcript)
{
    QHash<QString, FigureRole> roles;
    static const QRegularExpression splitter(QStringLiteral("[.\\n!?]"));
    static const QRegularExpression figure(QStringLiteral("\\b\\d{3,7}\\b"));
    const QString text = QString(transcript).remove(QLatin1Char(','));
    for (const QString& sentence : text.split(splitter, Qt::SkipEmptyParts)) {
        for (auto it = figure.globalMatch(sentence); it.hasNext();) {
            const auto match = it.next();
            const qsizetype from = std::max<qsizetype>(match.capturedStart() - 45, 0);
            const qsizetype to = std::min<qsizetype>(match.capturedEnd() + 45, sentence.size());
            const QString context = sentence.mid(from, to - from).toLower();
            FigureRole role = FigureRole::unknown;
            for (const RoleWords& row : contextWords) {
                if (containsAny(context, row.words)) {
                    role = row.role;
                    break;
                }
            }
            // The first role heard sticks; a figure heard without one waits for a later mention.
            const auto known = roles.constFind(match.captured());
            if (known == roles.constEnd() || *known == FigureRole::unknown)
                roles.insert(match.captured(), role);
        }
    }
    return roles;
}

namespace {

// The figures of one written sentence and the words just around where each is first written:
// the sentence is read once, however many figures it holds.
class WrittenFigures {
public:
    WrittenFigures(const QString& sentence, const QStringList& figures)
        : text_(QString(sentence).remove(QLatin1Char(','))), bounds_(TextCharacters::boundaries(text_))
    {
        // Each figure's first place: a figure is made of number characters only, so wherever it is
        // written it lies within a run of them, alone or inside a longer number.
        QSet<QStringView> wanted;
        QSet<qsizetype> lengths;
        for (const QString& figure : figures) {
            wanted.insert(figure);
            lengths.insert(figure.size());
        }
        const auto runEnd = [this](qsizetype at) {
            while (at < text_.size()) {
                const char32_t c = QChar::isHighSurrogate(text_[at].unicode()) && at + 1 < text_.size()
                        && text_[at + 1].isLowSurrogate()
                    ? QChar::surrogateToUcs4(text_[at], text_[at + 1])
                    : text_[at].unicode();
                if (!QChar::isNumber(c))
                    break;
                at += QChar::requiresSurrogates(c) ? 2 : 1;
            }
            return at;
        };
        for (qsizetype at = 0; at < text_.size();) {
            const qsizetype end = runEnd(at);
            if (end == at) {
                ++at;
                continue;
            }
            for (qsizetype start = at; start < end; ++start) {
                for (const qsizetype length : lengths) {
                    if (start + length > end)
                        continue;
                    const QStringView piece = QStringView(text_).sliced(start, length);
                    if (wanted.contains(piece) && !firstAt_.contains(piece))
                        firstAt_.insert(piece, start);
                }
            }
            at = end;
        }
    }

    FigureRole role(const QString& figure) const
    {
        // A text that is no figure of the sentence (only a caller of claimedRole asks for one) is
        // searched for plainly.
        const auto found = firstAt_.constFind(QStringView(figure));
        const qsizetype at = found != firstAt_.constEnd() ? *found : text_.indexOf(figure);
        if (figure.isEmpty() || at < 0)
            return FigureRole::unknown;
        const QString before = TextCharacters::last(lowerSlice(reachBack(at, 28), at), 28);
        const qsizetype after = at + figure.size();
        const QString following = TextCharacters::first(lowerSlice(after, reachOn(after, 12)), 12);
        using Words = std::initializer_list<const char*>;
        if (containsAny(following, Words { "km", "mile", "k on" }))
            return FigureRole::mileage;
        if (containsAny(before, Words { "priced", "price", "costs", "asking" }))
            return FigureRole::price;
        if (containsAny(before, Words { "trade", "valuation", "allowance", "put" }))
            return FigureRole::tradeIn;
        if (containsAny(before, Words { "mileage", "odometer" }))
            return FigureRole::mileage;
        return FigureRole::unknown;
    }

private:
    // Characters beyond the ones counted, so that a cut never changes how the counted ones read.
    static constexpr qsizetype margin = 8;

    QString lowerSlice(qsizetype from, qsizetype to) const { return text_.sliced(from, to - from).toLower(); }
    // A character boundary `count` characters (and the margin) before `at`, or the start.
    qsizetype reachBack(qsizetype at, qsizetype count) const
    {
        const qsizetype index = std::upper_bound(bounds_.begin(), bounds_.end(), at) - bounds_.begin() - 1;
        return std::min(at, bounds_[std::max<qsizetype>(index - count - margin, 0)]);
    }
    // A character boundary `count` characters (and the margin) after `at`, or the end.
    qsizetype reachOn(qsizetype at, qsizetype count) const
    {
        const qsizetype index = std::lower_bound(bounds_.begin(), bounds_.end(), at) - bounds_.begin();
        return std::max(at, bounds_[std::min(index + count + margin, bounds_.size() - 1)]);
    }

    QString text_; // the sentence without commas
    QList<qsizetype> bounds_;
    QHash<QStringView, qsizetype> firstAt_;
};

} // namespace

FigureRole GroundingRules::claimedRole(const QString& figure, const QString& sentence)
{
    return WrittenFigures(sentence, { figure }).role(figure);
}

QString GroundingRules::checkingFigureRoles(const QString& text, const QString& transcript)
{
    const auto roles = figureRoles(transcript);
    if (roles.isEmpty())
        return text;
    return rebuiltLines(text, [&](const QString& sentence) {
        const QStringList written = numbers(sentence);
        std::optional<WrittenFigures> figures; // read only once a figure's role was heard
        QHash<QString, FigureRole> claimedRoles; // a figure written twice is read once
        for (const QString& number : written) {
            const FigureRole heard = roles.value(number, FigureRole::unknown);
            if (heard == FigureRole::unknown)
                continue;
            if (!figures)
                figures.emplace(sentence, written);
            auto claimed = claimedRoles.constFind(number);
            if (claimed == claimedRoles.constEnd())
                claimed = claimedRoles.insert(number, figures->role(number));
            if (*claimed != FigureRole::unknown && heard != *claimed) {
                SummaryGenerator::diagnose(QStringLiteral("cut — %1 was %2, written as %3")
                                               .arg(number, figureRoleText(heard), figureRoleText(*claimed)));
                return false;
            }
        }
        return true;
    });
}

QString GroundingRules::cuttingUnsaidCommitments(const QString& text, const QString& transcript)
{
    const QString said = transcript.toLower();
    return rebuiltLines(text, [&](const QString& sentence) {
        const QString lower = sentence.toLower();
        for (const char* word : commitmentWords) {
            const QString commitment = QString::fromUtf8(word);
            if (lower.contains(commitment) && !said.contains(commitment)) {
                SummaryGenerator::diagnose(
                    QStringLiteral("cut — \"%1\" was never said: %2").arg(commitment, sentence));
                return false;
            }
        }
        return true;
    });
}

bool GroundingRules::worthChecking(const QString& sentence)
{
    const auto codePoints = sentence.toUcs4();
    if (std::any_of(codePoints.begin(), codePoints.end(), [](char32_t c) { return QChar::isNumber(c); }))
        return true;
    const QString lower = sentence.toLower();
    for (const char* word : worthCheckingWords) {
        if (lower.contains(QString::fromUtf8(word)))
            return true;
    }
    return false;
}

} // namespace kestrove
