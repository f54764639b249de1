// The deal of a car, from whatever the rep typed: an appointment or stock number, or a deal reference.

#include "hubspot/board_search.h"
#include "hubspot/crm_answer.h"
#include "hubspot/hubspot_client.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace kestrove {

namespace {

// Numbers shorter than this are read as references, never as appointment or stock numbers.
constexpr qsizetype shortestNumber = 5;
constexpr qsizetype prefixCharacters = 4;
const QStringList numberProperties { QStringLiteral("appointment_id"), QStringLiteral("stock_id") };

// Digits of any script and other number characters, at least `shortestNumber` of them. A number
// character never combines with another, so each is one user-perceived character.
bool isLongNumber(const QString& text)
{
    const QList<uint> points = text.toUcs4();
    return points.size() >= shortestNumber
        && std::all_of(points.begin(), points.end(), [](uint point) { return QChar::isNumber(point); });
}

// The first `count` user-perceived characters of `text` (all of it when shorter).
QString firstCharacters(const QString& text, qsizetype count)
{
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < count && end < text.size(); ++taken) {
        end = boundaries.toNextBoundary();
        if (end < 0)
            return text;
    }
    return text.left(end);
}

// The one full deal whose `property` is exactly `number`.
QJsonObject numberSearch(const QString& property, const QString& number)
{
    const QJsonArray groups { BoardSearch::group({ BoardSearch::eq(property, number) }) };
    return { { QStringLiteral("filterGroups"), groups },
        { QStringLiteral("properties"), QJsonArray::fromStringList(HubSpotClient::dealProperties()) },
        { QStringLiteral("limit"), 1 } };
}

} // namespace

QCoro::Task<std::optional<HubSpotDeal>> HubSpotClient::car(QString matching) const
{
    const HubSpotClient self = *this;
    const QString text = matching.trimmed();
    if (text.isEmpty())
        co_return std::nullopt;

    if (isLongNumber(text)) {
        for (const QString& property : numberProperties) {
            const std::vector<QJsonObject> rows = CrmAnswer::results(
                co_await self.sendJson(QByteArrayLiteral("POST"), dealSearch, numberSearch(property, text)));
            if (!rows.empty()) {
                if (std::optional<HubSpotDeal> found = deal(rows.front()))
                    co_return found;
            }
        }
    }

    const QString reference = text.toUpper();
    const QStringList references(reference);
    std::vector<HubSpotDeal> found = co_await self.dealsMatchingReferences(references);
    if (found.empty())
        found = co_await self.dealsWithReferencePrefix(firstCharacters(reference, prefixCharacters));
    if (found.empty())
        co_return std::nullopt;
    co_return std::move(found.front());
}

} // namespace kestrove
