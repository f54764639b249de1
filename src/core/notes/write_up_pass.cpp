/*
 * Asks the model for the written record of a visit and lets its prose through only after comparing
 * the numbers in it with those in the transcript. The accounts, the merged facts and the roster
 * become one user text, which goes out with a fixed system text. The answer is read as JSON, or
 * failing that as loose prose, and numbers the transcript doesn't ground lead to a new request
 * that names them. The pass ends with text and its outcome, with salvaged text and no outcome, or
 * with an empty result. Progress and failures are reported through `diagnose`.
 */
#include "notes/summary_generator.h"

#include "notes/grounding_rules.h"
#include "notes/text_characters.h"

#include "support/stored_json.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <utility>

namespace kestrove {

namespace {

// The system text of the write-up question, exactly as the model has been tuned to it.
const QString& writeUpPrompt()
{
    // Built once, on first use. The raw string lets the text hold quotes and line breaks
    // unescaped, and `fromUtf8` is needed for its long dashes. The two keys named in its last
    // lines are the ones `WriteUp::fromJson` and `recoveredProse` look for, so renaming one here
    // means changing it there as well.
    static const QString prompt = QString::fromUtf8(R"prompt(You write the record of a showroom visit that goes on a car dealership's CRM. A sales manager opens it weeks later, having never heard the recording, and needs to understand the whole deal — and if it did not sell, why.

You are given accounts of each part of the conversation, and facts drawn from it. Write the full record.

First decide the outcome, and open the write-up with it on its own line. It is the first thing anyone reading wants and everything else hangs off it.

Choose exactly one:
- "Sold" — the car was bought outright, paid for, or the paperwork completed.
- "Deposit taken" — money was put down to secure the car, including a refundable holding amount. Nobody will say the word "deposit". Look for the action instead: an amount agreed to be paid today, a payment method chosen ("debit or credit?" answered), a surcharge accepted, a card taken out, a transfer arranged, or the rep saying they will put the money through now. Any of those means it happened. This counts as a close even when the customer is still undecided about extras or says they want to think about it — the money is the commitment, not what they say afterwards.
- "Paperwork started" — an application, finance check or online form was begun but nothing was paid.
- "Still deciding" — they are interested, nothing was paid or signed, and a follow-up was agreed.
- "No decision" — they left with nothing agreed.
- "Unclear" — the recording does not show how it ended.

Judge this on what happened across the whole conversation, not on how the recording happens to end. Conversations trail off into small talk; a deposit taken forty minutes in is still a deposit taken.

Then write it under these headings, using only those that have something in them. Use the heading exactly as written here, on its own line, with nothing added — the words after the dash tell you what belongs in that section and must not appear in what you write.

"The visit" — what happened, in order, from them walking in to them leaving.
"The customer" — what they drive, what they need, who else decides, when they need it.
"Objections" — one paragraph per objection: what they pushed back on in their own terms, and what was said in response. Only say an objection was settled if the customer actually accepted the answer, and only say it was left open if it was raised again or never answered. If neither is clear, say nothing about whether it was settled — do not end every paragraph with a verdict. Never merge two objections, and never give two different objections the same answer.
"Where it stands" — the outcome, and what is holding it up.
"What to do next" — what was agreed, and what is still open.

Write it for someone who was not there and never will be. If the rep who took this visit never came back to work, the person picking it up must be able to ring the customer and know everything the rep knew — what was said, what was agreed, what was promised, what was refused, and why. A call centre ringing to follow up must not have to ask the customer anything they have already answered.

So this is a record, not a summary. Completeness beats brevity every time. Do not compress, do not generalise, do not leave a detail out because it seems small — the small detail is what proves to the customer that whoever rings them next was listening. Include anything personal they volunteered.

Aim for about a full page — five hundred to eight hundred words — for a visit of any substance. A long visit with a lot in it may run to twice that. If your draft is much shorter, you have left things out: go back through the accounts and put in the detail you skipped. If it is much longer, you are repeating yourself or padding — neither is acceptable. Every sentence must carry a fact someone picking up this deal would need.

Rules:
- Length follows the conversation. A long visit with a lot in it deserves a long record; a short one does not get padded to look thorough.
- Say something once. If a figure or a fact belongs under two headings, put it under the one where it matters most. "The visit" tells the story of what happened; it does not restate every number, because the sections below do that.
- The prices, the trade figures and the VAS list are added to your write-up separately, exactly as they were recorded. Do not write a section of your own for them and do not restate them. Mention a figure in your prose only where the story needs it, and when you do, keep the label it came with — a trade valuation is not a price and a deposit is not a price.
- Never state a relationship between two figures that the accounts do not state. Do not compute a difference between a price and a valuation.
- If a phrase in the accounts is garbled, leave it out or say it was unclear. Never reproduce it as though it were a fact.
- The cars in this visit are listed for you. Use those descriptions exactly
as they are written there and no others, never mention a car on the excluded
list, and never write a field name or a category where a car should be
named. If no cars are listed, name none.
- Keep the vehicles straight, and name them every time. A visit can involve several cars they are considering, the car they are trading, and a car they are keeping. Never write "the vehicle" or "the car" where it could mean more than one of them. Never attach one car's mileage, price or valuation to another. If it is not clear from the accounts which car a figure belongs to, say so.
- Every figure must be labelled with what it is for. A price is the price of something — a car, a warranty, a tow bar, a service plan, a deposit. Never write a bare amount as "the price" unless the accounts say it is the price of the car itself. A warranty cost, an add-on cost and a deposit are not the car's price.
- If the price of the car was never stated in this conversation, say it was not discussed. Never fill the gap with the nearest figure to hand. A visit can be the second one on the same deal, with the price settled earlier.
- Money taken today to hold a car is a deposit. It is never the price of the car, however it was described at the time, and "the car was $500" is always wrong. Say what the deposit was for.
- A figure attached to a number of years is the cost of a warranty or a service plan, not the cost of the car.
- A time limit on a follow-up is not a deadline for the customer. "A deal owner will call within 24 hours" does not mean they need the car in 24 hours.
- Where the transcript is inconsistent — the same car called a 2021 in one place and a 2022 in another — say that it is unclear rather than picking one.
- Next steps are things about this deal that were actually agreed. Do not turn something the customer mentioned about their life into an action, and do not record social remarks — going for lunch is not a next step.
- Use only the accounts and facts given. Add no figure, model year, name or date that is not in them. If something was garbled, say it was unclear.
- Under "Where it stands", separate what the customer said from what was not addressed. "They said the tow bar cost was too much" is a fact. "The tow bar price was not revisited after they raised it" is a fact. "The rep should have revisited it" is not — do not write that kind of sentence.
- Never characterise the rep as good or bad, strong or weak. Describe what was said and what was not. The manager judges.
- Never write about the recording or the transcript. Nobody reading this
record wants to be told that a transcript cut off, that a word looks like a
typo, or what you think a garbled phrase was meant to be. If something is
unclear, either leave it out or say the detail is unclear — in the words a
person would use about a conversation, not about a file.
- Be careful attributing. If the accounts say something was said but not by whom, write it that way rather than deciding it was the customer or the rep.
- Plain professional English, full sentences, no bullet points inside the sections, no bold, no markdown.

Reply with JSON only: {"outcome": string, "write_up": string}
"outcome" is one of the choices above, on its own, with nothing added.
Use a blank line between paragraphs, and put each heading on its own line.)prompt");
    // The reference stays valid after the return because the string is static.
    return prompt;
}

// One line per fact of the record, in the order the model reads them.
QStringList factLines(const SessionSummary& summary)
{
    QStringList lines;
    // An absent value gives no line at all, while one that is present but empty still gives its
    // bare label.
    auto fact = [&](const QString& label, const std::optional<QString>& value) {
        if (value)
            lines << label + *value;
    };
    // A list gives one labelled line per entry, so needs of "tow bar" and "seven seats" become
    // "Need: tow bar" and "Need: seven seats". An empty list adds nothing.
    auto each = [&](const QString& label, const QStringList& items) {
        for (const QString& item : items)
            lines << label + QStringLiteral(": ") + item;
    };
    fact(QStringLiteral("Looking at: "), summary.vehicleOfInterest);
    fact(QStringLiteral("Trading in: "), summary.partExchange);
    fact(QStringLiteral("Currently drives: "), summary.currentVehicle);
    fact(QStringLiteral("Timing: "), summary.timeline);
    fact(QStringLiteral("Outcome: "), summary.outcome);
    fact(QStringLiteral("MONEY TAKEN: "), summary.moneyTaken);
    each(QStringLiteral("Need"), summary.needs);
    each(QStringLiteral("Objection"), summary.objections);
    each(QStringLiteral("Answered with"), summary.objectionHandling);
    each(QStringLiteral("Money"), summary.budgetSignals);
    each(QStringLiteral("Finance"), summary.finance);
    each(QStringLiteral("Add-on"), summary.addOns);
    const QStringList vas = summary.vasLines();
    // The empty string puts a blank line ahead of the heading, which sets the block apart from the
    // labelled facts. Without products the heading is left out too, so the model isn't told to
    // reproduce an empty list.
    if (!vas.isEmpty())
        lines << QString() << QStringLiteral("VAS pitched — reproduce exactly:") << vas;
    each(QStringLiteral("Also considering"), summary.competitors);
    each(QStringLiteral("Decides"), summary.decisionMakers);
    each(QStringLiteral("Held up by"), summary.heldUpBy);
    each(QStringLiteral("Observed"), summary.repObservations);
    each(QStringLiteral("Raised, not picked up"), summary.missedOpportunities);
    each(QStringLiteral("Agreed next"), summary.nextSteps);
    // Gaps carry no label here; the whole wording of the line comes from `awayFromDesk`.
    for (const Gap& gap : summary.gaps)
        lines << awayFromDesk(gap);
    return lines;
}

// Meant to be appended to the user text, hence the blank line it starts with. For the numbers 2021
// and 500 the list reads "2021, 500". The caller passes at least one number, otherwise the
// sentence would name nothing.
QString retryNote(const QStringList& invented)
{
    return QStringLiteral("\n\nYour previous version contained numbers nobody said in the conversation: ")
        + invented.join(QStringLiteral(", "))
        + QStringLiteral(".\n\nWrite it again without them. Do not guess a model year, a price, a mileage or a date. "
                         "If the facts above do not give you a number, do not use one.");
}

// The prose of a write-up, or nothing when there is none worth reading.
std::optional<QString> prose(const SummaryGenerator::WriteUp& written)
{
    // An answer without the key and an answer with only blanks both come out as nothing, so
    // callers have a single case to test.
    if (!written.writeUp)
        return std::nullopt;
    // Trimming comes before the test for emptiness: `readWriteUp` accepts a write-up of blanks as
    // non-empty, and it is turned down here.
    QString text = written.writeUp->trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// A free coroutine taking everything by value: its frame then owns the texts and the copied
// generator across each wait for the model. With reference parameters, the caller's objects could
// be gone when it resumes.
QCoro::Task<SummaryGenerator::WrittenUp> writeUpWith(SummaryGenerator writer, QStringList accounts,
    SessionSummary summary, QString transcript, QString roster)
{
    // Either accounts or facts are enough to go on. A transcript or roster alone starts no
    // request.
    if (accounts.isEmpty() && summary.isEmpty())
        co_return SummaryGenerator::WrittenUp {};

    // The roster comes first, then the accounts with blank lines between them, then the facts one
    // to a line. This text stays unchanged for the whole pass, so each retry starts from it.
    const QString user = roster + QStringLiteral("\n\nAccounts of the conversation:\n\n")
        + accounts.join(QStringLiteral("\n\n")) + QStringLiteral("\n\nFacts drawn from it:\n\n")
        + factLines(summary).join(QLatin1Char('\n'));
    // Drawn from the transcript alone. A number that appears in the accounts or the facts but
    // isn't grounded by the transcript therefore counts as invented.
    const QSet<QString> grounded = SummaryGenerator::groundedNumbers(transcript);

    // Counts the answers checked for invented numbers, 1 or 2. At most three requests go out: the
    // first, a retry after answer one, and a last retry after answer two, whose answer is handled
    // below without another turn of the loop.
    int attempt = 1;
    QString answer = co_await writer.model->complete(writeUpPrompt(), user, true);
    for (;;) {
        const SummaryGenerator::WriteUp read = SummaryGenerator::readWriteUp(answer);
        const auto text = prose(read);
        // An unreadable answer ends the pass at once; retries are spent only on invented numbers.
        if (!text) {
            SummaryGenerator::diagnose(QStringLiteral("write-up unreadable: ") + TextCharacters::first(answer, 200));
            co_return SummaryGenerator::WrittenUp {};
        }
        QStringList invented;
        for (const QString& number : SummaryGenerator::numbers(*text)) {
            if (!grounded.contains(number))
                invented << number;
        }
        // The outcome is passed on as the model gave it, without comparing it with the choices in
        // the prompt. It is absent when the prose had to be recovered without one.
        if (invented.isEmpty())
            co_return SummaryGenerator::WrittenUp { *text, read.outcome };

        SummaryGenerator::diagnose(
            QStringLiteral("attempt %1: invented %2").arg(QString::number(attempt), invented.join(QStringLiteral(", "))));
        // The note is added to the original user text, not to the previous retry, so the last
        // request names only the numbers found in the second answer.
        answer = co_await writer.model->complete(writeUpPrompt(), user + retryNote(invented), true);
        if (attempt == 1) {
            attempt = 2;
            continue;
        }

        // The second answer invented too: the last one is kept only in salvaged form.
        const auto last = prose(SummaryGenerator::readWriteUp(answer));
        // This is the third answer, which must be readable before anything can be cut from it.
        if (!last) {
            SummaryGenerator::diagnose(QStringLiteral("write-up unreadable after two attempts"));
            co_return SummaryGenerator::WrittenUp {};
        }
        // The last answer goes straight to the cutting, whether or not it still holds invented
        // numbers.
        const QString salvaged = SummaryGenerator::removingUngroundedSentences(*last, grounded);
        // More than half of the characters must survive. Of 1000, 501 are kept as a write-up and
        // 500 are not, since a record with that much missing would mislead by its gaps.
        if (TextCharacters::count(salvaged) > TextCharacters::count(*last) / 2) {
            SummaryGenerator::diagnose(QStringLiteral("salvaged the write-up by cutting ungrounded sentences"));
            // No outcome goes with salvaged text, even if the last answer gave one.
            co_return SummaryGenerator::WrittenUp { salvaged, std::nullopt };
        }
        SummaryGenerator::diagnose(QStringLiteral("too much of the write-up was ungrounded to salvage"));
        co_return SummaryGenerator::WrittenUp {};
    }
}

// Prose recovered from an answer that is not the JSON asked for.
SummaryGenerator::WriteUp recoveredProse(const QString& answer)
{
    // The match runs through the opening quote of the value, so removing it leaves the prose
    // itself in place.
    static const QRegularExpression key(QStringLiteral("\"write_up\"\\s*:\\s*\""));
    // The outcome the prompt asks for ahead of the prose, with its value: left in, a cut-off or
    // broken answer would file `outcome": "Sold",` at the head of the note.
    static const QRegularExpression outcome(
        QStringLiteral("(?:,\\s*)?\"outcome\"\\s*:\\s*(?:\"(?:[^\"\\\\\\n]|\\\\.)*\"|[-\\w.]+)\\s*,?"));
    // Reasoning text goes first, so that it can't be taken for prose or count towards the minimum
    // length.
    QString text = LanguageModel::withoutThinking(answer);
    // The longer mark must go first: removing the bare fence before it would leave the word "json"
    // in the note.
    text.remove(QStringLiteral("```json")).remove(QStringLiteral("```"));
    text.remove(key);
    // Takes a neighbouring comma along, on either side. In `{"outcome": "Sold", "write_up": "They
    // came in`, the key is already gone, this removes the outcome and its comma, and the trimming
    // below takes the brace, leaving `They came in`.
    text.remove(outcome);
    // This text hasn't been through a JSON parser, so its line breaks may still be a backslash and
    // an n. They are turned into real ones before the trimming, which can then remove those at the
    // ends.
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    text = TextCharacters::trimmedOf(text, u" \n\t{}\"");
    // Short remains are more likely a scrap or an excuse than a record: 120 characters are
    // dropped, 121 are kept. The empty result makes `prose` return nothing, which ends the pass.
    if (TextCharacters::count(text) < 121)
        return {};
    return { std::nullopt, text };
}

} // namespace

// A value of the wrong type can raise `StoredJson::FormatError`, which `readWriteUp` catches.
SummaryGenerator::WriteUp SummaryGenerator::WriteUp::fromJson(const QJsonObject& object)
{
    return { StoredJson::optional<QString>(object, "outcome"), StoredJson::optional<QString>(object, "write_up") };
}

// Not a coroutine itself: it copies the generator during the call and hands back the pass's task,
// so `this` isn't used after it returns.
QCoro::Task<SummaryGenerator::WrittenUp> SummaryGenerator::writeUp(QStringList accounts, SessionSummary summary,
    QString transcript, QString roster) const
{
    // The pass works on its own copy, so the note writer may go away while it waits for the model.
    return writeUpWith(*this, std::move(accounts), std::move(summary), std::move(transcript), std::move(roster));
}

// Tries three readings, from strictest to loosest: both keys with their proper types, the prose
// key alone, then the raw text. For `{"outcome": 3, "write_up": "They came in."}` the second
// applies, giving the prose without an outcome.
SummaryGenerator::WriteUp SummaryGenerator::readWriteUp(const QString& answer)
{
    if (const auto json = LanguageModel::firstJSONObject(answer)) {
        const QJsonDocument document = QJsonDocument::fromJson(json->toUtf8());
        // False as well when the text found doesn't parse, since Qt then returns a null document;
        // the raw answer is tried instead.
        if (document.isObject()) {
            const QJsonObject object = document.object();
            try {
                WriteUp read = WriteUp::fromJson(object);
                // A missing or empty write-up isn't returned even if an outcome was read, and the
                // answer falls through to the recovery below.
                if (read.writeUp && !read.writeUp->isEmpty())
                    return read;
            } catch (const StoredJson::FormatError&) {
                // Prose under its own key is still the prose, even when another key has the wrong
                // type; recovering it from the raw answer would file the JSON around it.
                const QJsonValue prose = object.value(QLatin1String("write_up"));
                // The type is checked again because the write-up may itself be the key that
                // failed, for instance as a list of paragraphs.
                if (prose.isString() && !prose.toString().isEmpty())
                    return { std::nullopt, prose.toString() };
            }
        }
    }
    // Gets the whole answer, not the extracted object, so prose that was cut off before its
    // closing brace can still be found. An answer of `{"write_up": ""}` trims down to nothing here
    // and yields an empty result.
    return recoveredProse(answer);
}

} // namespace kestrove
