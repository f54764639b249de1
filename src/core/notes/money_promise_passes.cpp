#include "notes/summary_generator.h"
#include "notes/text_characters.h"
#include "support/stored_json.h"


namespace kestrove {
namespace {

constexpr qsizetype shortestQuote = 12;

// The money question's answer; a value of the wrong type fails the question.
struct Money {
    std::optional<QString> moneyTaken;
    std::optional<QString> evidence;

    static Money fromJson(const QJsonObject& object)
    {
        return { StoredJson::optional<QString>(object, QStringLiteral("money_taken")),
            StoredJson::optional<QString>(object, QStringLiteral("evidence")) };
    }
};

// The promise question's answer; a value of the wrong type fails the question.
struct Promises {
    struct Found {
        std::optional<QString> promise; // as the rep would say it to a colleague
        std::optional<QString> said; // the exact words from the transcript

        static Found fromJson(const QJsonObject& object)
        {
            return { StoredJson::optional<QString>(object, QStringLiteral("promise")),
                StoredJson::optional<QString>(object, QStringLiteral("said")) };
        }
        QJsonObject toJson() const
        {
            QJsonObject object;
            StoredJson::put(object, QStringLiteral("promise"), promise);
            StoredJson::put(object, QStringLiteral("said"), said);
            return object;
        }
    };
    std::optional<std::vector<Found>> promises;

    static Promises fromJson(const QJsonObject& object)
    {
        return { StoredJson::optional<std::vector<Found>>(object, QStringLiteral("promises")) };
    }
    QJsonObject toJson() const
    {
        QJsonObject object;
        StoredJson::put(object, QStringLiteral("promises"), promises);
        return object;
    }
};

// Whether quoted words are in the transcript, both compared in their matching forms. Words that
// have no matching form at all (only punctuation) quote nothing.
bool isQuoted(const QString& quote, const QString& transcriptForm)
{
    const QString form = SummaryGenerator::forMatching(quote);
    return !form.isEmpty() && transcriptForm.contains(form);
}

} // namespace

QCoro::Task<std::optional<QString>> SummaryGenerator::moneyPass(QString text) const
{
    const std::shared_ptr<const LanguageModel> asked = model;
    const QString shown = TextCharacters::last(text, chunkCharacters);
    Money reply;
    try {
        reply = co_await asked->decodeJSON<Money>(moneyPrompt(), QStringLiteral("Transcript:\n\n") + shown);
    } catch (const LanguageModelError&) {
        co_return std::nullopt;
    }
    const QString value = reply.moneyTaken.value_or(QString()).trimmed();
    if (value.isEmpty() || value.toLower() == u"null" || value.toLower() == u"none")
        co_return std::nullopt;
    const QString evidence = reply.evidence.value_or(QString()).trimmed();
    if (TextCharacters::count(evidence) >= shortestQuote && isQuoted(evidence, forMatching(text))) {
        diagnose(QStringLiteral("money found on the second pass: ") + value);
        co_return value;
    }
    diagnose(QStringLiteral("money claim dropped, not in the transcript: ") + value);
    co_return std::nullopt;
}

QCoro::Task<QStringList> SummaryGenerator::promisePass(QString text) const
{
    const std::shared_ptr<const LanguageModel> asked = model;
    const QString shown = TextCharacters::first(text, 2 * qsizetype(chunkCharacters));
    Promises reply;
    try {
        reply = co_await asked->decodeJSON<Promises>(promisePrompt(), QStringLiteral("Transcript:\n\n") + shown);
    } catch (const LanguageModelError&) {
        co_return QStringList {};
    }
    // Quotes are looked for in the whole transcript, not only the part the model was shown.
    const QString transcriptForm = forMatching(text);
    QStringList accepted;
    QStringList acceptedForms;
    for (const Promises::Found& found : reply.promises.value_or(std::vector<Promises::Found> {})) {
        const QString promise = found.promise.value_or(QString()).trimmed();
        const QString said = found.said.value_or(QString()).trimmed();
        if (promise.isEmpty() || TextCharacters::count(said) < shortestQuote)
            continue;
        if (!isQuoted(said, transcriptForm)) {
            diagnose(QStringLiteral("promise dropped, not in the transcript: ") + promise);
            continue;
        }
        const QString form = forMatching(promise);
        if (acceptedForms.contains(form))
            continue;
        accepted.append(promise);
        acceptedForms.append(form);
    }
    if (!accepted.isEmpty())
        diagnose(QStringLiteral("promised: ") + accepted.join(QStringLiteral("; ")));
    co_return accepted;
}

} // namespace kestrove
