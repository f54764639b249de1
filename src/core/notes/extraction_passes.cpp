/*
 * Holds the question texts for three model passes over a showroom recording, together with the
 * plain steps around them. Long text is cut into sections, the cars already worked out are written
 * up as a brief for the model, and partial summaries are folded into one. Folding relies on the
 * parts standing in the order of the conversation, because some fields take the first value found
 * and others the last. Nothing is kept between calls except the prompt texts, which are built on
 * first use. The prompts and the brief share some wording, so edit them with each other in view.
 */
#include "notes/extraction_passes.h"

#include "notes/vehicle_roster.h"

#include <QSet>

namespace kestrove {
namespace {

// Lists joined in order, dropping blank items and repeats (compared lower-cased and trimmed);
// kept items stay exactly as given.
QStringList combined(const std::vector<const QStringList*>& lists)
{
    QStringList result;
    // Shared by all the lists, so an item repeated in a later list is dropped just like one
    // repeated within its own.
    QSet<QString> seen;
    // Every pointer is dereferenced, so none may be null; an empty list simply adds nothing.
    for (const QStringList* list : lists) {
        for (const QString& item : *list) {
            // The key serves for comparison only. Given "Tow bar" and " " in one list and "tow bar
            // " and "Mats" in the next, the blank has an empty key, the second tow bar finds its
            // key already seen, and the result is "Tow bar", "Mats". The first spelling met is the
            // one that survives, so the order of the lists decides the wording as well as the
            // position.
            const QString key = item.toLower().trimmed();
            if (key.isEmpty() || seen.contains(key))
                continue;
            seen.insert(key);
            result.append(item);
        }
    }
    return result;
}

} // namespace

QStringList ExtractionPasses::sections(const QString& of, qsizetype size)
{
    // Passed straight on, so for the same text and size the pieces are the very ones
    // VehicleRoster::sections() gives, and the two cannot drift apart.
    return VehicleRoster::sections(of, size);
}

// Sorts the roster into cars that belong to the deal and cars that were merely overheard, then
// writes each group as a bulleted list under its own instruction. Within a group the roster's
// order is kept.
QString ExtractionPasses::rosterBrief(const std::vector<Vehicle>& roster)
{
    // Without cars there is no brief at all, so the model is not told to use descriptions that do
    // not exist.
    if (roster.empty())
        return {};
    QStringList ours;
    QStringList others;
    for (const Vehicle& vehicle : roster) {
        // Only the role "other" marks a car as excluded; any other role puts it among the deal's
        // cars. Excluded cars are given by bare description, while the deal's cars use line().
        if (vehicle.role == Vehicle::Role::other)
            others.append(QStringLiteral("- ") + vehicle.description);
        else
            ours.append(QStringLiteral("- ") + vehicle.line());
    }
    // join() puts line breaks between items and none after the last, which is why the second block
    // has to begin with its own two.
    QString text = QStringLiteral("The cars in this visit, already worked out. Use these exact descriptions:\n")
        + ours.join(u'\n');
    // Left out when no car is excluded, so the warning never stands above an empty list.
    if (!others.isEmpty()) {
        text += QStringLiteral("\n\nThese came up but are nothing to do with this deal — a relative's car, another "
                               "customer's, or a conversation at the next desk. Never attach a figure, a mileage or a "
                               "next step to them, and do not mention them:\n")
            + others.join(u'\n');
    }
    return text;
}

// Builds one summary from the summaries of successive parts, using four rules: most lists are
// joined front to back, next steps back to front, some single values keep the earliest one given,
// and others the latest. The parts must therefore arrive in conversation order. With no parts the
// result is a default summary.
SessionSummary ExtractionPasses::merge(const std::vector<SessionSummary>& parts)
{
    SessionSummary merged;
    // Goes through the list fields by pointer to member, so they all share one rule. A field named
    // in none of these loops keeps its default in the result, so a new one has to be added to the
    // loop whose rule suits it.
    for (QStringList SessionSummary::*field : { &SessionSummary::customerNames, &SessionSummary::needs,
             &SessionSummary::objections, &SessionSummary::objectionHandling, &SessionSummary::budgetSignals,
             &SessionSummary::finance, &SessionSummary::addOns, &SessionSummary::competitors,
             &SessionSummary::decisionMakers, &SessionSummary::heldUpBy, &SessionSummary::repObservations,
             &SessionSummary::missedOpportunities }) {
        // Holds pointers into the caller's parts rather than copies. That is sound because parts
        // outlives the call and is not changed here.
        std::vector<const QStringList*> lists;
        for (const SessionSummary& part : parts)
            lists.push_back(&(part.*field));
        merged.*field = combined(lists);
    }
    // What was agreed last leads.
    std::vector<const QStringList*> steps;
    // Only the parts are reversed, not the steps inside each. With parts {a, b} and {c, a} the
    // lists are read as c, a, then a, b; the repeated a is dropped and the result is c, a, b. For
    // a step that occurs twice, the later part's spelling is therefore the one kept.
    for (auto part = parts.rbegin(); part != parts.rend(); ++part)
        steps.push_back(&part->nextSteps);
    merged.nextSteps = combined(steps);

    // For these the first part that has a value wins: nothing, "A", "B" gives "A". The test asks
    // whether a value is present, not whether its text is filled, so an empty text would also win.
    for (std::optional<QString> SessionSummary::*field : { &SessionSummary::vehicleOfInterest,
             &SessionSummary::partExchange, &SessionSummary::currentVehicle, &SessionSummary::moneyTaken }) {
        for (const SessionSummary& part : parts) {
            if (part.*field) {
                merged.*field = part.*field;
                // Stopping here is what makes the earliest value win; without it this loop would
                // behave like the one below.
                break;
            }
        }
    }
    // No break here, so each later value replaces the one before: "Friday", nothing, "next week"
    // gives "next week". A part that says nothing leaves the earlier value standing, so silence at
    // the end does not erase what was settled before.
    for (std::optional<QString> SessionSummary::*field : { &SessionSummary::timeline, &SessionSummary::outcome }) {
        for (const SessionSummary& part : parts) {
            if (part.*field)
                merged.*field = part.*field;
        }
    }
    return merged;
}

// The main question, asking for a full retelling and for the structured fields in one JSON reply.
// The field names occur both in the list of explanations and in the closing JSON shape, so a
// rename has to be made in both. The rule for budget_signals tells the model to name cars exactly
// as a list above names them and speaks of an excluded list; these correspond to the two groups
// rosterBrief() writes, so changes to the brief's wording should be checked against it.
const QString& ExtractionPasses::extractionPrompt()
{
    // Everything between the PROMPT marks is sent as text, line breaks and spacing included, so a
    // remark placed inside would become part of the question. The named delimiter lets the text
    // hold quotes and brackets freely.
    static const QString text = QStringLiteral(R"PROMPT(You are reading part of a recorded conversation between a car dealership sales rep and a customer who has come in. A sales manager will use your work to understand this deal without listening to the recording.

Do three things. The first two are short and must not be skipped.

First, money_taken: did money actually change hands in this part? Nobody will say the word "deposit" — look for the action: an amount agreed to pay today, a payment method chosen ("debit or credit?" answered), a surcharge accepted, a card produced, a transfer arranged, or the rep saying they will put it through now. Money only quoted, discussed or offered does not count. Give the amount and how it was paid, or null.

Second, vas_raised: for each value-added product in the list you are given, say whether it was raised here by anyone, in any words — reps rarely use the formal name. For each one raised, say briefly whether it was taken or declined and the reason if one was given. Do not list products nobody raised.

Third, write an "account": an exhaustive, factual retelling of what happened in this part of the conversation. Not a summary — an account. Everything written later is built from this and nothing else, so anything you leave out is lost for good.

Say what was asked and what was answered, in order. Keep every specific: model names, trim levels, colours, mileages, prices, terms, features, dates, who said what. Keep the things that seem minor — a comment about the school run, a preference for a colour, something they said about their last car. That is what tells a customer the next person who rings them was listening.

Write as much as the conversation contains. Several paragraphs is normal; more is fine. Do not compress.

Second, pull out the structured fields below.

Whose visit this is:
- CUSTOMER_LINE
- The microphone sits on one desk and hears the rest of the floor. Other reps are with other customers, and staff talk to each other across it.
- A passage about somebody who is not in this conversation — "he needs to sign", "his lease agreement", "her trade-in" — is another desk. So is anything about a third party's credit file, address, paperwork or delivery. Leave all of it out. It belongs to somebody else's deal and it is worse than useless here: it becomes a fact on this customer's record.
- When in doubt about who a passage is about, leave it out. A record missing
a detail is a smaller problem than a record carrying another customer's.

Who is speaking:
- ">>" marks a change of speaker. The words after one ">>" are one person talking until the next ">>".
- There is no label saying which is which, so work it out and be careful. The rep is the one who explains the dealership's pricing, quotes figures, offers warranties and add-ons, takes payment, and says what the dealership will do. The customer is the one who asks what things cost, pushes back, talks about the car they own now, and says what they need.
- Other people interrupt: another rep, a manager, a colleague passing the desk. If a turn does not fit either the rep or the customer, treat it as someone else and do not attribute it to either.
- When you cannot tell who said something that matters, say it was said without saying by whom. Never guess. Attributing the customer's words to the rep, or the rep's to the customer, makes the whole record wrong for anyone picking the deal up.

Rules that override everything:
- Use only what is in this transcript. Never add a figure, a model year, a name or a date that is not there, even if it seems obvious. Never borrow wording from these instructions.
- Speech recognition makes mistakes. If something is garbled, say so rather than repairing it into something confident and wrong, and never carry a garbled phrase through as if it meant something.
- Never state a relationship between two figures unless the transcript states it. Do not work out that one price is so much less than another, do not compare a valuation to a price, and do not decide what a number means by where it sits.
- The recording may pick up other people in the showroom. If a voice is clearly not this customer or this rep, leave it out.
- Markers like "[22-minute gap]" are stretches cut from the recording. Ignore them.
- For rep_observations, record only what can be observed: a question asked, an offer made, an objection answered or left alone, a figure given or avoided, the sale asked for or not. Never judge, praise or criticise. A manager will form their own view; your job is to say what happened.
- Leave a list empty rather than padding it.
- **Lines beginning "REP:" were spoken by the salesperson, lines beginning "CUSTOMER:" by the customer.** That marking comes from the microphone — who was sitting where — and not from the words, so it is not yours to second-guess. Never swap them, and never attribute what a CUSTOMER line says to the rep. Where the lines carry no marking you are not told who is who, and must judge it from the sense of the conversation.
- **Telling the two apart.** The transcript never says who is speaking, and the names in it prove nothing — both people say a name in the first twenty seconds of a visit. Go by what each one says instead. It is reliable:

  The REP is the one who speaks for the dealership. They say "we" and mean   the business — "we bought it from the owner", "we've serviced it", "we're   the only dealer who does that". They quote prices and fees, explain   policy and process, offer to write things down, fetch paperwork, scan the   car through the system, ask for a signature, and go to get the car.

  The CUSTOMER is the one asking. They ask what things cost, what is   included, what happens if, whether something will pass. They talk about   their own situation — where they live, what they drive, when they need   it, who they have to check with.

  A whole conversation of this got written backwards once: the customer was   described quoting the price and scanning the car, the rep asking what the   fees would be. Every fact in it was right and every role was wrong, which   made the write-up worthless. Work out which is which before you write a   word, and keep it consistent to the end.
- **Never use anybody's name.** Write "the rep" and "the customer", always. The transcript marks who is speaking with ">>" but never says which of them is which, so every name you attach to a role is a guess. One write-up made the rep a woman called Marla who was actually the customer; the next made the customer a man called Otis who was actually the rep. The CRM already knows who the customer is and does not need telling.
- **A run of numbers read aloud is somebody reading a screen.** "Honda 5000, 12000, 1521, 2639" is service history and odometer figures being checked, not a car and not a price. Never build a vehicle, a trade-in or a figure out of a sequence of bare numbers. A car needs a make and model said as a car; a figure needs somebody saying what it is for.

Fields:
- account: the retelling described above.
- vehicle_of_interest: the car they are here about.
- part_exchange: the car THIS customer is trading in, today. Only when their own car is being valued — they say what they drive and ask what it is worth, or a figure is offered for it. Beware two traps that have both produced a trade-in where there was none: a previous owner having "traded it in" is the history of the car being sold, not this customer's trade; and a run of numbers being read off a screen is not a car. If the customer never mentions a car of their own, this is null. It is null far more often than not.
- current_vehicle: what they drive now and are keeping, if different.
- needs: what they need from a car and why — space, towing, economy, timing.
- objections: what they pushed back on, in their own terms.
- objection_handling: what the rep said in response to each one.
- budget_signals: every figure about money, each written as "amount — what it is for — which car". Name the car the way the list above names it — "white the car exactly as the list above names it. Never write a label, a category or a field name where the car goes, never invent a make or model, and never write a figure belonging to a car on the excluded list. If the transcript does not make clear which car a figure belongs to, write "car unclear".
- finance: deposit, trade allowance, monthly figure, term, rate, cash or finance — same rule, each labelled with what it is for.
- add_ons: extras actually raised in this transcript, whether each was taken, and what was said about it. Do not list a product unless it was discussed here.
- competitors: other cars, brands or dealers they mentioned.
- timeline: when they need it and what is driving that.
- decision_makers: anyone who has to agree who was not in the room.
- money_taken: money that actually changed hands in this part, with the amount and how it was paid. Nobody says the word "deposit" — look for the action: an amount agreed to pay today, a payment method chosen ("debit or credit?" answered), a surcharge accepted, a card produced, a transfer arranged, or the rep saying they will put it through now. Null if no money was taken. Do not record money that was only discussed or quoted.
- outcome: where this part left things.
- held_up_by: what is stopping it, with what was said behind it.
- rep_observations: observable actions by the rep, as described above.
- missed_opportunities: things the customer raised that were not followed up.
- next_steps: what was agreed would happen about this deal, and who is doing it. Not social arrangements — going for lunch is not a next step.
- promises: anything the rep said they or the dealership would do before or     at handover — a full tank, a detail, tint fitted, rego extended, a mat or a     tow bar thrown in, a repair done. Only what the rep committed to, in the     rep's own terms. Not what the customer must do, not what was merely     discussed or quoted, and never a product that was sold rather than given.
- customer_names: leave empty. The CRM already knows who the customer is.
- Ignore anything about the recording itself or the software being used.     Somebody testing a microphone, reading a script aloud, or talking about the     app on screen is not part of the visit. If the transcript is mostly that,     say so plainly rather than inventing a visit around it.

Reply with JSON only, in exactly this shape:
{"account": string, "vehicle_of_interest": string or null, "part_exchange": string or null, "current_vehicle": string or null, "needs": [string], "objections": [string], "objection_handling": [string], "budget_signals": [string], "finance": [string], "add_ons": [string], "competitors": [string], "timeline": string or null, "decision_makers": [string], "outcome": string or null, "held_up_by": [string], "rep_observations": [string], "missed_opportunities": [string], "next_steps": [string], "promises":     [string], "customer_names": []})PROMPT");
    // A reference to a static, valid for the rest of the program, so callers need not copy it. It
    // is initialised once even if several threads make the first call together. The other two
    // prompts work the same way.
    return text;
}

// Asks about payment alone, and more strictly than extractionPrompt(). There, the rep saying they
// will put the money through now is listed as a sign of payment; here nothing the rep says on its
// own counts, and the customer has to commit. The same passage can thus yield an amount from one
// question and null from the other.
const QString& ExtractionPasses::moneyPrompt()
{
    // Doubt is steered towards null, and an amount has to come with the words that show it, so a
    // reader can hold the answer against the transcript. Keep the two keys together: both are null
    // when no money moved.
    static const QString text = QStringLiteral(R"PROMPT(You are reading part of a recorded conversation in a car dealership. Answer one question: did money actually change hands?

A rep asks for a deposit in almost every conversation. Asking is not taking, and most of these conversations end without any money moving. Nothing the rep says on its own is evidence — not explaining how a deposit works, not naming an amount, not offering to put it through, not saying what happens next.

What counts is the customer committing, in their own words. It rarely
sounds like "sold" or "deposit". It sounds like:
- being asked whether they want to go ahead, and saying yes
- choosing how they will pay — "I'll do a bank transfer", "put it on the card"
- a card surcharge being named and not argued with, which only comes up
  once somebody is actually paying by card
- handing over or reading out card details, or tapping a card
- saying they are paying now, or have just paid
- a transfer being made or confirmed while they are sitting there
- a receipt, a reference number or an approval being read back

If the customer is thinking about it, going away to talk to somebody, or has only been told how it works, the answer is null. When it is not obvious, the answer is null.

Reply with JSON only: {"money_taken": string or null, "evidence": string or null}
"money_taken" is the amount and how it was paid, e.g. "$500 by debit card".
"evidence" is the words from the transcript that show it.
Both null if no money changed hands.)PROMPT");
    return text;
}

// Asks only for what the rep undertook to do later. Things done during the visit, the customer's
// own tasks, and products or prices are ruled out by name, since they are easily mistaken for
// promises.
const QString& ExtractionPasses::promisePrompt()
{
    // Each promise is an object with its wording and an exact quote, whereas "promises" in
    // extractionPrompt() is a list of plain strings, so the two replies cannot be read by the same
    // code. The demand for an exact copy matters: a paraphrased quote could not be found by
    // searching the transcript. An empty list is a normal answer, not a failure.
    static const QString text = QStringLiteral(R"PROMPT(You are reading a recorded conversation in a car dealership. Answer one question: what did the rep say they or the dealership would do for this customer before or at handover?

A promise is something the rep committed to that somebody has to do later, after this conversation, usually before or at handover.

It is NOT any of these, however clearly they were said:
- anything the rep does in the room, there and then — opening a page, putting something on the screen, going to get a price, pulling the car round. Done inside the visit is not a promise.
- anything the customer must do.
- a product sold at a price, or a price.

A promise costs the dealership something to keep: fuel, a detail, tint fitted, rego extended, a repair done, a key cut, something thrown in — or the rep's own word that they will do something, like ringing on a named day. A customer remembers being told they would get a call.

For each one, quote the words from the transcript that show it. The quote must be words that actually appear in the transcript, copied exactly. If you cannot quote it, do not report it.

Report nothing at all rather than something plausible. Most visits contain no promises, and an empty list is the right answer far more often than not.

Reply with JSON only:
{"promises": [{"promise": string, "said": string}]}
"promise" is how the rep would say it to a colleague, in a few words.
"said" is the exact words from the transcript.
An empty list if the rep promised nothing.)PROMPT");
    return text;
}

} // namespace kestrove
