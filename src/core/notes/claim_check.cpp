/*
 * Checks a written note against its recording by asking the model about one sentence at a time and
 * cutting those it explicitly rejects. The text is walked line by line and sentence by sentence,
 * and the surviving sentences are put back in their places. Along the way it counts questions
 * asked and sentences cut, and from these two numbers the result derives how far the note can be
 * relied on. Questions run one after another, each carrying the full transcript.
 */
#include "notes/summary_generator.h"

#include "notes/text_characters.h"

#include "support/stored_json.h"

#include <exception>
#include <utility>

namespace kestrove {

namespace {

// The system text of the claim-check question.
const QString& claimCheckPrompt()
{
    // The reply keys "supported" and "why" are the ones ClaimVerdict::fromJson() reads, so rename
    // them in both places together.
    static const QString prompt = QString::fromUtf8(R"prompt(You are checking one sentence from a note about a car sale against the recording it was written from. The note was written by another model and may have got things wrong.

Say whether the recording supports the sentence as written. Look especially for:
- a figure attached to the wrong car, or to the wrong purpose — a car's price written as a trade-in valuation, a valuation written as mileage
- a unit nobody said: a percentage, miles, a monthly payment
- a person given a role they were not given
- anything stated as agreed that was only discussed

A sentence is supported when everything in it was actually said. Wording may differ; the facts may not. If you are unsure, it is not supported.

Reply with JSON only: {"supported": true or false, "why": short reason})prompt");
    return prompt;
}

QCoro::Task<SummaryGenerator::Checked> checkingWith(SummaryGenerator writer, QString text, QString transcript)
{
    SummaryGenerator::Checked checked;
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (TextCharacters::trimmedOf(line, u" \t").isEmpty())
            continue; // blank lines between paragraphs stay exactly as they are
        QStringList kept;
        for (const QString& sentence : SummaryGenerator::sentences(line)) {
            // Once the limit is reached, the remaining sentences are kept without being asked
            // about.
            if (checked.asked < writer.maximumChecks && SummaryGenerator::worthChecking(sentence)) {
                // Counted before the question goes out, so one that fails still uses up the limit
                // and still weighs in cutRate().
                ++checked.asked;
                std::optional<SummaryGenerator::ClaimVerdict> verdict;
                try {
                    verdict = co_await writer.model->decodeJSON<SummaryGenerator::ClaimVerdict>(claimCheckPrompt(),
                        QStringLiteral("Sentence:\n") + sentence + QStringLiteral("\n\nThe recording:\n") + transcript);
                } catch (const std::exception&) {
                    // An unanswered question keeps its sentence: only an explicit "no" cuts.
                }
                // Comparing with false matters: a verdict that carries no "supported" value is not
                // equal to false, so its sentence stays, whereas a plain negation would cut it.
                if (verdict && verdict->supported == false) {
                    ++checked.cut;
                    const QString why = verdict->why && !verdict->why->isEmpty() ? *verdict->why
                                                                                 : QStringLiteral("unsupported");
                    SummaryGenerator::diagnose(QStringLiteral("cut — ") + why + QStringLiteral(": ") + sentence);
                    continue;
                }
            }
            kept << sentence;
        }
        // Sentences are rejoined with single spaces. A line that loses all of them becomes empty
        // but stays in the list, so the number of lines does not change.
        line = kept.join(QLatin1Char(' '));
    }
    SummaryGenerator::diagnose(QStringLiteral("checked %1 claims against the recording, cut %2")
                                   .arg(QString::number(checked.asked), QString::number(checked.cut)));
    checked.narrative = lines.join(QLatin1Char('\n'));
    co_return checked;
}

QCoro::Task<QString> verifyingWith(SummaryGenerator writer, QString text, QString transcript)
{
    const SummaryGenerator::Checked checked = co_await writer.checking(std::move(text), std::move(transcript));
    co_return checked.narrative;
}

} // namespace

SummaryGenerator::ClaimVerdict SummaryGenerator::ClaimVerdict::fromJson(const QJsonObject& object)
{
    return { StoredJson::optional<bool>(object, "supported"), StoredJson::optional<QString>(object, "why") };
}

double SummaryGenerator::Checked::cutRate() const
{
    // With nothing asked the rate is 0, which avoids dividing zero by zero.
    return asked == 0 ? 0.0 : static_cast<double>(cut) / static_cast<double>(asked);
}

SessionSummary::Standing SummaryGenerator::Checked::standing() const
{
    // Too few answers to judge by: even 5 cut out of 5 leaves the note sound.
    if (asked < 6)
        return SessionSummary::Standing::sound;
    const double rate = cutRate();
    // The higher bound must be tested first, as such a rate also passes the lower one. Both bounds
    // are inclusive: 6 cut of 10 is unusable, 2 of 8 is trimmed, 1 of 8 is sound.
    if (rate >= 0.6)
        return SessionSummary::Standing::unusable;
    if (rate >= 0.25)
        return SessionSummary::Standing::trimmed;
    return SessionSummary::Standing::sound;
}

QCoro::Task<SummaryGenerator::Checked> SummaryGenerator::checking(QString text, QString transcript) const
{
    // The check works on its own copy, so the note writer may go away while it waits for the model.
    return checkingWith(*this, std::move(text), std::move(transcript));
}

QCoro::Task<QString> SummaryGenerator::verifying(QString text, QString transcript) const
{
    return verifyingWith(*this, std::move(text), std::move(transcript));
}

} // namespace kestrove
