// Who needs a rep's attention: contacts to follow up, customers waiting on the floor, and deals
// resting in the conducted-test-drive stage.

#include "hubspot/board_search.h"
#include "hubspot/crm_answer.h"
#include "hubspot/hubspot_client.h"

#include <algorithm>

namespace kestrove {

namespace {

// The 64-bit type matters: a window in days times this is computed in 64 bits, where 30000 days,
// or 2592000000 seconds, would overflow an int.
constexpr qint64 daySeconds = 86400;

// A property's value when it is a non-empty text.
std::optional<QString> propertyText(const QJsonObject& properties, const QString& name)
{
    std::optional<QString> value = CrmAnswer::text(properties, name);
    return CrmAnswer::given(value) ? value : std::nullopt;
}

std::optional<QDateTime> propertyDate(const QJsonObject& properties, const QString& name)
{
    const std::optional<QString> value = propertyText(properties, name);
    return value ? HubSpotClient::date(*value) : std::nullopt;
}

FollowUp followUp(const QString& id, const QJsonObject& properties)
{
    // Only the parts that exist are joined, so a contact with just a last name gets no leading
    // space. With neither part the email stands in, and after that "Unnamed".
    QStringList names;
    for (const char* key : { "firstname", "lastname" }) {
        if (const std::optional<QString> part = propertyText(properties, QLatin1String(key)))
            names << *part;
    }
    const std::optional<QString> email = propertyText(properties, QStringLiteral("email"));
    QString name = names.join(QLatin1Char(' '));
    if (name.isEmpty())
        name = email.value_or(QStringLiteral("Unnamed"));
    // The mobile number is preferred. An empty one counts as absent, so it does not block the
    // other number.
    std::optional<QString> phone = propertyText(properties, QStringLiteral("mobilephone"));
    if (!phone)
        phone = propertyText(properties, QStringLiteral("phone"));
    return { id, name, phone, email, propertyDate(properties, QStringLiteral("check_in_walk_in_date")),
        propertyDate(properties, QStringLiteral("latest_td_conducted_date")),
        propertyText(properties, QStringLiteral("customer_status__active_inactive_")) };
}

bool isConductedTestDrive(const QString& label)
{
    // "Test Drive Conducted" and "Conducted (TD)" match. "Interstate Test Drive Conducted" is
    // ruled out, and "TD Conducted" fails because the short form counts only in brackets.
    const QString lower = label.toLower();
    return !lower.contains(QLatin1String("interstate")) && lower.contains(QLatin1String("conducted"))
        && (lower.contains(QLatin1String("test drive")) || lower.contains(QLatin1String("(td)")));
}

} // namespace

QCoro::Task<HubSpotClient::FollowUps> HubSpotClient::followUps(QString ownerID, int within, int limit) const
{
    using namespace BoardSearch;
    const QString checkIn = QStringLiteral("check_in_walk_in_date");
    // The window slides with the clock and does not start at midnight: `within` 7 reaches back
    // exactly 604800 seconds.
    const QDateTime start = clock().addSecs(-within * daySeconds);
    // The last filter asks whether the property is set at all, so any value in it, whatever it
    // says, takes the contact off the list.
    const QJsonArray filters { eq(QStringLiteral("hubspot_owner_id"), ownerID), gte(checkIn, epochMilliseconds(start)),
        notHasProperty(QStringLiteral("bc_done_")) };
    const QStringList properties { "firstname", "lastname", "phone", "mobilephone", "email", checkIn,
        "latest_td_conducted_date", "customer_status__active_inactive_" };
    // Oldest check-in first, so when `limit` cuts the list, the most recent check-ins are the ones
    // left out.
    const QJsonObject search = body({ group(filters) }, properties, { ascending(checkIn) }, limit);
    const QJsonObject answer = co_await sendJson(QByteArrayLiteral("POST"), contactSearch, search);

    FollowUps found;
    for (const QJsonObject& contact : CrmAnswer::results(answer)) {
        const QJsonValue id = contact.value(QStringLiteral("id"));
        if (id.isString())
            found.people.push_back(followUp(id.toString(), contact.value(QStringLiteral("properties")).toObject()));
    }
    // The CRM's total can exceed the people listed, since `limit` bounds only the rows. Without a
    // total the count is that of the contacts kept, leaving out those without a text id.
    found.total = CrmAnswer::wholeNumber(answer.value(QStringLiteral("total")))
                      .value_or(static_cast<qint64>(found.people.size()));
    co_return found;
}

QCoro::Task<std::vector<HubSpotClient::Waiting>> HubSpotClient::waitingNow(int limit) const
{
    using namespace BoardSearch;
    // The deal property has no underscore between "in" and "walk", unlike the contact's.
    const QString checkIn = QStringLiteral("check_inwalk_in_date");
    // The day begins at midnight in this machine's time zone, not in UTC. startOfDay() also copes
    // with days on which a clock change skips midnight.
    const QDateTime todayStart = clock().toLocalTime().date().startOfDay();
    const QJsonArray filters { eq(QStringLiteral("test_drive_status"), QStringLiteral("Checked-In")),
        gte(checkIn, epochMilliseconds(todayStart)) };
    // A narrower list than dealProperties(), with the check-in time and address added. Deal fields
    // whose properties are not named here, such as the amount, stay empty after parsing.
    const QStringList properties { "dealname", "hs_is_closed", "ticket_owner", "vehicle_make", "vehicle_variant",
        "vehicle_year", "car_images", "vehicle_url", "car_location_at_time_of_sale", checkIn, "td_address" };
    const QJsonObject search = body({ group(filters) }, properties, { ascending(checkIn) }, limit);
    const QJsonObject answer = co_await sendJson(QByteArrayLiteral("POST"), dealSearch, search);

    std::vector<Waiting> waiting;
    for (const QJsonObject& record : CrmAnswer::results(answer)) {
        const std::optional<HubSpotDeal> deal = HubSpotClient::deal(record);
        const QJsonObject properties = record.value(QStringLiteral("properties")).toObject();
        const std::optional<QDateTime> checkedInAt = propertyDate(properties, checkIn);
        // The check-in time is dereferenced below, so a record whose date cannot be read is
        // dropped along with those that do not parse as deals.
        if (!deal || !checkedInAt)
            continue;
        const std::optional<HubSpotDeal::Vehicle>& vehicle = deal->vehicle;
        // The state found in the test drive address comes first; the deal's own site state is used
        // only when the address yields none.
        std::optional<QString> state = stateInAddress(propertyText(properties, QStringLiteral("td_address")));
        if (!state)
            state = deal->siteState;
        waiting.push_back({ deal->id(), deal->reference(), deal->customerName(),
            vehicle ? vehicle->description() : std::nullopt, vehicle ? vehicle->imageURL : std::nullopt,
            vehicle ? vehicle->listingURL : std::nullopt, *checkedInAt, deal->ownerID, state });
    }
    co_return waiting;
}

QCoro::Task<HubSpotClient::AwaitingDeposit> HubSpotClient::awaitingDeposit(QString ownerID, int within, int limit) const
{
    using namespace BoardSearch;
    const HubSpotClient self = *this;
    // The stage's id has to be known before the search can be built, so the two requests run one
    // after the other. `chosen` points into this vector, which must therefore live until the label
    // is copied at the end.
    const std::vector<Stage> pipeline = co_await self.stages(QStringLiteral("default"));
    // The first matching stage in the pipeline's order is used; deals in a later stage that also
    // matches are not looked for.
    const auto chosen = std::find_if(
        pipeline.begin(), pipeline.end(), [](const Stage& stage) { return isConductedTestDrive(stage.label); });
    // Without such a stage no search is sent, and the result is an empty list.
    if (chosen == pipeline.end())
        co_return AwaitingDeposit {};

    const QString lastModified = QStringLiteral("hs_lastmodifieddate");
    const QDateTime start = self.clock().addSecs(-within * daySeconds);
    const QJsonArray filters { eq(ownerProperty, ownerID), eq(QStringLiteral("dealstage"), chosen->id),
        notHasProperty(QStringLiteral("cancelled___return_date")), gte(lastModified, epochMilliseconds(start)) };
    // Deals untouched for longest come first. The order and the window follow the last
    // modification of any kind, not the moment the deal entered the stage.
    const QJsonObject search = body({ group(filters) }, dealProperties(), { ascending(lastModified) }, limit);
    const QJsonObject answer = co_await self.sendJson(QByteArrayLiteral("POST"), dealSearch, search);

    // The total starts at 0 and is set just below. If three rows come without a total and one does
    // not parse, the list holds two deals and the total says 3.
    AwaitingDeposit found { CrmAnswer::deals(answer), 0, chosen->label };
    // Without a total, unreadable results still count.
    found.total = CrmAnswer::wholeNumber(answer.value(QStringLiteral("total")))
                      .value_or(static_cast<qint64>(CrmAnswer::results(answer).size()));
    co_return found;
}

} // namespace kestrove
