/*
 * Reads a visit record from JSON, writes it back and renders it as an HTML note. Two tables pair
 * each JSON key with a member, and fromJson() and toJson() both walk them, so a row added there is
 * read and written without further code. Gaps are handled beside the tables, and the standing is
 * not part of this JSON at all. Reading is lenient: a field of the wrong type becomes absent or
 * empty and the rest of the record survives. The standing functions supply the text that
 * noteHTML() puts above a record that is not sound.
 */
#include "notes/session_summary.h"

#include "support/stored_json.h"

#include <QJsonArray>

#include <array>
#include <utility>

namespace kestrove {

namespace {

using Text = std::optional<QString> SessionSummary::*;
using List = QStringList SessionSummary::*;

// The array size is part of the type, so it has to grow with the rows. With too small a count the
// code does not compile, and with too large a one the spare entries hold a null key.
const std::array<std::pair<const char*, Text>, 7> textFields { {
    { "narrative", &SessionSummary::narrative },
    { "vehicle_of_interest", &SessionSummary::vehicleOfInterest },
    { "part_exchange", &SessionSummary::partExchange },
    { "current_vehicle", &SessionSummary::currentVehicle },
    { "timeline", &SessionSummary::timeline },
    { "money_taken", &SessionSummary::moneyTaken },
    { "outcome", &SessionSummary::outcome },
} };

// Each key appears once and leads to its own member. A new list needs a row here to be stored, and
// a section in noteHTML() to be shown.
const std::array<std::pair<const char*, List>, 15> listFields { {
    { "customer_names", &SessionSummary::customerNames },
    { "needs", &SessionSummary::needs },
    { "objections", &SessionSummary::objections },
    { "objection_handling", &SessionSummary::objectionHandling },
    { "budget_signals", &SessionSummary::budgetSignals },
    { "finance", &SessionSummary::finance },
    { "add_ons", &SessionSummary::addOns },
    { "vas_not_pitched", &SessionSummary::vasNotPitched },
    { "competitors", &SessionSummary::competitors },
    { "decision_makers", &SessionSummary::decisionMakers },
    { "held_up_by", &SessionSummary::heldUpBy },
    { "rep_observations", &SessionSummary::repObservations },
    { "missed_opportunities", &SessionSummary::missedOpportunities },
    { "next_steps", &SessionSummary::nextSteps },
    { "promises", &SessionSummary::promises },
} };

// A model writes "null" as text as often as it leaves a value out.
std::optional<QString> meaningful(const QString& text)
{
    // The text is trimmed before the comparison, so " NULL " counts as absent too.
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return trimmed;
}

std::optional<QString> lenientText(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    return meaningful(value.toString());
}

// One item that is not a string discards the whole list, while blank and "null" items are merely
// skipped. ["a", "null", "b"] gives a and b, but ["a", 3] gives an empty list.
QStringList lenientList(const QJsonValue& value)
{
    if (!value.isArray())
        return {};
    QStringList items;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString())
            return {};
        if (auto text = meaningful(item.toString()))
            items << *text;
    }
    return items;
}

// The gaps go through the strict StoredJson decoder. Its FormatError is caught here, so badly
// formed gaps cost only the gaps and not the whole record.
std::vector<Gap> lenientGaps(const QJsonValue& value)
{
    try {
        return StoredJson::Codec<std::vector<Gap>>::decode(value, QStringLiteral("gaps"));
    } catch (const StoredJson::FormatError&) {
        return {};
    }
}

QString escaped(QString text)
{
    // The ampersand has to be replaced first. Done last, it would turn the "&lt;" made from "<"
    // into "&amp;lt;". Quotes are left alone, so the result suits text between tags and not
    // attribute values.
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

// Only blanks and tabs are removed, where QString::trimmed would take all white space. For a line
// of nothing else, first reaches last and the result is empty.
QString trimmedOfBlanksAndTabs(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

// A titled list: nothing when there are no items.
QString section(const QString& title, const QStringList& items)
{
    if (items.isEmpty())
        return {};
    // The title goes in as it stands, so callers pass fixed text. Items are escaped here and must
    // arrive unescaped, or their entities would be escaped twice.
    QString html = QStringLiteral("<p><strong>") + title + QStringLiteral("</strong></p><ul>");
    for (const QString& item : items)
        html += QStringLiteral("<li>") + escaped(item) + QStringLiteral("</li>");
    return html + QStringLiteral("</ul>");
}

} // namespace

// Only some of the fields count. A record that holds nothing but a narrative, timeline, outcome,
// promises or gaps, for example, is still empty by this test.
bool SessionSummary::isEmpty() const
{
    return !moneyTaken && !vehicleOfInterest && !partExchange && !currentVehicle && customerNames.isEmpty()
        && needs.isEmpty() && objections.isEmpty() && budgetSignals.isEmpty() && finance.isEmpty()
        && addOns.isEmpty() && competitors.isEmpty() && decisionMakers.isEmpty() && nextSteps.isEmpty();
}

// Splits each add-on at its first ": ", so "Paint cover: declined: too dear" becomes "Paint cover
// — declined: too dear". An item without that separator is left out of the result, and so out of
// the note.
QStringList SessionSummary::vasLines() const
{
    QStringList lines;
    for (const QString& item : addOns) {
        const qsizetype colon = item.indexOf(QLatin1String(": "));
        if (colon >= 0)
            lines << item.left(colon) + QStringLiteral(" — ") + item.mid(colon + 2);
    }
    return lines;
}

QString SessionSummary::noteHTML() const
{
    QString html;
    // Both dereferences rely on standingHeadline() and standingWarning() having text for each
    // standing except sound. A new standing needs an entry in both, or this would read an empty
    // optional.
    if (standing != Standing::sound) {
        html += QStringLiteral("<p><strong>") + *standingHeadline(standing) + QStringLiteral("</strong> ")
            + *standingWarning(standing) + QStringLiteral("</p><hr>");
    }

    QString heading = QStringLiteral("Showroom visit");
    if (!customerNames.isEmpty())
        heading += QStringLiteral(" — ") + customerNames.join(QStringLiteral(", "));
    html += QStringLiteral("<p><strong>") + escaped(heading) + QStringLiteral("</strong></p>");

    if (narrative) {
        // Each non-blank line becomes its own paragraph, and blank lines between them leave no
        // empty ones.
        for (const QString& line : narrative->split(QLatin1Char('\n'))) {
            const QString paragraph = trimmedOfBlanksAndTabs(line);
            if (!paragraph.isEmpty())
                html += QStringLiteral("<p>") + escaped(paragraph) + QStringLiteral("</p>");
        }
    }

    html += section(QStringLiteral("Promised on the recording — not confirmed by the rep"), promises);

    QStringList glance;
    // The table holds pointers to the members, so no text is copied. In the loop below, *value is
    // the optional and **value its text.
    const std::array<std::pair<QString, const std::optional<QString>*>, 6> facts { {
        { QStringLiteral("Looking at: "), &vehicleOfInterest },
        { QStringLiteral("Part exchange: "), &partExchange },
        { QStringLiteral("Currently drives: "), &currentVehicle },
        { QStringLiteral("Timing: "), &timeline },
        { QStringLiteral("Outcome: "), &outcome },
        { QStringLiteral("Money taken: "), &moneyTaken },
    } };
    for (const auto& [label, value] : facts) {
        if (*value)
            glance << label + **value;
    }
    // Gaps join the same list as the facts, so the section appears even when a gap is all there is
    // to show.
    for (const Gap& gap : gaps)
        glance << awayFromDesk(gap);
    html += section(QStringLiteral("At a glance"), glance);

    html += section(QStringLiteral("Needs"), needs);
    html += section(QStringLiteral("Objections"), objections);
    html += section(QStringLiteral("How they were handled"), objectionHandling);
    html += section(QStringLiteral("Money"), budgetSignals);
    html += section(QStringLiteral("Finance"), finance);
    html += section(QStringLiteral("VAS"), vasLines());
    html += section(QStringLiteral("Also considering"), competitors);
    html += section(QStringLiteral("Who decides"), decisionMakers);
    html += section(QStringLiteral("What held it up"), heldUpBy);
    html += section(QStringLiteral("What was said and done"), repObservations);
    html += section(QStringLiteral("Raised but not picked up"), missedOpportunities);
    html += section(QStringLiteral("Next steps"), nextSteps);
    html += QStringLiteral("<p><em>Recorded and filed by Kestrove. Audio and full transcript attached.</em></p>");
    return html;
}

SessionSummary SessionSummary::fromJson(const QJsonObject& object)
{
    SessionSummary summary;
    // A missing key yields an undefined value, which the lenient readers treat like a wrong type,
    // so an empty object gives a summary with no fields set.
    for (const auto& [key, field] : textFields)
        summary.*field = lenientText(object.value(QLatin1String(key)));
    for (const auto& [key, field] : listFields)
        summary.*field = lenientList(object.value(QLatin1String(key)));
    summary.gaps = lenientGaps(object.value(QLatin1String("gaps")));
    return summary;
}

// This overload is strict only about the outer shape. Once the value is an object, its fields are
// read as leniently as above.
SessionSummary SessionSummary::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        throw StoredJson::FormatError(QStringLiteral("a visit record is not an object"));
    return fromJson(value.toObject());
}

QJsonObject SessionSummary::toJson() const
{
    QJsonObject object;
    for (const auto& [key, field] : textFields)
        StoredJson::put(object, QLatin1String(key), this->*field);
    for (const auto& [key, field] : listFields)
        StoredJson::put(object, QLatin1String(key), this->*field);
    StoredJson::put(object, QStringLiteral("gaps"), gaps);
    return object;
}

QString awayFromDesk(const Gap& gap)
{
    QString line = QStringLiteral("Away from the desk %1 minutes").arg(gap.minutes());
    // The cause is added only when the gap offers one; otherwise the line ends after the minutes.
    if (auto cause = gap.likelyCause())
        line += QStringLiteral(" (") + *cause + QStringLiteral(")");
    return line;
}

// Sound is returned after the switch, so the function has a result on every path. With no default
// case, compilers can warn when a new standing is not handled.
QString standingText(SessionSummary::Standing standing)
{
    switch (standing) {
    case SessionSummary::Standing::trimmed:
        return QStringLiteral("trimmed");
    case SessionSummary::Standing::unusable:
        return QStringLiteral("unusable");
    case SessionSummary::Standing::sound:
        break;
    }
    return QStringLiteral("sound");
}

// Compares against standingText() itself, so the words are spelled in one place only. The match is
// exact and case-sensitive, and unknown text gives no value. A new standing has to be added to
// this list to be recognised.
std::optional<SessionSummary::Standing> standingFromText(const QString& text)
{
    for (auto standing : { SessionSummary::Standing::sound, SessionSummary::Standing::trimmed,
             SessionSummary::Standing::unusable }) {
        if (standingText(standing) == text)
            return standing;
    }
    return std::nullopt;
}

// Sound has no headline, and the empty result stands for that. The same standings must have text
// here and in standingWarning(), as noteHTML() uses the two together.
std::optional<QString> standingHeadline(SessionSummary::Standing standing)
{
    switch (standing) {
    case SessionSummary::Standing::trimmed:
        return QStringLiteral("Worth a listen to the recording.");
    case SessionSummary::Standing::unusable:
        return QStringLiteral("Nothing written up for this one.");
    case SessionSummary::Standing::sound:
        break;
    }
    return std::nullopt;
}

std::optional<QString> standingWarning(SessionSummary::Standing standing)
{
    switch (standing) {
    case SessionSummary::Standing::trimmed:
        return QStringLiteral("Parts of this weren't clear enough on the recording, so they've been left out rather "
                              "than guessed at. Everything here was checked. The recording is attached if you'd like "
                              "the detail.");
    case SessionSummary::Standing::unusable:
        return QStringLiteral("The recording was hard to make out on this one, so rather than write something that "
                              "might be wrong, we've left it. The audio and the full transcript are attached, and "
                              "both are accurate.");
    case SessionSummary::Standing::sound:
        break;
    }
    return std::nullopt;
}

} // namespace kestrove
