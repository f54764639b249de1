#include "notes/summary_generator.h"

#include <QByteArray>

#include <cerrno>
#include <unistd.h>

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
    if (qgetenv("KESTROVE_VERBOSE") != "1")
        return;
    const QByteArray line = QStringLiteral("[summary] ").toUtf8() + message.toUtf8() + '\n';
    // One write call for the whole line, so lines from other threads never interleave within it.
    const char* data = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        left -= written;
    }
}

} // namespace kestrove
