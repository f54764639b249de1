// A rep's counts and drill-down lists, and the booking count of a period.

#include "hubspot/board_search.h"
#include "hubspot/crm_answer.h"
#include "hubspot/hubspot_client.h"

namespace kestrove {

namespace {

const QString cancelledDate = QStringLiteral("cancelled___return_date");

// The owner's deals with the date property on or after `since`; excluding any stage also rules
// out every deal that carries a cancellation or return date.
QJsonArray ownerFilters(
    const QString& ownerID, const QString& dateProperty, const QDateTime& since, const QStringList& excludingStages)
{
    using namespace BoardSearch;
    QJsonArray filters { eq(ownerProperty, ownerID), gte(dateProperty, epochMilliseconds(since)) };
    if (!excludingStages.isEmpty()) {
        // Leaving out stages brings in both conditions together. With an empty list the array
        // holds just the owner and date filters, so cancelled deals stay in the result.
        filters.append(notIn(QStringLiteral("dealstage"), excludingStages));
        filters.append(notHasProperty(cancelledDate));
    }
    return filters;
}

} // namespace

QCoro::Task<qint64> HubSpotClient::countDeals(
    QString ownerID, QString dateProperty, QDateTime since, QStringList excludingStages) const
{
    // A QJsonArray argument selects the overload below, which builds and sends the request, so
    // this call does not recurse.
    co_return co_await countDeals(ownerFilters(ownerID, dateProperty, since, excludingStages));
}

QCoro::Task<qint64> HubSpotClient::countDeals(QJsonArray filters) const
{
    // The filters form a single group, and the CRM requires a deal to meet every filter of a
    // group.
    const QJsonObject body = BoardSearch::countBody({ BoardSearch::group(filters) });
    const QJsonObject answer = co_await sendJson(QByteArrayLiteral("POST"), dealSearch, body);
    // The number comes from the answer's total, not from counting rows.
    co_return CrmAnswer::total(answer);
}

QCoro::Task<std::vector<HubSpotDeal>> HubSpotClient::deals(
    QString ownerID, QString dateProperty, QDateTime since, QStringList excludingStages, int limit) const
{
    // These are the same filters as in countDeals, so equal arguments select the same deals. The
    // list can still be shorter than the count, because it stops at `limit`, latest date first.
    const QJsonObject body
        = BoardSearch::body({ BoardSearch::group(ownerFilters(ownerID, dateProperty, since, excludingStages)) },
            dealProperties(), { BoardSearch::descending(dateProperty) }, limit);
    co_return CrmAnswer::deals(co_await sendJson(QByteArrayLiteral("POST"), dealSearch, body));
}

QCoro::Task<std::vector<HubSpotDeal>> HubSpotClient::cancelledDeals(QDateTime since, QString ownerID, int limit) const
{
    using namespace BoardSearch;
    // Cancellation is judged by the date property alone; the deal's stage plays no part here.
    const QJsonArray filters { eq(ownerProperty, ownerID), hasProperty(cancelledDate),
        gte(cancelledDate, epochMilliseconds(since)) };
    const QJsonObject body
        = BoardSearch::body({ group(filters) }, dealProperties(), { descending(cancelledDate) }, limit);
    co_return CrmAnswer::deals(co_await sendJson(QByteArrayLiteral("POST"), dealSearch, body));
}

QCoro::Task<qint64> HubSpotClient::countBookings(
    QDateTime since, std::optional<QDateTime> until, std::optional<QString> state) const
{
    // Groups are alternatives to the CRM: a deal that fits several of them still counts once in
    // the total.
    const QJsonArray groups = BoardSearch::bookingGroups(since, until, std::nullopt, state);
    const QJsonObject answer = co_await sendJson(QByteArrayLiteral("POST"), dealSearch, BoardSearch::countBody(groups));
    co_return CrmAnswer::total(answer);
}

} // namespace kestrove
