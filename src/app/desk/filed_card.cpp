/*
 * Holds one filed visit and derives from it, on each read, what its card and write-up sheet show.
 * A single signal, filedChanged, tells bindings to read again when the visit or the portal id is
 * set. Attaching a session copies the portal id from its settings; closing needs that session,
 * while opening the page needs only the deal and the id.
 */
#include "filed_card.h"

#include "links.h"
#include "session_view_model.h"

#include "boards/rep_figure.h"

namespace kestrove {

namespace FiledCard {

QString displayName(const HubSpotDeal& deal)
{
    return deal.customerName().value_or(deal.name);
}

bool showsWriteUp(const SessionSummary& summary)
{
    return summary.narrative && !summary.narrative->isEmpty();
}

} // namespace FiledCard

void FiledModel::setFiled(const QVariant& filed)
{
    // A value of another type, such as undefined, leaves the visit already held in place and
    // raises no signal.
    if (!filed.canConvert<RecentlyFiled>())
        return;
    filed_ = filed.value<RecentlyFiled>();
    Q_EMIT filedChanged();
}

void FiledModel::setPortalID(const QString& portalID)
{
    if (portalID_ == portalID)
        return;
    portalID_ = portalID;
    Q_EMIT filedChanged();
}

void FiledModel::follow(SessionViewModel& session, QObject*)
{
    // The account is named once per run.
    setPortalID(session.settings()->portalID());
}

QString FiledModel::displayName() const
{
    return FiledCard::displayName(filed_.deal);
}

QString FiledModel::description() const
{
    if (!filed_.deal.vehicle)
        return {};
    return filed_.deal.vehicle->description().value_or(QString());
}

QString FiledModel::reference() const
{
    return filed_.deal.reference();
}

QString FiledModel::outcome() const
{
    return filed_.summary.outcome.value_or(QString());
}

bool FiledModel::hasOutcome() const
{
    // Tells a missing outcome from one stored as empty text, which outcome() returns alike.
    return filed_.summary.outcome.has_value();
}

QString FiledModel::image() const
{
    if (!filed_.deal.vehicle || !filed_.deal.vehicle->imageURL)
        return {};
    return Links::web(filed_.deal.vehicle->imageURL->toString());
}

bool FiledModel::showsWriteUp() const
{
    return FiledCard::showsWriteUp(filed_.summary);
}

QVariant FiledModel::narrative() const
{
    // A missing narrative becomes undefined in QML, while an empty one stays an empty string;
    // showsWriteUp() is false for both.
    return filed_.summary.narrative ? QVariant(*filed_.summary.narrative) : QVariant();
}

QString FiledModel::page() const
{
    const std::optional<QUrl> url = dealURL(filed_.deal, portalID_);
    return url ? url->toString(QUrl::FullyEncoded) : QString();
}

void FiledModel::close()
{
    if (!session())
        return;
    session()->removeRecentlyFiled(filed_.id);
}

bool FiledModel::openPage() const
{
    const std::optional<QUrl> url = dealURL(filed_.deal, portalID_);
    // Without an address nothing is opened and the result is false.
    return url && Links::shared()->open(*url);
}

} // namespace kestrove
