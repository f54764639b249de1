/*
 * Cuts a transcript into parts and puts one question per part to the language model, gathering the
 * replies into a single Extraction. Each question is awaited before the next is sent, so the
 * results keep the order of the transcript. One reply object is read twice by Section, once for
 * its account and once for its record.
 */
#include "notes/summary_generator.h"

namespace kestrove {
namespace {

// One part's answer: its account and, from the same object, the part's record.
struct Section {
    std::optional<QString> account;
    SessionSummary summary;

    static Section fromJson(const QJsonObject& object)
    {
        const QJsonValue account = object.value(QStringLiteral("account"));
        return { account.isString() ? std::optional(account.toString()) : std::nullopt,
            SessionSummary::fromJson(object) };
    }
};

QString customerLine(const std::optional<QString>& customer)
{
    if (!customer)
        return QStringLiteral("You are not told the customer's name.");
    return QStringLiteral("This visit is with ") + *customer + QStringLiteral(". Nobody else is the customer here.");
}

} // namespace

QCoro::Task<SummaryGenerator::Extraction> SummaryGenerator::extractParts(
    QString text, Settled settled, QString rosterBrief) const
{
    // This local pointer keeps the model alive while the coroutine is suspended.
    const std::shared_ptr<const LanguageModel> asked = model;
    const QStringList parts = sections(text, chunkCharacters);
    const QString system = QString(extractionPrompt()).replace(QStringLiteral("CUSTOMER_LINE"), customerLine(customer));
    const QString opening = settled.brief() + rosterBrief
        + QStringLiteral("\n\nValue-added products this dealership sells:\n") + vasBrief(vasProducts)
        + QStringLiteral("\n\n");

    Extraction extraction;
    const auto count = parts.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QString label = count == 1 ? QStringLiteral("Transcript:")
                                         : QStringLiteral("Transcript, part %1 of %2:").arg(i + 1).arg(count);
        const Section reply
            = co_await asked->decodeJSON<Section>(system, opening + label + QStringLiteral("\n\n") + parts[i]);
        extraction.parts.push_back(reply.summary);
        // A part without an account still adds its record, so accounts can be shorter than parts.
        // Numbering follows the transcript: if part 2 of 3 has no account, the headings are "Part
        // 1:" and "Part 3:".
        if (reply.account && !reply.account->isEmpty()) {
            extraction.accounts.append(
                count == 1 ? *reply.account : QStringLiteral("Part %1:\n").arg(i + 1) + *reply.account);
        }
        const std::optional<QString>& money = reply.summary.moneyTaken;
        // The first part with a non-empty value wins. Later mentions stay only in their own part's
        // record.
        if (!extraction.moneyTaken && money && !money->isEmpty()) {
            extraction.moneyTaken = money;
            diagnose(QStringLiteral("money taken: ") + *money);
        }
    }
    co_return extraction;
}

} // namespace kestrove
