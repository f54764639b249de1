// Bookings and sales lists, check-in counts and the deals of checked-in contacts.

#include "hubspot/board_lists.h"
#include "hubspot/board_search.h"
#include "hubspot/crm_answer.h"
#include "hubspot/hubspot_client.h"

#include <QHash>

#include <algorithm>
#include <exception>
#include <iterator>

namespace kestrove {

namespace {

// How many association reads of the checked-in list run at once.
constexpr size_t associationReadWidth = 5;

} // namespace

// The work of the association reads of one checked-in list. Only the calling task's readers touch
// it, and they run on its thread, so they update it between their awaits without a lock.
struct HubSpotClient::CheckedInReads {
    std::vector<BoardLists::CheckedInContact> contacts;
    size_t next = 0; // the next contact to read
    QStringList dealIDs; // in the order the reads finish, repeats kept
    QHash<QString, QString> names; // deal id -> the first non-empty contact name that brought it
};

const QStringList& HubSpotClient::boardProperties()
{
    return BoardLists::boardProperties();
}

QCoro::Task<std::vector<HubSpotDeal>> HubSpotClient::bookings(QDateTime since, std::optional<QDateTime> until,
    std::optional<QString> ownerID, std::optional<QString> state, int limit) const
{
    const QJsonObject body = BoardLists::bookingsBody(
        since, until, ownerID, state, limit, dealProperties() + BoardLists::bookingAdditions());
    co_return CrmAnswer::deals(co_await sendJson(QByteArrayLiteral("POST"), dealSearch, body));
}

QCoro::Task<std::vector<HubSpotDeal>> HubSpotClient::dealsSold(QDateTime since, std::optional<QDateTime> until,
    std::optional<QString> ownerID, std::optional<QString> state, int limit, bool lean,
    std::optional<QDateTime> modifiedSince) const
{
    QJsonArray groups;
    groups.append(BoardSearch::group(
        BoardLists::salesFilters(since, until, ownerID, state, modifiedSince, cancelledStages)));
    const QStringList properties = BoardLists::salesProperties(lean, dealProperties());
    co_return co_await salesPages(*this, groups, properties, limit);
}

QCoro::Task<QSet<QString>> HubSpotClient::dealsNoLongerSold(QDateTime since, std::optional<QDateTime> until,
    std::optional<QString> state, QDateTime modifiedSince, int limit) const
{
    const QJsonArray groups = BoardLists::unsoldGroups(since, until, state, modifiedSince, cancelledStages);
    const QStringList properties { QStringLiteral("dealstage") };
    const std::vector<HubSpotDeal> gone = co_await salesPages(*this, groups, properties, limit);
    QSet<QString> ids;
    for (const HubSpotDeal& deal : gone)
        ids.insert(deal.id());
    co_return ids;
}

QCoro::Task<std::vector<HubSpotDeal>> HubSpotClient::salesPages(
    HubSpotClient self, QJsonArray groups, QStringList properties, int limit)
{
    std::vector<HubSpotDeal> gathered;
    if (limit <= 0)
        co_return gathered;
    std::optional<QString> cursor;
    for (;;) {
        const int pageLimit = std::min(BoardLists::pageSize, limit - static_cast<int>(gathered.size()));
        const QJsonObject answer = co_await self.sendJson(QByteArrayLiteral("POST"), dealSearch,
            BoardLists::salesGroupsPageBody(groups, properties, pageLimit, cursor));
        std::vector<HubSpotDeal> page = CrmAnswer::deals(answer);
        const bool nothingRead = page.empty();
        std::move(page.begin(), page.end(), std::back_inserter(gathered));
        cursor = BoardLists::nextCursor(answer);
        if (!cursor || nothingRead || std::ssize(gathered) >= limit)
            co_return gathered;
    }
}

QCoro::Task<qint64> HubSpotClient::countCheckIns(std::optional<QString> ownerID, QDateTime since) const
{
    const QJsonObject answer
        = co_await sendJson(QByteArrayLiteral("POST"), contactSearch, BoardLists::checkInCountBody(ownerID, since));
    co_return CrmAnswer::total(answer);
}

QCoro::Task<std::vector<HubSpotDeal>> HubSpotClient::checkedInDeals(std::optional<QString> ownerID, QDateTime since,
    std::optional<QDateTime> until, std::optional<QString> state, int limit) const
{
    const HubSpotClient self = *this;
    const qsizetype most = std::max(limit, 0);
    const QJsonObject found = co_await self.sendJson(
        QByteArrayLiteral("POST"), contactSearch, BoardLists::checkedInContactsBody(ownerID, since, until, limit));

    CheckedInReads reads;
    reads.contacts = BoardLists::checkedInContacts(found);
    if (std::ssize(reads.contacts) > most)
        reads.contacts.resize(static_cast<size_t>(most));

    // Each reader takes the next unread contact as soon as its read is done, so at most
    // associationReadWidth reads are under way at any time.
    std::vector<QCoro::Task<>> readers;
    for (size_t i = 0; i < std::min(associationReadWidth, reads.contacts.size()); ++i)
        readers.push_back(readAssociations(self, reads));
    // Every reader must be done with `reads` before this frame may end, whatever one of them threw.
    std::exception_ptr failure;
    for (QCoro::Task<>& reader : readers) {
        try {
            co_await reader;
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);

    reads.dealIDs.removeDuplicates();
    if (reads.dealIDs.isEmpty())
        co_return std::vector<HubSpotDeal>();
    const QJsonObject batch
        = co_await self.sendJson(QByteArrayLiteral("POST"), QStringLiteral("crm/v3/objects/deals/batch/read"),
            BoardLists::batchReadBody(reads.dealIDs.first(std::min(most, reads.dealIDs.size())),
                dealProperties() + BoardLists::checkedInAdditions()));

    std::vector<HubSpotDeal> deals;
    for (const QJsonObject& row : CrmAnswer::results(batch)) {
        if (!BoardLists::keepsCheckedInDeal(row.value(QStringLiteral("properties")).toObject(), ownerID, state))
            continue;
        std::optional<HubSpotDeal> parsed = deal(row);
        if (!parsed)
            continue;
        const auto name = reads.names.constFind(parsed->id());
        parsed->name = BoardLists::nameWithCustomer(
            parsed->name, name == reads.names.constEnd() ? std::nullopt : std::optional(*name));
        deals.push_back(std::move(*parsed));
    }
    co_return deals;
}

QCoro::Task<> HubSpotClient::readAssociations(HubSpotClient client, CheckedInReads& reads)
{
    while (reads.next < reads.contacts.size()) {
        const BoardLists::CheckedInContact contact = reads.contacts[reads.next++];
        QStringList dealIDs;
        try {
            dealIDs = co_await client.dealsOfContact(contact.id);
        } catch (const HubSpotError&) {
            // A contact whose deals cannot be read only leaves those deals out.
        }
        reads.dealIDs += dealIDs;
        if (contact.name.isEmpty())
            continue;
        for (const QString& id : std::as_const(dealIDs)) {
            if (!reads.names.contains(id))
                reads.names.insert(id, contact.name);
        }
    }
}

} // namespace kestrove
