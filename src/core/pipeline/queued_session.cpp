/*
 * Turns queued visits into the JSON objects kept in the queue file and back, and supplies the
 * fixed texts for their states, outcomes and worksheet lines. Reading has two levels of
 * strictness: the older keys throw FormatError when their value is wrong, while the later ones are
 * dropped and the visit survives. States and outcomes are stored as text, and each is read back by
 * comparing against the same function that writes it. A new field therefore needs a matching key
 * in both fromJson and toJson, or it is lost at the next restart.
 */
#include "pipeline/queued_session.h"

#include "support/money_text.h"
#include "support/stored_json.h"

#include <cmath>

namespace kestrove {

using namespace StoredJson;

namespace {

// Whole dollars, a half going to the even neighbour whatever the floating-point rounding mode.
double wholeDollarsHalfEven(double amount)
{
    // Infinity and NaN count as 0; without this a NaN would fail both comparisons below and be
    // returned as NaN.
    if (!std::isfinite(amount))
        return 0;
    const double below = std::floor(amount);
    const double fraction = amount - below;
    if (fraction > 0.5)
        return below + 1;
    if (fraction < 0.5)
        return below;
    // Only an exact half gets here, and the parity of the lower neighbour decides: 2.5 has 2 below
    // it, which is even, so it gives 2; 3.5 has 3 below it, so it gives 4.
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

// Acronyms and proper names (GAP cover, Window Tint) keep their capitals; a plain word reads lower-case.
bool keepsItsCase(const QString& label)
{
    // Code points rather than UTF-16 units, so that a character stored as a surrogate pair is
    // tested whole. The loop starts at the second one because a leading capital alone says
    // nothing: "Tint" is lowered, "GAP cover" and "Window Tint" are kept.
    const QList<uint> characters = label.toUcs4();
    for (qsizetype i = 1; i < characters.size(); ++i) {
        if (QChar::isUpper(characters[i]))
            return true;
    }
    return false;
}

// Keys added after the first stored form: a value that does not read is left out rather than
// costing the visit its place in the queue.
template <class T> std::optional<T> lenient(const QJsonObject& object, const QString& key)
{
    // Only a FormatError is swallowed; any other exception still reaches the caller. The caller
    // cannot tell an unreadable value from a missing one.
    try {
        return optional<T>(object, key);
    } catch (const FormatError&) {
        return std::nullopt;
    }
}

} // namespace

QString QueuedSession::WorksheetLine::readable() const
{
    // The sign is dropped before rounding, so -1500 and 1500 read alike, and isCredit does not
    // show in the text either. A caller that must tell a credit from a charge has to look at the
    // flag. An amount of 1499.5 rounds to 1500, and so does 1500.5.
    const QString money = audText(wholeDollarsHalfEven(std::fabs(amount)));
    return money + u' ' + (keepsItsCase(label) ? label : label.toLower());
}

QueuedSession::WorksheetLine QueuedSession::WorksheetLine::fromJson(const QJsonObject& object)
{
    return WorksheetLine { required<QString>(object, QStringLiteral("label")),
        required<double>(object, QStringLiteral("amount")), required<bool>(object, QStringLiteral("isCredit")) };
}

QJsonObject QueuedSession::WorksheetLine::toJson() const
{
    QJsonObject object;
    put(object, QStringLiteral("label"), label);
    put(object, QStringLiteral("amount"), amount);
    put(object, QStringLiteral("isCredit"), isCredit);
    return object;
}

namespace {

// The texts of one outcome. `text` is what the queue file holds, so changing it makes entries
// already stored with the old word fail to load; the others are never read back here.
struct OutcomeTexts {
    const char16_t* text;
    const char16_t* label;
    const char16_t* detail;
    const char16_t* symbol;
    const char16_t* disposition;
};

// In the order of Outcome::Value.
constexpr OutcomeTexts outcomeTexts[] = {
    { u"sold", u"Sold", u"Deposit taken or contract signed", u"checkmark.seal.fill", u"Deposit paid" },
    { u"deciding", u"Still deciding", u"Going away to think about it", u"clock.fill",
        u"TD done, customer needs time to decide" },
    { u"noDeal", u"No deal", u"Not going ahead", u"xmark.circle.fill", u"Deposit not paid follow up required" },
};

const OutcomeTexts& textsOf(QueuedSession::Outcome outcome)
{
    // The enum's value is the index and nothing checks its range: a new Outcome::Value needs its
    // row at the same position in the table.
    return outcomeTexts[outcome.value()];
}

} // namespace

QString QueuedSession::Outcome::text() const
{
    return QString::fromUtf16(textsOf(*this).text);
}

std::optional<QueuedSession::Outcome> QueuedSession::Outcome::fromText(const QString& text)
{
    // Compares with what text() would write, exactly and with case, so both directions share one
    // table. A value left out of `all` could be stored but not read back.
    for (const Value value : all) {
        if (Outcome(value).text() == text)
            return Outcome(value);
    }
    return std::nullopt;
}

QString QueuedSession::Outcome::label() const
{
    return QString::fromUtf16(textsOf(*this).label);
}

QString QueuedSession::Outcome::detail() const
{
    return QString::fromUtf16(textsOf(*this).detail);
}

QString QueuedSession::Outcome::symbol() const
{
    return QString::fromUtf16(textsOf(*this).symbol);
}

QString QueuedSession::Outcome::disposition() const
{
    return QString::fromUtf16(textsOf(*this).disposition);
}

QString QueuedSession::text(State state)
{
    // These words are the stored form, so renaming one strands the entries that already hold it.
    // There is no default case, and the empty string after the switch is reached only by a value
    // outside the enum.
    switch (state) {
    case State::waiting:
        return QStringLiteral("waiting");
    case State::working:
        return QStringLiteral("working");
    case State::needsConfirmation:
        return QStringLiteral("needsConfirmation");
    case State::filed:
        return QStringLiteral("filed");
    case State::failed:
        return QStringLiteral("failed");
    }
    return {};
}

std::optional<QueuedSession::State> QueuedSession::stateFromText(const QString& text)
{
    // A new state must be added to this list as well as to text(); otherwise toJson would write a
    // word that fromJson refuses.
    for (const State state :
        { State::waiting, State::working, State::needsConfirmation, State::filed, State::failed }) {
        if (QueuedSession::text(state) == text)
            return state;
    }
    return std::nullopt;
}

QueuedSession QueuedSession::fromJson(const QJsonObject& object)
{
    QueuedSession session;
    session.id = required<QUuid>(object, QStringLiteral("id"));

    session.recordingURL = required<QUrl>(object, QStringLiteral("recordingURL"));
    // The queue works on recordings on disk, so an address with another scheme, such as http,
    // refuses the whole entry.
    if (!session.recordingURL.isLocalFile())
        throw FormatError(QStringLiteral("\"recordingURL\" is not a file address"));
    session.recordedAt = required<QDateTime>(object, QStringLiteral("recordedAt"));
    session.typedReference = optional<QString>(object, QStringLiteral("typedReference"));
    session.dealID = optional<QString>(object, QStringLiteral("dealID"));
    session.salesAssociate = optional<QString>(object, QStringLiteral("salesAssociate"));
    session.ownerID = optional<QString>(object, QStringLiteral("ownerID"));

    const QString stateText = required<QString>(object, QStringLiteral("state"));
    const auto state = stateFromText(stateText);
    // An unknown state is an error rather than a fallback to waiting, which would offer the visit
    // to the worker again even if it had been filed.
    if (!state)
        throw FormatError(QStringLiteral("\"state\" is not a known state: %1").arg(stateText));
    session.state = *state;

    session.detail = optional<QString>(object, QStringLiteral("detail"));
    session.attempts = required<int>(object, QStringLiteral("attempts"));
    session.salesPromise = optional<QString>(object, QStringLiteral("salesPromise"));
    session.worksheet = optional<std::vector<WorksheetLine>>(object, QStringLiteral("worksheet"));

    // No outcome is normal and stays empty; one that is present but unknown refuses the entry, as
    // an unknown state does.
    if (const auto outcomeText = optional<QString>(object, QStringLiteral("outcome"))) {
        const auto outcome = Outcome::fromText(*outcomeText);
        if (!outcome)
            throw FormatError(QStringLiteral("\"outcome\" is not a known outcome: %1").arg(*outcomeText));
        session.outcome = *outcome;
    }
    session.builtVehicle = optional<QString>(object, QStringLiteral("builtVehicle"));
    // From here on the keys are read leniently. A flag that is missing reads as false, which is
    // what toJson means by leaving it out.
    session.sourceRecordings = lenient<std::vector<QUrl>>(object, QStringLiteral("sourceRecordings"));
    // The filing keys lie flat beside the visit's own, so settledDealID is distinct from dealID
    // above. It has to come back together with the started marks: noteMayBeOnDeal() gives a
    // started note without an id no weight unless the settled deal is known.
    session.filing.settledDealID = lenient<QString>(object, QStringLiteral("settledDealID"));
    session.filing.checkedIn = lenient<bool>(object, QStringLiteral("checkedIn")).value_or(false);
    session.filing.audioFileID = lenient<QString>(object, QStringLiteral("audioFileID"));
    session.filing.transcriptFileID = lenient<QString>(object, QStringLiteral("transcriptFileID"));
    session.filing.noteID = lenient<QString>(object, QStringLiteral("noteID"));
    session.filing.audioStarted = lenient<bool>(object, QStringLiteral("audioStarted")).value_or(false);
    session.filing.transcriptStarted = lenient<bool>(object, QStringLiteral("transcriptStarted")).value_or(false);
    session.filing.noteStarted = lenient<bool>(object, QStringLiteral("noteStarted")).value_or(false);
    session.filing.audioUnsureSince = lenient<QDateTime>(object, QStringLiteral("audioUnsureSince"));
    session.filing.transcriptUnsureSince = lenient<QDateTime>(object, QStringLiteral("transcriptUnsureSince"));
    session.filing.noteUnsureSince = lenient<QDateTime>(object, QStringLiteral("noteUnsureSince"));
    session.filing.audioUnsureWhy = lenient<QString>(object, QStringLiteral("audioUnsureWhy"));
    session.filing.transcriptUnsureWhy = lenient<QString>(object, QStringLiteral("transcriptUnsureWhy"));
    session.filing.noteUnsureWhy = lenient<QString>(object, QStringLiteral("noteUnsureWhy"));
    session.filing.noteOutcome = lenient<QString>(object, QStringLiteral("noteOutcome"));
    session.filing.propertiesToWrite = lenient<QJsonObject>(object, QStringLiteral("propertiesToWrite"));
    session.filedUnshown = lenient<bool>(object, QStringLiteral("filedUnshown")).value_or(false);
    session.deferred.dealID = lenient<QString>(object, QStringLiteral("deferredDealID"));
    // Text other than the two known words leaves no restart pending, without an error.
    const std::optional<QString> restart = lenient<QString>(object, QStringLiteral("deferredRestart"));
    if (restart == QLatin1String("fresh"))
        session.deferred.restart = Restart::fresh;
    else if (restart == QLatin1String("keepingAttempts"))
        session.deferred.restart = Restart::keepingAttempts;
    return session;
}

QJsonObject QueuedSession::toJson() const
{
    // Filing and deferred are flattened into this one object, which is why the deferred keys carry
    // a prefix: "deferredDealID" would otherwise collide with "dealID".
    QJsonObject object;
    put(object, QStringLiteral("id"), id);
    put(object, QStringLiteral("recordingURL"), recordingURL);
    put(object, QStringLiteral("recordedAt"), recordedAt);
    put(object, QStringLiteral("typedReference"), typedReference);
    put(object, QStringLiteral("dealID"), dealID);
    put(object, QStringLiteral("salesAssociate"), salesAssociate);
    put(object, QStringLiteral("ownerID"), ownerID);
    put(object, QStringLiteral("state"), text(state));
    put(object, QStringLiteral("detail"), detail);
    put(object, QStringLiteral("attempts"), attempts);
    put(object, QStringLiteral("salesPromise"), salesPromise);
    put(object, QStringLiteral("worksheet"), worksheet);
    if (outcome)
        put(object, QStringLiteral("outcome"), outcome->text());
    put(object, QStringLiteral("builtVehicle"), builtVehicle);
    put(object, QStringLiteral("sourceRecordings"), sourceRecordings);
    put(object, QStringLiteral("settledDealID"), filing.settledDealID);
    // False flags are left out and read back as false, so an entry that has not reached filing
    // carries none of them.
    if (filing.checkedIn)
        put(object, QStringLiteral("checkedIn"), true);
    put(object, QStringLiteral("audioFileID"), filing.audioFileID);
    put(object, QStringLiteral("transcriptFileID"), filing.transcriptFileID);
    put(object, QStringLiteral("noteID"), filing.noteID);
    // The first element spells out std::pair to fix the list's type; the other two braces are
    // converted to it.
    for (const auto& [key, started] : { std::pair { "audioStarted", filing.audioStarted },
             { "transcriptStarted", filing.transcriptStarted }, { "noteStarted", filing.noteStarted } }) {
        if (started)
            put(object, QLatin1String(key), true);
    }
    put(object, QStringLiteral("audioUnsureSince"), filing.audioUnsureSince);
    put(object, QStringLiteral("transcriptUnsureSince"), filing.transcriptUnsureSince);
    put(object, QStringLiteral("noteUnsureSince"), filing.noteUnsureSince);
    put(object, QStringLiteral("audioUnsureWhy"), filing.audioUnsureWhy);
    put(object, QStringLiteral("transcriptUnsureWhy"), filing.transcriptUnsureWhy);
    put(object, QStringLiteral("noteUnsureWhy"), filing.noteUnsureWhy);
    put(object, QStringLiteral("noteOutcome"), filing.noteOutcome);
    put(object, QStringLiteral("propertiesToWrite"), filing.propertiesToWrite);
    if (filedUnshown)
        put(object, QStringLiteral("filedUnshown"), true);
    put(object, QStringLiteral("deferredDealID"), deferred.dealID);
    // Whatever is not `fresh` is stored as "keepingAttempts", so a third Restart value would need
    // its own word here and its own branch in fromJson.
    if (deferred.restart)
        put(object, QStringLiteral("deferredRestart"),
            *deferred.restart == Restart::fresh ? QStringLiteral("fresh") : QStringLiteral("keepingAttempts"));
    return object;
}

} // namespace kestrove
