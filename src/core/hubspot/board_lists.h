#pragma once

// Requests and answer readers of the board lists: bookings, deals sold (paged over the CRM's
// "after" cursor), check-in counts and the deals of checked-in contacts. Pure functions; the
// client's operations send what they build.

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kestrove::BoardLists {

// The lean property list of board queries: name, stage, amount, sale, owner, site and the
// payment, finance and value-added fields; no vehicle, appointment or drive-away property.
const QStringList& boardProperties();

// Appended to the full deal property list by the bookings and by the full form of the sales list.
const QStringList& bookingAdditions();
const QStringList& saleAdditions();
// Appended to the full deal property list by the batch read of checked-in deals.
const QStringList& checkedInAdditions();

// The most deals one sales-list page asks for.
inline constexpr int pageSize = 100;

QJsonObject bookingsBody(const QDateTime& since, const std::optional<QDateTime>& until,
    const std::optional<QString>& ownerID, const std::optional<QString>& state, int limit,
    const QStringList& properties);

// The one filter group of the sales list; sale dates by local day, `modifiedSince` as the moment.
QJsonArray salesFilters(const QDateTime& since, const std::optional<QDateTime>& until,
    const std::optional<QString>& ownerID, const std::optional<QString>& state,
    const std::optional<QDateTime>& modifiedSince, const QStringList& cancelledStages);

// The filter groups of the deals of a sales window that left it since `modifiedSince`: sold in the
// window (and state) but now in one of the cancelled stages or carrying a cancellation or return
// date, changed at or after that moment. Exactly what salesFilters leaves out of the window.
QJsonArray unsoldGroups(const QDateTime& since, const std::optional<QDateTime>& until,
    const std::optional<QString>& state, const QDateTime& modifiedSince, const QStringList& cancelledStages);

// The properties of a sales-list page: lean or full, then always "hs_lastmodifieddate".
QStringList salesProperties(bool lean, const QStringList& dealProperties);

// One page of the filter group `filters` (or of the ORed `groups`): newest sale first, at most
// `pageLimit` deals, after `cursor` when given.
QJsonObject salesPageBody(
    const QJsonArray& filters, const QStringList& properties, int pageLimit, const std::optional<QString>& cursor);
QJsonObject salesGroupsPageBody(
    const QJsonArray& groups, const QStringList& properties, int pageLimit, const std::optional<QString>& cursor);

// The answer's "paging"."next"."after" as text (an integer as its digits), or none: the last page.
std::optional<QString> nextCursor(const QJsonObject& answer);

// Contacts checked in at or after the moment `since`, by one rep when `ownerID` is not empty.
QJsonObject checkInCountBody(const std::optional<QString>& ownerID, const QDateTime& since);

// Contacts checked in on the local days from `since` up to, not including, `until`; newest first.
QJsonObject checkedInContactsBody(
    const std::optional<QString>& ownerID, const QDateTime& since, const std::optional<QDateTime>& until, int limit);

struct CheckedInContact {
    QString id;
    QString name; // first and last name, trimmed; empty when the contact has neither

    bool operator==(const CheckedInContact&) const = default;
};

// The contacts of a check-in search answer, in its order; a result without a text id is dropped.
std::vector<CheckedInContact> checkedInContacts(const QJsonObject& answer);

// {"properties", "inputs": [{"id"}...]} for a deals batch read.
QJsonObject batchReadBody(const QStringList& ids, const QStringList& properties);

// Whether a batch-read deal belongs in the checked-in list: by the rep (or checked in while the
// rep looks at their own list), and at the site of `state` when given.
bool keepsCheckedInDeal(
    const QJsonObject& properties, const std::optional<QString>& ownerID, const std::optional<QString>& state);

// A deal name without a customer part gets " - " and the name of the contact who brought it.
QString nameWithCustomer(const QString& dealName, const std::optional<QString>& contactName);

} // namespace kestrove::BoardLists
