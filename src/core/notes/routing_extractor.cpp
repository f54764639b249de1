/*
 * Looks for a routing number at the start of a transcript in two stages. The text stage tries
 * spotted() and then bareReference(), and a find that SpokenReference accepts is returned without
 * a model call. Otherwise the model copies out the spoken phrases, grounded() drops those that the
 * opening does not contain, and resolve() turns the rest into values. Grounding has to come before
 * resolving, because resolve() trusts the phrases it is given and keeps only their converted form
 * and one heard phrase.
 */
#include "notes/routing_extractor.h"

#include "deal/deal_extras.h"
#include "notes/spoken_number.h"
#include "notes/spoken_reference.h"
#include "notes/text_characters.h"

#include <QJsonValue>
#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace kestrove {
namespace {

// What the model answers; any JSON object reads as one.
struct RoutingReply {
    std::optional<QString> referencePhrase;
    std::optional<QString> dealPhrase;
    std::optional<QString> phonePhrase;
    double confidence = 0;

    // Non-strings, blank text and the word "null" in any case all become an absent value, so later
    // code only has to test for presence.
    static std::optional<QString> phrase(const QJsonValue& value)
    {
        if (!value.isString())
            return std::nullopt;
        const QString text = value.toString().trimmed();
        if (text.isEmpty() || text.toLower() == u"null")
            return std::nullopt;
        return text;
    }

    static RoutingReply fromJson(const QJsonObject& object)
    {
        // A confidence that is missing or not a number reads as 0 and does not fail the reply.
        const QJsonValue confidence = object.value(QStringLiteral("confidence"));
        return { phrase(object.value(QStringLiteral("reference_phrase"))),
            phrase(object.value(QStringLiteral("deal_phrase"))), phrase(object.value(QStringLiteral("phone_phrase"))),
            confidence.isDouble() ? confidence.toDouble() : 0.0 };
    }
};

constexpr int candidateLimit = 40;
constexpr qsizetype labelWindow = 40;
constexpr qsizetype bareSearchCharacters = 320;

// The order is a priority. spotted() searches the whole opening for one label before it tries the
// next, so an acceptable phrase after "deal" beats one after "reference", even where "reference"
// comes earlier in the text.
const std::array labels { u"deal reference", u"deal number", u"deal id", u"deal", u"order id", u"order number",
    u"reference", u"record", u"check in for", u"checking in" };

// phraseAfter() strips these words only from the front of a phrase, so "is B8FNSA" becomes
// "B8FNSA". A filler further in stays and counts towards the key.
bool isFiller(const QString& word)
{
    static const QStringList fillers { QStringLiteral("is"), QStringLiteral("was"), QStringLiteral("the"),
        QStringLiteral("a"), QStringLiteral("for"), QStringLiteral("this"), QStringLiteral("it"), QStringLiteral("on"),
        QStringLiteral("number"), QStringLiteral("id"), QStringLiteral("reference"), QStringLiteral("here"),
        QStringLiteral("okay"), QStringLiteral("so") };
    return fillers.contains(word.toLower());
}

bool isAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// QChar::isDigit would also accept the digits of other scripts, which this range leaves out.
bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isLatinLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool hasDigit(const QString& token)
{
    return std::any_of(token.begin(), token.end(), isAsciiDigit);
}

bool hasLetter(const QString& token)
{
    return std::any_of(token.begin(), token.end(), isLatinLetter);
}

// This is also true for a token without letters, such as "2023". A caller that needs a letter has
// to test hasLetter() as well.
bool lettersAllUpper(const QString& token)
{
    return std::none_of(token.begin(), token.end(), [](QChar c) { return c >= u'a' && c <= u'z'; });
}

QString lettersAndNumbers(const QString& text)
{
    return TextCharacters::words(text).join(QString());
}

// The phrase written after one label occurrence, or none when it cannot be a reference.
std::optional<QString> phraseAfter(const QString& window)
{
    QString collected;
    const QList<qsizetype> bounds = TextCharacters::boundaries(window);
    // Each pair of neighbouring boundaries encloses one character, so fewer than two boundaries
    // give an empty phrase.
    for (qsizetype i = 0; i + 1 < bounds.size(); ++i) {
        const QStringView character = QStringView(window).sliced(bounds[i], bounds[i + 1] - bounds[i]);
        // A character as a reader sees it is a letter or number by its first code point.
        if (QChar::isLetterOrNumber(character.toUcs4().first())) {
            collected += character;
        } else if (character == u" " || character == u"-") {
            // Hyphens count as spaces, and separators before the first letter or number are
            // skipped.
            if (!collected.isEmpty())
                collected += u' ';
        } else if (!collected.isEmpty()) {
            // Other punctuation is skipped in front of the phrase but ends it once something has
            // been collected. For the window ": B8FNSA. Right" the colon and space are passed over
            // and the full stop ends the phrase at "B8FNSA".
            break;
        }
    }
    QStringList words = collected.split(u' ', Qt::SkipEmptyParts);
    while (!words.isEmpty() && isFiller(words.first()))
        words.removeFirst();
    const QString phrase = words.join(u' ');
    // The whole run up to the punctuation is judged as one key. It is not shortened word by word
    // until something fits.
    const QString key = lettersAndNumbers(phrase);
    if (SpokenReference::isPlausible(key) || SpokenReference::searchable(key))
        return phrase;
    return std::nullopt;
}

// A reference written after a label such as "deal".
std::optional<QString> spotted(const QString& opening)
{
    for (const char16_t* label : labels) {
        const QString needle = QString::fromUtf16(label);
        // Case-blind search on the text as written keeps offsets valid for the window.
        for (qsizetype at = opening.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
             at = opening.indexOf(needle, at + needle.size(), Qt::CaseInsensitive)) {
            const QString window = TextCharacters::first(opening.sliced(at + needle.size()), labelWindow);
            // A refused phrase does not end the search. The next occurrence of the same label is
            // tried, and after that the next label.
            if (auto phrase = phraseAfter(window))
                return phrase;
        }
    }
    return std::nullopt;
}

// A reference written on its own near the start ("b8fnsa", "AB 12 CD").
std::optional<QString> bareReference(const QString& opening)
{
    const QRegularExpression timeMark(QStringLiteral(R"(\[[0-9]{2}:[0-9]{2}:[0-9]{2}\])"));
    QString text = opening;
    // Time marks go before the text is cut and split, as their numbers would otherwise use up the
    // character allowance and the early word positions. A space takes their place so that the
    // words on either side do not run together.
    text.replace(timeMark, QStringLiteral(" "));
    const QStringList words = TextCharacters::words(TextCharacters::first(text, bareSearchCharacters));
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& token = words[i];
        if (!isAscii(token))
            continue;
        // A single word needs a letter and either a digit or no lower-case letters. "b8fnsa"
        // passes by its digit and "LFCYDJ" by its capitals, while an ordinary word such as
        // "please" has neither.
        if (token.size() == SpokenReference::length && hasLetter(token) && (hasDigit(token) || lettersAllUpper(token)))
            return token;
        // A reference spread over several words has to begin within the first eight words, at a
        // token with a digit or without lower-case letters. This keeps ordinary speech from being
        // joined into a code.
        if (i > 7 || !(hasDigit(token) || lettersAllUpper(token)))
            continue;
        QString joined = token;
        // Up to two further words are added, so "AB 12 CD" grows from "AB" to "AB12" to "AB12CD".
        for (qsizetype next = i + 1; next < words.size() && next <= i + 2; ++next) {
            if (!isAscii(words[next]))
                break;
            joined += words[next];
            if (joined.size() >= 7)
                break;
            // Unlike the single word above, a joined one must contain a digit. "LFC YDJ" is
            // therefore not accepted here and has to be found by its label or by the model.
            if (joined.size() == SpokenReference::length && hasLetter(joined) && hasDigit(joined))
                return joined;
        }
    }
    return std::nullopt;
}

// Drops every phrase whose words are not in the opening.
RoutingReply grounded(RoutingReply reply, const QString& opening)
{
    // Both sides are flattened in the same way before they are compared, so the test is on the
    // flattened wording and not on the exact characters.
    const QString flat = DealExtras::flattened(opening);
    for (std::optional<QString>* field : { &reply.referencePhrase, &reply.dealPhrase, &reply.phonePhrase }) {
        if (*field && !flat.contains(DealExtras::flattened(**field)))
            field->reset();
    }
    if (!reply.referencePhrase && !reply.dealPhrase && !reply.phonePhrase)
        reply.confidence = 0;
    return reply;
}

// Grounded phrases into values.
RoutingExtraction resolve(const RoutingReply& reply)
{
    RoutingExtraction extraction;
    extraction.confidence = reply.confidence;
    bool anyUnused = false;
    if (const auto& phrase = reply.referencePhrase) {
        const QStringList candidates = SpokenReference::candidates(*phrase, candidateLimit);
        // value(0) gives an empty string when there are no candidates, where at(0) would assert.
        const QString first = candidates.value(0);
        if (SpokenReference::isPlausible(first)) {
            extraction.dealReference = first;
            extraction.referenceCandidates = candidates;
            extraction.heard = *phrase;
        } else if (SpokenReference::searchable(first)) {
            extraction.dealReference = first;
            // A code that is only searchable gets no list of alternatives, just itself, and its
            // confidence is capped at 0.5.
            extraction.referenceCandidates = { first };
            extraction.heard = *phrase;
            extraction.confidence = std::min(extraction.confidence, 0.5);
        } else {
            anyUnused = true;
        }
    }
    if (const auto& phrase = reply.dealPhrase) {
        const QString digits = SpokenNumber::digits(*phrase);
        if (digits.size() >= 4 && digits.size() <= 15) {
            extraction.dealID = digits;
            // A usable deal number replaces the reference's words in heard, though both values are
            // kept.
            extraction.heard = *phrase;
        } else {
            anyUnused = true;
        }
    }
    if (const auto& phrase = reply.phonePhrase) {
        const QString digits = SpokenNumber::digits(*phrase);
        if (digits.size() >= 7 && digits.size() <= 15) {
            // The length limits apply to the result of SpokenNumber::digits. The plus is decided
            // separately, from the first non-blank character of the phrase.
            extraction.phone = phrase->trimmed().startsWith(u'+') ? QStringLiteral("+") + digits : digits;
            // The phone's words are recorded only when nothing stronger was found, so heard stays
            // with the reference or deal number.
            if (!extraction.dealReference && !extraction.dealID)
                extraction.heard = *phrase;
        } else {
            anyUnused = true;
        }
    }
    // Without a value the confidence is 0 whatever the model claimed. If one phrase gave a value
    // and another could not be used, it is capped: a good reference at 0.95 beside a phone phrase
    // of five digits ends at 0.4.
    if (extraction.isEmpty())
        extraction.confidence = 0;
    else if (anyUnused)
        extraction.confidence = std::min(extraction.confidence, 0.4);
    return extraction;
}

} // namespace

const QString& RoutingExtractor::prompt()
{
    // The keys named in this text are the ones RoutingReply::fromJson reads, so they must change
    // together. The demand to copy word for word matters to the code as well, since grounded()
    // discards a phrase that was reworded or converted and no longer matches the opening.
    static const QString text = QStringLiteral(R"PROMPT(You read the opening of a transcript recorded in a car dealership showroom. Before the conversation gets going, the sales rep speaks the deal reference for this customer — or failing that a phone number — so the recording can be filed correctly.

Your job is to find the words that number was spoken in and copy them out exactly as they appear. Copy, do not convert. Do not turn words into digits, do not tidy them up, do not write the number out yourself. Copying is the whole job.

Rules:
- The routing number is the first thing said after recording starts, before     any real conversation. A number that only turns up later in the transcript is     not a routing number.
- A deal number is the one introduced as a deal, deal number, deal ID, or record.
- A phone number is the one introduced as a phone, mobile, cell, or contact number.
- Copy only the words of the number itself. Leave out the label in front of it and everything after the number ends.
- Ignore every other number: prices, budgets, monthly payments, years, model names, mileage, registration plates, dates, times, finance terms. Those are never routing numbers.
- If the rep speaks no routing number at all, return nulls with confidence 0. Never invent one.

Reply with JSON only, in exactly this shape:
{"reference_phrase": string or null, "deal_phrase": string or null, "phone_phrase": string or null, "confidence": number between 0 and 1}

Examples:
Transcript: "Okay, recording. Deal B8FNSA. Right, take a seat."
Reply: {"reference_phrase": "B8FNSA", "deal_phrase": null, "phone_phrase": null, "confidence": 0.95}

Transcript: "Order ID LFC YDJ. I've got the white one here."
Reply: {"reference_phrase": "LFC YDJ", "deal_phrase": null, "phone_phrase": null, "confidence": 0.95}

Transcript: "We're on. Deal number bee eight eff en ess ay. So what brings you in?"
Reply: {"reference_phrase": "bee eight eff en ess ay", "deal_phrase": null, "phone_phrase": null, "confidence": 0.95}

Transcript: "Recording now. His number's triple eight, two two two, one one one one."
Reply: {"reference_phrase": null, "deal_phrase": null, "phone_phrase": "triple eight, two two two, one one one one", "confidence": 0.95}

Transcript: "So you're looking at the 2023 Golf, about eighteen thousand with the trade-in."
Reply: {"reference_phrase": null, "deal_phrase": null, "phone_phrase": null, "confidence": 0.0})PROMPT");
    return text;
}

QCoro::Task<RoutingExtraction> RoutingExtractor::extract(QString fromOpening) const
{
    const std::shared_ptr<const LanguageModel> asked = model;
    const QString opening = TextCharacters::first(fromOpening, openingCharacters);
    // A blank opening is answered with an empty result, without a question to the model.
    if (opening.trimmed().isEmpty())
        co_return RoutingExtraction {};

    const std::optional<QString> heard = [&] {
        auto found = spotted(opening);
        return found ? found : bareReference(opening);
    }();
    // If the find passes neither test, control falls through to the model. The confidences here
    // are fixed: 0.95 for a plausible code and 0.5 for a searchable one.
    if (heard) {
        const QStringList candidates = SpokenReference::candidates(*heard, candidateLimit);
        const QString first = candidates.value(0);
        if (SpokenReference::isPlausible(first))
            co_return RoutingExtraction { first, candidates, std::nullopt, std::nullopt, 0.95, heard };
        if (SpokenReference::searchable(first))
            co_return RoutingExtraction { first, { first }, std::nullopt, std::nullopt, 0.5, heard };
    }

    const RoutingReply reply
        = co_await asked->decodeJSON<RoutingReply>(prompt(), QStringLiteral("Transcript opening:\n\n") + opening);
    co_return resolve(grounded(reply, opening));
}

} // namespace kestrove
