#include "pipeline/disposition.h"

#include "notes/text_characters.h"

#include <algorithm>

namespace kestrove {

namespace {

const QString whitespace = QStringLiteral(" \t\n\r");

QString joinedLower(const QStringList& lines)
{
    return lines.join(u' ').toLower();
}

bool containsAny(const QString& text, std::initializer_list<const char*> parts)
{
    return std::any_of(parts.begin(), parts.end(), [&](const char* part) { return text.contains(QLatin1String(part)); });
}

// "taken", "sold" or "accepted" said of the product, not "not taken", "unsold" or "not accepted".
bool saysSold(const QString& line)
{
    for (const char* word : { "taken", "sold", "accepted" }) {
        const QLatin1String said(word);
        for (qsizetype at = line.indexOf(said); at >= 0; at = line.indexOf(said, at + 1)) {
            const QStringView before = QStringView(line).left(at);
            if (!before.endsWith(QLatin1String("not ")) && !before.endsWith(QLatin1String("un")))
                return true;
        }
    }
    return false;
}

} // namespace

QJsonObject Disposition::properties() const
{
    if (summary.isEmpty())
        return {};
    QJsonObject properties {
        { "test_drive_status", "Test Drive Done" },
        { "marketplace___follow_up_disposition", said ? said->disposition() : disposition(summary) },
    };
    if (const auto sold = vasSold(summary))
        properties.insert("ewvas_sold", *sold);
    if (const auto trade = tradeIn(summary))
        properties.insert("tradein_included", *trade);
    if (const auto narrative = notes(summary))
        properties.insert("test_drive_notes", *narrative);
    if (salesAssociate && !salesAssociate->isEmpty())
        properties.insert("sales_associate_name", *salesAssociate);
    return properties;
}

bool Disposition::describesAVisit() const
{
    return !summary.isEmpty() || (summary.narrative && !summary.narrative->isEmpty());
}

QString Disposition::disposition(const SessionSummary& summary)
{
    if (summary.moneyTaken)
        return QStringLiteral("Deposit paid");
    const QString outcome = summary.outcome.value_or(QString()).toLower();
    const QString heldUp = joinedLower(summary.heldUpBy);
    const QString objections = joinedLower(summary.objections);
    if (heldUp.contains(QLatin1String("price")) || containsAny(objections, { "price", "negotiat" }))
        return QStringLiteral("Customer wants to negotiate on price");
    if (containsAny(outcome, { "deciding", "think" }) || heldUp.contains(QLatin1String("think")))
        return QStringLiteral("TD done, customer needs time to decide");
    return QStringLiteral("Deposit not paid follow up required");
}

std::optional<bool> Disposition::vasSold(const SessionSummary& summary)
{
    QStringList lines = summary.vasLines();
    if (lines.isEmpty())
        return std::nullopt;
    for (QString& line : lines)
        line = line.toLower();
    if (std::any_of(lines.begin(), lines.end(), saysSold))
        return true;
    if (std::all_of(lines.begin(), lines.end(), [](const QString& l) { return containsAny(l, { "declin", "not tak", "no " }); }))
        return false;
    return std::nullopt;
}

std::optional<QString> Disposition::tradeIn(const SessionSummary& summary)
{
    if (summary.partExchange) {
        const QString trade = TextCharacters::trimmedOf(*summary.partExchange, whitespace);
        const QString lower = trade.toLower();
        if (TextCharacters::count(trade) >= 3 && !containsAny(lower, { "unclear", "unknown" })
            && std::any_of(trade.begin(), trade.end(), [](QChar c) { return c.isLetter(); }))
            return QStringLiteral("Yes");
    }
    const QString said = joinedLower(summary.heldUpBy + summary.nextSteps + summary.needs);
    if (containsAny(said, { "privately", "no trade" }))
        return QStringLiteral("No");
    return std::nullopt;
}

std::optional<QString> Disposition::notes(const SessionSummary& summary)
{
    if (!summary.narrative)
        return std::nullopt;
    const QString narrative = TextCharacters::trimmedOf(*summary.narrative, whitespace);
    if (narrative.isEmpty())
        return std::nullopt;
    const QList<qsizetype> boundaries = TextCharacters::boundaries(narrative);
    const qsizetype characters = boundaries.size() - 1;
    if (characters <= mostNoteCharacters && narrative.size() <= mostNoteUnits)
        return narrative;
    // Cut between characters, so that the continuation line fits within the CRM's limit too.
    const QString continues = QStringLiteral("\n\n(continues in the note on this deal)");
    qsizetype kept = std::min(characters, mostNoteCharacters);
    while (kept > 0 && boundaries[kept] + continues.size() > mostNoteUnits)
        --kept;
    return narrative.left(boundaries[kept]) + continues;
}

} // namespace kestrove
