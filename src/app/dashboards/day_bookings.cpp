#include "day_bookings.h"

#include "date_texts.h"
#include "links.h"

#include "audio/customer_bench.h"
#include "audio/session_recorder.h"
#include "boards/rep_figure.h"

#include <QUrl>

#include <algorithm>

namespace kestrove::DayBookings {

Shown shown(const std::vector<HubSpotDeal>& held, const std::optional<QDateTime>& heldDay, bool dayLoading,
    const std::optional<QString>& dayProblem, const QDateTime& wantedDay, bool readable)
{
    Shown result;
    const bool ours = heldDay && *heldDay == wantedDay;
    if (ours)
        result.deals = held;
    if (result.deals.empty() && !dayLoading)
        result.problem = dayProblem;
    // Until ours arrives (another day's list held, or none yet) nothing is known of our day; a
    // failed read of ours leaves it so too, and then the problem is what shows.
    result.unread = readable && !ours && !result.problem;
    result.loading = dayLoading || result.unread;
    return result;
}

qsizetype arrived(const std::vector<HubSpotDeal>& deals)
{
    return std::count_if(deals.begin(), deals.end(), [](const HubSpotDeal& deal) { return deal.hasArrived(); });
}

QString nameOr(const HubSpotDeal& deal, const QString& fallback)
{
    return deal.customerName().value_or(fallback);
}

namespace {

QUrl web(const std::optional<QUrl>& url)
{
    return url && Links::isWeb(*url) ? *url : QUrl();
}

} // namespace

QVariantMap row(const HubSpotDeal& deal, const QString& portalID)
{
    const std::optional<HubSpotDeal::Vehicle>& vehicle = deal.vehicle;
    return {
        { QStringLiteral("deal"), QVariant::fromValue(DealRecord(deal)) },
        { QStringLiteral("id"), deal.id() },
        { QStringLiteral("reference"), deal.reference() },
        { QStringLiteral("image"), web(vehicle ? vehicle->imageURL : std::nullopt) },
        { QStringLiteral("listing"), web(vehicle ? vehicle->listingURL : std::nullopt) },
        { QStringLiteral("description"), optionalValue(vehicle ? vehicle->description() : std::nullopt) },
        { QStringLiteral("dealPage"), optionalValue(dealURL(deal, portalID)) },
        { QStringLiteral("arrived"), deal.hasArrived() },
    };
}

void start(SessionViewModel& session, const HubSpotDeal& deal)
{
    if (session.bench().isRecording())
        return;
    const QString reference = deal.reference();
    session.desk()->setManualEntry(reference);
    session.addCustomer(reference, false);
}

} // namespace kestrove::DayBookings

namespace kestrove {

BookedDayModel::BookedDayModel(QObject* parent) : ClockedModel(parent)
{
    connect(this, &ScreenModel::sessionChanged, this, &BookedDayModel::canStartChanged);
}

bool BookedDayModel::canStart() const
{
    return session() && !session()->recorder().isRecording();
}

void BookedDayModel::start(const QVariant& deal)
{
    if (const std::optional<HubSpotDeal> booked = recordOf<DealRecord>(deal); booked && session())
        DayBookings::start(*session(), *booked);
}

QDateTime BookedDayModel::wantedDay() const
{
    return DateTexts::startOfDay(now(), zone());
}

DayBookings::Shown BookedDayModel::shown() const
{
    if (!session())
        return {};
    const FloorState& floor = *session()->floor();
    return DayBookings::shown(floor.dayBookings(), floor.dayOfBookings(), floor.dayLoading(), floor.dayProblem(),
        wantedDay(), session()->repReadable());
}

bool BookedDayModel::repChosen() const
{
    return session() && !session()->settings()->ownerID().isEmpty();
}

void BookedDayModel::follow(SessionViewModel& session, QObject* context)
{
    FloorState* floor = session.floor();
    watch(floor, &FloorState::dayBookingsChanged, context);
    watch(floor, &FloorState::dayOfBookingsChanged, context);
    watch(floor, &FloorState::dayLoadingChanged, context);
    watch(floor, &FloorState::dayProblemChanged, context);
    watch(session.settings(), &SettingsState::ownerIDChanged, context);
    watch(session.readiness(), &ReadinessState::hubSpotTokenChanged, context);
    connect(&session.recorder(), &SessionRecorder::isRecordingChanged, context, [this] { Q_EMIT canStartChanged(); });
}

} // namespace kestrove
