#include "notes/summary_generator.h"

#include "support/diagnostic_log.h"

namespace kestrove {

SummaryGenerator::SummaryGenerator(std::shared_ptr<const LanguageModel> model, int chunkCharacters,
    QStringList vasProducts, std::optional<QString> customer, std::optional<QString> rep)
    : model(std::move(model))
    , chunkCharacters(chunkCharacters)
    , vasProducts(std::move(vasProducts))
    , rep(std::move(rep))
    , customer(std::move(customer))
{
}

QString SummaryGenerator::Settled::brief() const
{
    if (lines.isEmpty())
        return {};
    QString text = QStringLiteral(
        "Already agreed and written down by the rep. These are settled facts.             Do not restate them as "
        "budget_signals or finance, do not attach them             to a promise, a product or a car, and never "
        "contradict them:\n");
    for (const QString& line : lines)
        text += QStringLiteral("- ") + line + QLatin1Char('\n');
    return text;
}

void SummaryGenerator::diagnose(const QString& message)
{
    kestrove::diagnose(message);
}

} // namespace kestrove
