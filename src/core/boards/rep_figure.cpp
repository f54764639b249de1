/*
 * Defines the five CRM figures kept for a rep, works out where each one's window starts, and fills
 * gaps in a new score from an earlier one. The windows are cut in the system time zone, whatever
 * zone the given time is in.
 */
#include "boards/rep_figure.h"

#include "hubspot/crm_web_link.h"
#include "hubspot/hubspot_client.h"

#include <QTimeZone>

namespace kestrove {

RepFigure::RepFigure(QString title, QString dateProperty, bool isToday, QStringList excludedStages)
    : title(std::move(title)), dateProperty(std::move(dateProperty)), isToday(isToday),
      excludedStages(std::move(excludedStages))
{
}

const RepFigure RepFigure::checkedInToday(
    QStringLiteral("Checked in today"), QStringLiteral("check_in_walk_in_date"), true, {});
const RepFigure RepFigure::soldToday(
    QStringLiteral("Sold today"), QStringLiteral("date_of_sale"), true, HubSpotClient::cancelledStages);
const RepFigure RepFigure::soldThisMonth(
    QStringLiteral("Sold this month"), QStringLiteral("date_of_sale"), false, HubSpotClient::cancelledStages);
// Returned stages are left out along with the cancelled ones, while the two sold figures leave out
// the cancelled ones alone.
const RepFigure RepFigure::deliveredThisMonth(QStringLiteral("Delivered this month"),
    QStringLiteral("actual_delivery_date"), false, HubSpotClient::cancelledStages + HubSpotClient::returnedStages);
const RepFigure RepFigure::cancelledThisMonth(
    QStringLiteral("Cancelled this month"), QStringLiteral("cancelled___return_date"), false, {});

QDateTime RepFigure::since(const QDateTime& now) const
{
    return isToday ? startOfToday(now) : startOfMonth(now);
}

QDateTime RepFigure::startOfToday(const QDateTime& now)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // startOfDay gives the first moment the day really has, which is later than 00:00 where a
    // clock change skips midnight.
    return now.toTimeZone(zone).date().startOfDay(zone);
}

QDateTime RepFigure::startOfMonth(const QDateTime& now)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDate today = now.toTimeZone(zone).date();
    const QDateTime first = QDate(today.year(), today.month(), 1).startOfDay(zone);
    return first.isValid() ? first : startOfToday(now);
}

RepScore RepScore::unknown()
{
    // Spelled out because a default RepScore holds 0 in each field, which means a known count of
    // nothing.
    return { std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt };
}

RepScore RepScore::over(const RepScore& last) const
{
    RepScore kept = *this;
    // A figure added to RepScore must be added to this list too, or its gaps stay unfilled. A
    // known 0 is kept: none over 3 gives 3, but 0 over 3 stays 0.
    for (std::optional<int> RepScore::*figure : { &RepScore::soldToday, &RepScore::soldThisMonth,
             &RepScore::deliveredThisMonth, &RepScore::checkedInToday, &RepScore::cancelledThisMonth }) {
        if (!(kept.*figure))
            kept.*figure = last.*figure;
    }
    return kept;
}

std::optional<QUrl> dealURL(const HubSpotDeal& deal, const QString& portalID)
{
    return CrmWeb::recordLink(portalID, QStringLiteral("record/0-3"), deal.id());
}

} // namespace kestrove
