#include "notes/summary_generator.h"

#include "notes/text_characters.h"
#include "notes/vehicle_roster.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <exception>
#include <utility>

namespace kestrove {

namespace {

// Phrases that say a product came up only as something the rep never got round to.
const std::array<const char*, 8> notCovered { "didn't get to", "did not get to", "didn't get onto", "never got to",
    "didn't get round to", "didn't cover", "ran out of time", "didn't get a chance to" };

// The transcript as every pass reads it: the speech engine's asides and blank markers gone,
// thousands it split after the comma joined again, and dealer shorthand written as prices.
QString cleaned(QString text)
{
    static const QRegularExpression aside(QStringLiteral("\\((?:[^()]{0,60})\\)"));
    static const QRegularExpression blankAudio(
        QStringLiteral("\\[BLANK_AUDIO\\]"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blanks(QStringLiteral(" +"));
    static const QRegularExpression splitThousands(QStringLiteral("\\b(\\d{1,3}),\\s+(\\d{3})\\b"));
    text.remove(aside);
    text.remove(blankAudio);
    text.replace(blanks, QStringLiteral(" "));
    text.replace(splitThousands, QStringLiteral("\\1,\\2"));
    return SummaryGenerator::expandingDealerShorthand(text);
}

// Whether the words just before the product's first word say it was never got to.
bool saidNotCovered(const SummaryGenerator::VASMention& mention)
{
    const QStringList words = mention.product.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return false;
    const QString word = words.front().toLower();
    for (const QString& excerpt : mention.excerpts) {
        const QString lower = excerpt.toLower();
        const qsizetype at = lower.indexOf(word);
        if (at < 0)
            continue;
        const QString before = TextCharacters::last(lower.left(at), 60);
        for (const char* phrase : notCovered) {
            if (before.contains(QString::fromUtf8(phrase)))
                return true;
        }
    }
    return false;
}

// The value-added lines of the products the text mentions: the plain outcomes, then the model's
// for the rest.
QCoro::Task<QStringList> vasLinesOf(SummaryGenerator writer, QString text)
{
    using G = SummaryGenerator;
    std::vector<G::VASMention> mentioned;
    QStringList mentionedNames;
    for (G::VASMention& mention : G::vasMentions(text, writer.vasProducts)) {
        if (saidNotCovered(mention))
            continue;
        mentionedNames << mention.product;
        mentioned.push_back(std::move(mention));
    }
    G::diagnose(QStringLiteral("VAS mentioned: ") + mentionedNames.join(QStringLiteral(", ")));
    QStringList vasLines;
    std::vector<G::VASMention> undecided;
    for (G::VASMention& mention : mentioned) {
        if (const auto outcome = G::plainOutcome(mention.product, mention.excerpts))
            vasLines << mention.product + QStringLiteral(": ") + *outcome;
        else
            undecided.push_back(std::move(mention));
    }
    try {
        const QStringList asked = co_await writer.vasOutcomes(std::move(undecided));
        vasLines << asked;
    } catch (const std::exception&) {
        // Only the plain outcomes are kept.
    }
    co_return vasLines;
}

// The record from the parts' answers on: merged, written up, cleaned up and claim-checked.
QCoro::Task<SessionSummary> recordFrom(SummaryGenerator writer, SummaryGenerator::Extraction extraction,
    SummaryGenerator::Groundwork ground)
{
    using G = SummaryGenerator;
    const QString& text = ground.text;

    QSet<QString> withOutcome;
    for (const QString& line : *ground.vasLines)
        withOutcome.insert(line.section(QLatin1Char(':'), 0, 0).toLower());

    SessionSummary record = G::merge(extraction.parts);
    const std::optional<QString> moneyTaken = extraction.moneyTaken ? extraction.moneyTaken : ground.moneyTaken;
    if (moneyTaken)
        record.moneyTaken = moneyTaken;
    if (record.partExchange && !G::mentionsOwnTrade(text)) {
        record.partExchange.reset();
        G::diagnose(QStringLiteral("part exchange dropped, nobody offered their own car"));
    }
    if (!ground.promises->isEmpty())
        record.promises = *ground.promises;
    record.vasNotPitched.clear();
    for (const QString& product : writer.vasProducts) {
        if (!withOutcome.contains(product.toLower()))
            record.vasNotPitched << product;
    }
    record.addOns << *ground.vasLines;
    record.gaps = ground.gaps;
    record.customerNames = G::realNames(record.customerNames);
    record = G::discardingUngrounded(std::move(record), text);

    G::WrittenUp written;
    try {
        written = co_await writer.writeUp(extraction.accounts, record, text, ground.rosterBrief);
    } catch (const std::exception&) {
        written = {};
    }
    if (!written.text)
        G::diagnose(QStringLiteral("write-up unavailable — filing the structured record only"));

    record.outcome
        = G::grounded(G::reconciled(written.outcome ? written.outcome : record.outcome, record.moneyTaken), text);
    const std::optional<QString> prose = G::splicingFacts(G::leading(written.text, record.outcome), record);
    if (!prose)
        co_return record;
    QString narrative = G::sanitisingUnits(*prose, text);
    narrative = G::withoutRepeats(narrative);
    narrative = G::checkingFigureRoles(narrative, text);
    narrative = G::cuttingUnsaidCommitments(narrative, text);
    record.narrative = narrative;

    G::Checked checked;
    try {
        checked = co_await writer.checking(narrative, text);
    } catch (const std::exception&) {
        co_return record;
    }
    record.narrative = checked.narrative;
    record.standing = checked.standing();
    // A check that leaves half of the write-up or less has found it largely unsupported: that is
    // never a sound note, however few claims it could ask about.
    if (TextCharacters::count(checked.narrative) <= TextCharacters::count(narrative) / 2
        && record.standing == SessionSummary::Standing::sound)
        record.standing = SessionSummary::Standing::trimmed;
    if (record.standing != SessionSummary::Standing::sound) {
        G::diagnose(QStringLiteral("write-up is %1: cut %2% of its own claims")
                        .arg(standingText(record.standing), QString::number(static_cast<int>(checked.cutRate() * 100))));
    }
    if (record.standing == SessionSummary::Standing::unusable)
        record.narrative.reset();
    co_return record;
}

// The questions from the parts on, in their order; those the groundwork already answers are not
// asked again.
QCoro::Task<SummaryGenerator::Written> writtenOn(SummaryGenerator writer, SummaryGenerator::Groundwork ground)
{
    // Only the parts' failure ends the run: without them there is nothing to file but audio.
    const SummaryGenerator::Extraction extraction
        = co_await writer.extractParts(ground.text, ground.settled, ground.rosterBrief);
    if (!extraction.moneyTaken && !ground.moneyAsked) {
        ground.moneyTaken = co_await writer.moneyPass(ground.text);
        ground.moneyAsked = true;
    }
    if (!ground.promises)
        ground.promises = co_await writer.promisePass(ground.text);
    if (!ground.vasLines)
        ground.vasLines = co_await vasLinesOf(writer, ground.text);
    SessionSummary record = co_await recordFrom(writer, extraction, ground);
    co_return SummaryGenerator::Written { std::move(record), std::move(ground) };
}

QCoro::Task<SummaryGenerator::Written> summariseWith(SummaryGenerator writer, Transcript transcript,
    std::vector<Gap> gaps, SummaryGenerator::Settled settled)
{
    using G = SummaryGenerator;

    const QString text = cleaned(transcript.text());
    if (text.trimmed().isEmpty())
        co_return G::Written { SessionSummary { .gaps = gaps }, std::nullopt };

    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const auto words = text.split(whiteSpace, Qt::SkipEmptyParts).size();
    if (words < G::minimumWordsForWriteUp) {
        G::diagnose(QStringLiteral("only %1 words — too little to write up, filing the recording alone").arg(words));
        SessionSummary shortRecord {
            .narrative = QStringLiteral("Recording too short to write up — %1 words. The audio and transcript are "
                                        "attached.")
                             .arg(words),
            .gaps = gaps,
        };
        co_return G::Written { std::move(shortRecord), std::nullopt };
    }

    std::vector<Vehicle> roster;
    const VehicleRoster rosterMaker { writer.model };
    try {
        roster = co_await rosterMaker.vehicles(text, 16000);
    } catch (const std::exception&) {
        roster.clear(); // the later passes do without the roster
    }
    if (!roster.empty()) {
        QStringList lines;
        for (const Vehicle& vehicle : roster)
            lines << vehicle.line();
        G::diagnose(QStringLiteral("vehicles: ") + lines.join(QStringLiteral(" | ")));
    }

    G::Groundwork ground { .settled = std::move(settled), .text = text, .gaps = std::move(gaps),
        .rosterBrief = G::rosterBrief(roster) };
    G::Written written = co_await writtenOn(std::move(writer), std::move(ground));
    co_return written;
}

QCoro::Task<SessionSummary> recordOf(QCoro::Task<SummaryGenerator::Written> writing)
{
    SummaryGenerator::Written written = co_await std::move(writing);
    co_return std::move(written.summary);
}

} // namespace

QCoro::Task<SessionSummary> SummaryGenerator::summarise(Transcript transcript, std::vector<Gap> gaps,
    Settled settled) const
{
    return recordOf(writing(std::move(transcript), std::move(gaps), std::move(settled)));
}

QCoro::Task<SummaryGenerator::Written> SummaryGenerator::writing(Transcript transcript, std::vector<Gap> gaps,
    Settled settled) const
{
    // The run works on its own copy, so the note writer may go away while it waits for the model.
    return summariseWith(*this, std::move(transcript), std::move(gaps), std::move(settled));
}

QCoro::Task<SummaryGenerator::Written> SummaryGenerator::rewriting(Groundwork groundwork, Settled settled) const
{
    groundwork.settled = std::move(settled);
    return writtenOn(*this, std::move(groundwork));
}

} // namespace kestrove
