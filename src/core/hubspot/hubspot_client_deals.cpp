// Reading deals: the full property list, the one parser of CRM deal objects, the one reader of CRM
// dates, a deal by its id.

#include "hubspot/crm_answer.h"
#include "hubspot/hubspot_client.h"
#include "support/rfc3339.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace kestrove {
namespace {

using CrmAnswer::text;

// Absent text and text that is no date both end as nullopt, so callers cannot tell the two apart.
std::optional<QDateTime> dateOf(const std::optional<QString>& text)
{
    return text ? HubSpotClient::date(*text) : std::nullopt;
}

// A web address only when the text reads as one.
std::optional<QUrl> address(const QString& text)
{
    // Strict mode refuses text that Qt's tolerant mode would repair, such as an address with a raw
    // space in it.
    const QUrl url(text, QUrl::StrictMode);
    return !text.isEmpty() && url.isValid() ? std::optional(url) : std::nullopt;
}

std::optional<QUrl> firstImage(const std::optional<QString>& images)
{
    if (!images)
        return std::nullopt;
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    // Skipping empty parts lets ";;a.jpg,b.jpg" yield "a.jpg". A part made of spaces is not empty:
    // " ,a.jpg" gives " " first, which trims to nothing and ends as no image.
    const QStringList pieces = images->split(separators, Qt::SkipEmptyParts);
    return pieces.isEmpty() ? std::nullopt : address(pieces.first().trimmed());
}

bool closed(const QJsonObject& properties, const std::optional<QString>& stage)
{
    // The flag may arrive as a JSON boolean or as text, and either form settles the matter: any
    // text other than exactly "true" means open. Only when the flag is neither does the stage
    // decide, so a stage "closedwon" then counts as closed.
    const QJsonValue flag = properties.value(QLatin1String("hs_is_closed"));
    if (flag.isBool())
        return flag.toBool();
    if (flag.isString())
        return flag.toString() == QLatin1String("true");
    return stage && stage->toLower().contains(QLatin1String("closed"));
}

std::optional<HubSpotDeal::Vehicle> vehicleOf(const QJsonObject& properties)
{
    const std::optional<QString> listing = text(properties, QStringLiteral("vehicle_url"));
    HubSpotDeal::Vehicle vehicle(text(properties, QStringLiteral("vehicle_make")),
        text(properties, QStringLiteral("vehicle_variant")), text(properties, QStringLiteral("vehicle_year")),
        firstImage(text(properties, QStringLiteral("car_images"))), listing ? address(*listing) : std::nullopt,
        text(properties, QStringLiteral("vehicle_location")),
        text(properties, QStringLiteral("vehicle_current_address")));
    // One of description, picture or listing is enough to keep the vehicle. With none of them the
    // deal carries no vehicle at all, which spares callers a check for an empty one.
    if (!vehicle.description() && !vehicle.imageURL && !vehicle.listingURL)
        return std::nullopt;
    return vehicle;
}

} // namespace

const QStringList& HubSpotClient::dealProperties()
{
    // Built once, on the first call, so the returned reference stays valid while the program runs.
    // The CRM returns just the properties a request names; one that deal() reads but no list names
    // would parse as absent.
    static const QStringList names = [] {
        QStringList list { "dealname", "dealstage", "amount", "hs_is_closed", "hs_lastmodifieddate", "vehicle_make",
            "vehicle_variant", "vehicle_year", "car_images", "vehicle_url", "appointment_id", "vehicle_location",
            "vehicle_current_address", "td_confirmation_call___1_hr_before_td" };
        list += DealExtras::properties();
        list += DriveAway::properties();
        list += QStringLiteral("stock_id");
        return list;
    }();
    return names;
}

// Tries three forms in turn: a count of milliseconds since 1970, an RFC 3339 moment, then a bare
// day. Text that fits none gives nullopt.
std::optional<QDateTime> HubSpotClient::date(const QString& text)
{
    // \z, not $: a trailing line break is not part of a date.
    static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?\z)"));
    static const QRegularExpression day(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})\z)"));
    if (decimal.match(text).hasMatch()) {
        // "1714521600000" becomes 2024-05-01 00:00 UTC, and exponent forms such as "1.7145216e12"
        // give the same. A short number like "20240501" lies below the lower bound and falls
        // through to the other forms.
        const double milliseconds = text.toDouble();
        // Up to year 9999: beyond that no date is meant.
        if (milliseconds > 1e9 && milliseconds < 253402300800000.0)
            return QDateTime::fromMSecsSinceEpoch(std::llround(milliseconds), QTimeZone::utc());
    }
    if (std::optional<QDateTime> moment = parseRfc3339(text))
        return moment;
    if (const QRegularExpressionMatch match = day.match(text); match.hasMatch()) {
        // The pattern checks only the digits, so "2024-02-30" gets this far and is refused by
        // isValid(). A real day becomes its midnight in UTC.
        const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
        if (date.isValid())
            return QDateTime(date, QTime(0, 0), QTimeZone::utc());
    }
    return std::nullopt;
}

std::optional<HubSpotDeal> HubSpotClient::deal(const QJsonObject& object)
{
    // A text id is the one thing a deal must have; a numeric or missing id gives nullopt. Missing
    // properties merely leave their fields empty or at a fallback.
    const QJsonValue idValue = object.value(QLatin1String("id"));
    if (!idValue.isString())
        return std::nullopt;
    const QString id = idValue.toString();
    const QJsonObject properties = object.value(QLatin1String("properties")).toObject();

    const std::optional<QString> stage = text(properties, QStringLiteral("dealstage"));
    const std::optional<QString> appointment = CrmAnswer::idText(properties.value(QStringLiteral("appointment_id")));
    // The CRM sends its modification time with milliseconds; the strict reader takes both forms.
    const std::optional<QString> modified = text(properties, QStringLiteral("hs_lastmodifieddate"));

    // A deal without a name is called after its id, for example "Deal 42". The modification time
    // is read as RFC 3339 only, without the millisecond form that date() also accepts.
    HubSpotDeal deal(id, text(properties, QStringLiteral("dealname")).value_or(QStringLiteral("Deal ") + id), stage,
        text(properties, QStringLiteral("amount")), closed(properties, stage),
        modified ? parseRfc3339(*modified) : std::nullopt, vehicleOf(properties), appointment);
    deal.ownerID = text(properties, QStringLiteral("ticket_owner"));
    deal.siteState = text(properties, QStringLiteral("car_location_at_time_of_sale"));
    // Only "yes", in upper or lower case, sets this; a missing value counts as no.
    deal.isInterstate = text(properties, QStringLiteral("interstate_sale_yesno")).value_or(QString()).toLower()
        == QLatin1String("yes");
    deal.soldAt = dateOf(text(properties, QStringLiteral("date_of_sale")));
    // The slot properties are tried in order and the first one present wins. The assignment inside
    // the condition is intended: if none is present, bookingSlot ends up empty.
    for (const char* slot : { "test_drive_booking_time", "td_booking_slot", "td_booking_slot_time" }) {
        if ((deal.bookingSlot = text(properties, QLatin1String(slot))))
            break;
    }
    // The CRM holds the reminder call, an hour before the drive.
    if (const auto call = dateOf(text(properties, QStringLiteral("td_confirmation_call___1_hr_before_td"))))
        deal.bookedAt = call->addSecs(3600);
    deal.testDriveStatus = text(properties, QStringLiteral("test_drive_status"));
    deal.extras = DealExtras::read(properties);
    deal.driveAway = DriveAway::from(properties);
    return deal;
}

QCoro::Task<HubSpotDeal> HubSpotClient::deal(QString id) const
{
    const QString path = QStringLiteral("crm/v3/objects/deals/") + segment(id, QStringLiteral("Deal"));
    const Query query { { QStringLiteral("properties"), dealProperties().join(u',') } };
    QJsonObject answer;
    try {
        answer = co_await get(path, query);
    } catch (const HubSpotError& error) {
        // Only a 404 from the CRM means the deal does not exist. Other failures pass on unchanged,
        // so a caller can tell a missing deal from a failed read.
        if (error.kind() == HubSpotError::Kind::api && error.status() == 404)
            throw HubSpotError::notFound(QStringLiteral("Deal ") + id);
        throw;
    }
    // This picks the static overload that parses a JSON object. An answer it cannot parse is
    // reported the same way as a 404.
    std::optional<HubSpotDeal> found = deal(answer);
    if (!found)
        throw HubSpotError::notFound(QStringLiteral("Deal ") + id);
    co_return std::move(*found);
}

} // namespace kestrove
