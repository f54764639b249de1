/*
 * Builds the JSON bodies for the board's CRM searches and reads parts of the answers; it sends
 * nothing itself. For sales, the filters or groups and the property list go into a page body, and
 * nextCursor takes from each answer the cursor for the next body. For check-ins, a contact search
 * yields ids and names, batchReadBody asks for records by id, keepsCheckedInDeal decides which
 * deals stay, and nameWithCustomer can add the contact's name to a deal's. The functions share
 * only constant property names and lists, so each result depends on the arguments and, for day
 * limits, on the system time zone.
 */
#include "hubspot/board_lists.h"

#include "deal/crm_property_readers.h"
#include "hubspot/board_search.h"
#include "hubspot/crm_answer.h"

#include <algorithm>
#include <cmath>

namespace kestrove::BoardLists {

using CrmAnswer::given;
using CrmAnswer::idText;
using CrmAnswer::results;

namespace {

const QString dateOfSale = QStringLiteral("date_of_sale");
const QString lastModified = QStringLiteral("hs_lastmodifieddate");
const QString checkInDate = QStringLiteral("check_in_walk_in_date");
const QString salesAssociate = QStringLiteral("sales_associate_");
const QString nameSeparator = QStringLiteral(" - ");

} // namespace

const QStringList& boardProperties()
{
    // These are the CRM's internal property names and must match it letter for letter, including
    // odd ones such as the triple underscore.
    static const QStringList names { "dealname", "dealstage", "amount", "date_of_sale", "ticket_owner",
        "car_location_at_time_of_sale", "interstate_sale_yesno", "payment_mode", "payment_mode_at_time_of_disposition",
        "finance_type", "in_house_finance_status", "customer_finance_status", "byo_lender", "customer_finance_provider",
        "selected_lender_name", "loan_amount", "total_vas_price", "ewvas_sold", "extended_warranty_opted",
        "extended_warranty_amount", "platinum_cover_bundle_opted", "platinum_cover_bundle_price", "servicing_opted",
        "servicing_price", "servicing_manual_sale", "exterior_protection_opted", "exterior_protection_price",
        "exterior_protection_manual_sale", "interior_protection_opted", "interior_protection_price",
        "interior_protection_manual_sale", "tinting_opted", "tinting_price_be", "tinting_price", "tint_manual_sale",
        "scratch___dent_membership_opted", "scratch___dent_membership_price", "scratch___dent_membership_manual_sale",
        "rsa_opted", "rsa_price", "rsa_manual_sale", "dashcam_opted", "dashcam_price", "dashcam_manual_sale",
        "premium_detailing_opted", "premium_detailing_price", "pro_detailing_opted", "pro_detailing_price",
        "pro_detailing_manual_sale", "carplay_device_opted", "carplay_device_price", "other_accessories_opted",
        "other_accessories_price", "bundle_opted", "bundle_type", "bundle_price", "bundle_manual_sale" };
    return names;
}

const QStringList& bookingAdditions()
{
    static const QStringList names { "ticket_owner", "test_drive_booking_time", "td_booking_slot",
        "td_booking_slot_time", "test_drive_status", "test_drive_booking_date" };
    return names;
}

const QStringList& saleAdditions()
{
    static const QStringList names { "ticket_owner", "car_location_at_time_of_sale", "interstate_sale_yesno",
        "date_of_sale" };
    return names;
}

const QStringList& checkedInAdditions()
{
    static const QStringList names { "ticket_owner", "test_drive_status", "car_location_at_time_of_sale" };
    return names;
}

QJsonObject bookingsBody(const QDateTime& since, const std::optional<QDateTime>& until,
    const std::optional<QString>& ownerID, const std::optional<QString>& state, int limit,
    const QStringList& properties)
{
    // The limits, owner and state all go into the groups made by BoardSearch; this body adds only
    // the wanted properties and the row limit, and sets no sort order.
    return QJsonObject { { QStringLiteral("filterGroups"), BoardSearch::bookingGroups(since, until, ownerID, state) },
        { QStringLiteral("properties"), QJsonArray::fromStringList(properties) }, { QStringLiteral("limit"), limit } };
}

QJsonArray salesFilters(const QDateTime& since, const std::optional<QDateTime>& until,
    const std::optional<QString>& ownerID, const std::optional<QString>& state,
    const std::optional<QDateTime>& modifiedSince, const QStringList& cancelledStages)
{
    using namespace BoardSearch;
    const QTimeZone local = QTimeZone::systemTimeZone();
    // These three conditions hold for every sales search: sold on or after the first day, not in a
    // cancelled stage, and without a cancellation or return date. The filters of one group must
    // all match, so each one added below narrows the result.
    QJsonArray filters { gte(dateOfSale, dayMilliseconds(since, local)),
        notIn(QStringLiteral("dealstage"), cancelledStages),
        notHasProperty(QStringLiteral("cancelled___return_date")) };
    // The upper limit is exclusive while the lower one is inclusive, so two periods that meet at
    // the same day do not both contain it.
    if (until)
        filters.append(lt(dateOfSale, dayMilliseconds(*until, local)));
    if (given(ownerID))
        filters.append(eq(ownerProperty, *ownerID));
    // The change limit is for fetching only what moved since an earlier time, so it uses the exact
    // moment and not the day conversion of the sale date.
    if (modifiedSince)
        filters.append(gte(lastModified, epochMilliseconds(*modifiedSince)));
    if (given(state))
        filters.append(eq(stateProperty, *state));
    return filters;
}

QJsonArray unsoldGroups(const QDateTime& since, const std::optional<QDateTime>& until,
    const std::optional<QString>& state, const QDateTime& modifiedSince, const QStringList& cancelledStages)
{
    using namespace BoardSearch;
    const QTimeZone local = QTimeZone::systemTimeZone();
    // The conditions that both groups share. Unlike in salesFilters the change time is required
    // here, and there is no owner filter, so deals of all owners come back.
    QJsonArray window { gte(dateOfSale, dayMilliseconds(since, local)), gte(lastModified, epochMilliseconds(modifiedSince)) };
    if (until)
        window.append(lt(dateOfSale, dayMilliseconds(*until, local)));
    if (given(state))
        window.append(eq(stateProperty, *state));
    // A sale is undone if its stage is cancelled or it has a return date. That is the reverse of
    // the two exclusions in salesFilters, where both must hold, so here it takes two groups, of
    // which a deal need match only one. Each group starts from its own copy of the window; without
    // it the other condition would apply to every deal.
    QJsonArray inStage = window;
    inStage.append(in(QStringLiteral("dealstage"), cancelledStages));
    QJsonArray dated = window;
    dated.append(hasProperty(QStringLiteral("cancelled___return_date")));
    return QJsonArray { group(inStage), group(dated) };
}

QStringList salesProperties(bool lean, const QStringList& dealProperties)
{
    // The sale additions are joined only to the full list, because boardProperties already
    // contains all four. The result is a copy, so the append below leaves the shared static list
    // alone.
    QStringList properties = lean ? boardProperties() : dealProperties + saleAdditions();
    // Asked for in both cases, so the caller can see when each deal last changed.
    properties.append(lastModified);
    return properties;
}

QJsonObject salesPageBody(
    const QJsonArray& filters, const QStringList& properties, int pageLimit, const std::optional<QString>& cursor)
{
    // One group means that all the filters must match; searches with alternatives call
    // salesGroupsPageBody directly.
    return salesGroupsPageBody(QJsonArray { BoardSearch::group(filters) }, properties, pageLimit, cursor);
}

QJsonObject salesGroupsPageBody(
    const QJsonArray& groups, const QStringList& properties, int pageLimit, const std::optional<QString>& cursor)
{
    // Newest sales come first. Keep groups, properties and sort the same from page to page, since
    // a cursor marks a place in one particular search.
    QJsonObject body
        = BoardSearch::body(groups, properties, QJsonArray { BoardSearch::descending(dateOfSale) }, pageLimit);
    // The first page has no cursor, and the key is then left out altogether.
    if (cursor)
        body.insert(QStringLiteral("after"), *cursor);
    return body;
}

std::optional<QString> nextCursor(const QJsonObject& answer)
{
    // Each missing level turns into an empty object, so an answer without paging, as on the last
    // page, reaches idText as an undefined value and needs no checks on the way.
    const QJsonValue after = answer.value(QStringLiteral("paging"))
                                 .toObject()
                                 .value(QStringLiteral("next"))
                                 .toObject()
                                 .value(QStringLiteral("after"));
    return idText(after);
}

QJsonObject checkInCountBody(const std::optional<QString>& ownerID, const QDateTime& since)
{
    // There is no upper limit: the count runs from the given moment onwards. The owner is matched
    // on the contact's sales associate, not on the ticket owner used for deals.
    QJsonArray filters { BoardSearch::gte(checkInDate, BoardSearch::epochMilliseconds(since)) };
    if (given(ownerID))
        filters.append(BoardSearch::eq(salesAssociate, *ownerID));
    return BoardSearch::countBody(QJsonArray { BoardSearch::group(filters) });
}

QJsonObject checkedInContactsBody(
    const std::optional<QString>& ownerID, const QDateTime& since, const std::optional<QDateTime>& until, int limit)
{
    using namespace BoardSearch;
    const QTimeZone local = QTimeZone::systemTimeZone();
    QJsonArray filters { gte(checkInDate, dayMilliseconds(since, local)) };
    if (until)
        filters.append(lt(checkInDate, dayMilliseconds(*until, local)));
    if (given(ownerID))
        filters.append(eq(salesAssociate, *ownerID));
    // The latest check-ins come first, so when the limit cuts the list it is the oldest that drop
    // out.
    return body(QJsonArray { group(filters) }, { checkInDate, QStringLiteral("firstname"), QStringLiteral("lastname") },
        QJsonArray { descending(checkInDate) }, limit);
}

std::vector<CheckedInContact> checkedInContacts(const QJsonObject& answer)
{
    std::vector<CheckedInContact> contacts;
    for (const QJsonObject& row : results(answer)) {
        const std::optional<QString> id = CrmAnswer::text(row, QStringLiteral("id"));
        // Without an id a contact cannot be tied to anything else, so the row is skipped and the
        // rest are still read.
        if (!id)
            continue;
        const QJsonObject properties = row.value(QStringLiteral("properties")).toObject();
        QStringList parts;
        for (const char* key : { "firstname", "lastname" }) {
            const QString part
                = CrmProperties::trimmedBlanks(CrmAnswer::text(properties, QLatin1String(key)).value_or(QString()));
            // Blank parts are left out so that the join adds no stray space: a last name alone
            // gives just "Lee". A contact with neither name is kept with an empty one, which
            // nameWithCustomer treats as no name.
            if (!part.isEmpty())
                parts.append(part);
        }
        contacts.push_back({ *id, parts.join(u' ') });
    }
    return contacts;
}

QJsonObject batchReadBody(const QStringList& ids, const QStringList& properties)
{
    // Ids are passed on in order and as given: duplicates stay, and an empty list makes an empty
    // inputs array.
    QJsonArray inputs;
    for (const QString& id : ids)
        inputs.append(QJsonObject { { QStringLiteral("id"), id } });
    return QJsonObject { { QStringLiteral("properties"), QJsonArray::fromStringList(properties) },
        { QStringLiteral("inputs"), inputs } };
}

bool keepsCheckedInDeal(
    const QJsonObject& properties, const std::optional<QString>& ownerID, const std::optional<QString>& state)
{
    const std::optional<QString> ticketOwner = CrmAnswer::text(properties, BoardSearch::ownerProperty);
    const bool checkedIn = CrmAnswer::text(properties, QStringLiteral("test_drive_status"))
                               .value_or(QString())
                               .toLower()
                               .contains(QLatin1String("checked"));
    // With owner 7 asked for, a deal of owner 7 stays whatever its status, and a deal of owner 9
    // stays only if its status contains "checked". With no owner asked for, a deal needs either
    // that status or some ticket owner.
    const bool byOwner
        = given(ownerID) ? (ticketOwner == ownerID || checkedIn) : (checkedIn || ticketOwner.has_value());
    if (!byOwner)
        return false;
    // The state is a further condition on top of the owner test. A deal with no state does not
    // equal the one asked for and is dropped.
    return !given(state) || CrmAnswer::text(properties, BoardSearch::stateProperty) == state;
}

QString nameWithCustomer(const QString& dealName, const std::optional<QString>& contactName)
{
    // A customer already in the deal name wins over the contact. Otherwise "K12" with contact "Ann
    // Lee" becomes "K12 - Ann Lee", the form from which HubSpotDeal::customerName reads "Ann Lee"
    // back.
    const qsizetype separator = dealName.indexOf(nameSeparator);
    if (separator >= 0 && !CrmProperties::trimmedBlanks(dealName.mid(separator + nameSeparator.size())).isEmpty())
        return dealName;
    if (!contactName || contactName->isEmpty())
        return dealName;
    return dealName + nameSeparator + *contactName;
}

} // namespace kestrove::BoardLists
