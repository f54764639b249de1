#include "records.h"

namespace kestrove {

DealRecord::DealRecord(const HubSpotDeal& deal)
    : id(deal.id()), name(deal.name), reference(deal.reference()), customerName(optionalValue(deal.customerName())),
      stage(optionalValue(deal.stage)), amount(optionalValue(deal.amount)), isClosed(deal.isClosed),
      vehicle(deal.vehicle ? optionalValue(deal.vehicle->description()) : QVariant()),
      imageURL(deal.vehicle ? optionalValue(deal.vehicle->imageURL) : QVariant()),
      listingURL(deal.vehicle ? optionalValue(deal.vehicle->listingURL) : QVariant()),
      ownerID(optionalValue(deal.ownerID)), siteState(optionalValue(deal.siteState)), isInterstate(deal.isInterstate),
      soldAt(optionalValue(deal.soldAt)), bookingSlot(optionalValue(deal.bookingSlot)),
      bookedAt(optionalValue(deal.bookedAt)), bookedHour(optionalValue(deal.bookedHour())),
      testDriveStatus(optionalValue(deal.testDriveStatus)), hasArrived(deal.hasArrived()), record(deal)
{
}

BundleRecord::BundleRecord(const VASBundle& bundle)
    : name(bundle.name), contents(bundle.contents), price(bundle.price), separately(bundle.separately),
      recommended(bundle.recommended), margin(bundle.margin()), saves(bundle.saves()), record(bundle)
{
}

OptionRecord::OptionRecord(const VASCatalogue::Option& option)
    : id(option.id()), product(option.product), label(option.label), price(option.price), margin(option.margin()),
      record(option)
{
}

TermRecord::TermRecord(const DriveAway::Term& term)
    : label(term.label), months(term.months), price(term.price), record(term)
{
}

WaitingCustomerRecord::WaitingCustomerRecord(const WaitingCustomer& waiting)
    : id(waiting.id), reference(waiting.reference), customer(optionalValue(waiting.customer)),
      vehicle(optionalValue(waiting.vehicle)), image(optionalValue(waiting.image)),
      listing(optionalValue(waiting.listing)), checkedInAt(waiting.checkedInAt),
      ownerID(optionalValue(waiting.ownerID)), state(optionalValue(waiting.state)), record(waiting)
{
}

QueuedSessionRecord::QueuedSessionRecord(const QueuedSession& session)
    : id(session.id), recordedAt(session.recordedAt), typedReference(optionalValue(session.typedReference)),
      dealID(optionalValue(session.dealID)), salesAssociate(optionalValue(session.salesAssociate)),
      state(QueuedSession::text(session.state)), detail(optionalValue(session.detail)), attempts(session.attempts),
      outcome(session.outcome ? QVariant(session.outcome->text()) : QVariant()),
      builtVehicle(optionalValue(session.builtVehicle)), record(session)
{
}

LossRecord::LossRecord(const VASWatch::Loss& loss)
    : id(loss.id), isWholeDeal(loss.kind == VASWatch::Loss::Kind::wholeDeal), dealID(loss.dealID),
      reference(loss.reference), customer(optionalValue(loss.customer)), vehicle(optionalValue(loss.vehicle)),
      image(optionalValue(loss.image)), product(loss.product), price(loss.price), margin(loss.margin),
      noticed(loss.noticed), lost(loss.lost()), sold(loss.sold()), record(loss)
{
}

} // namespace kestrove
