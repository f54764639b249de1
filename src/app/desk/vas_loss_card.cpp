/*
 * Builds the texts and the CRM link of one loss's card. The free functions work on a plain loss,
 * while the model holds the loss as a QVariant, unpacks it anew in each getter and hands it to
 * them. No text or link is stored, so each read reflects the loss and session of that moment.
 */
#include "vas_loss_card.h"

#include "session_view_model.h"

#include "hubspot/crm_web_link.h"

namespace kestrove {

namespace VASLossCard {

QString headline(const VASWatch::Loss& loss)
{
    const QString name = loss.customer.value_or(loss.reference);
    if (loss.kind == VASWatch::Loss::Kind::wholeDeal)
        return QStringLiteral("Deal cancelled — call ") + name;
    return loss.product + QStringLiteral(" came off — call ") + name;
}

QString whose(const VASWatch::Loss& loss)
{
    if (!loss.vehicle)
        return loss.reference;
    return loss.reference + QStringLiteral(" · ") + *loss.vehicle;
}

std::optional<QUrl> dealPage(const VASWatch::Loss& loss, const QString& portalID)
{
    return CrmWeb::recordLink(portalID, QStringLiteral("record/0-3"), loss.dealID);
}

} // namespace VASLossCard

void VASLossCardModel::setLoss(const QVariant& loss)
{
    // The same loss set again still emits changed(). All five properties notify through it, so one
    // emit refreshes the whole card.
    loss_ = loss;
    Q_EMIT changed();
}

std::optional<VASWatch::Loss> VASLossCardModel::record() const
{
    // When this gives none, the text getters return an empty string and page() an empty URL.
    return recordOf<LossRecord>(loss_);
}

QString VASLossCardModel::headline() const
{
    const std::optional<VASWatch::Loss> loss = record();
    return loss ? VASLossCard::headline(*loss) : QString();
}

QString VASLossCardModel::whose() const
{
    const std::optional<VASWatch::Loss> loss = record();
    return loss ? VASLossCard::whose(*loss) : QString();
}

QUrl VASLossCardModel::page() const
{
    const std::optional<VASWatch::Loss> loss = record();
    // An unreadable loss, a missing session and an address that cannot be formed all end as the
    // same empty QUrl.
    if (!loss || !session())
        return {};
    return VASLossCard::dealPage(*loss, session()->settings()->portalID()).value_or(QUrl());
}

QString VASLossCardModel::cost() const
{
    const std::optional<VASWatch::Loss> loss = record();
    return loss && session() ? session()->cost(*loss) : QString();
}

void VASLossCardModel::follow(SessionViewModel& session, QObject* context)
{
    // The cost is weighed against the month's pay and the plan.
    watch(session.pay(), &PayState::payChanged, context);
    watch(session.pay(), &PayState::monthMarginChanged, context);
    watch(session.build(), &BuildState::planChanged, context);
}

} // namespace kestrove
