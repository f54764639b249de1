#include "car_card.h"

#include "links.h"
#include "records.h"

#include "support/money_text.h"
#include "support/service_addresses.h"

namespace kestrove {

namespace CarCard {

Elements elements(const HubSpotDeal& deal, const QUrl& lotGrid)
{
    Elements card;
    card.title = deal.customerName().value_or(deal.name);
    card.reference = deal.reference();
    if (deal.stage && !deal.stage->isEmpty())
        card.stage = deal.stage;
    if (const std::optional<HubSpotDeal::Vehicle>& vehicle = deal.vehicle) {
        // Addresses come from the CRM: only web ones are shown or opened.
        if (vehicle->imageURL)
            card.photo = Links::web(vehicle->imageURL->toString());
        card.car = vehicle->description();
        card.site = vehicle->hub;
        if (card.site && Links::isWeb(lotGrid))
            card.lotGrid = lotGrid;
        if (vehicle->listingURL && Links::isWeb(*vehicle->listingURL))
            card.listing = *vehicle->listingURL;
    }
    const DealExtras& extras = deal.extras;
    card.financeChip = extras.isFinance();
    card.bundle = extras.bundleName;
    card.sold = sold(extras.total);
    if (extras.finance.isInHouse()) {
        card.financeLine = FinanceLine::mark;
        card.financeText = extras.finance.line();
    } else if (const QString summary = extras.paymentSummary(); !summary.isEmpty()) {
        card.financeLine = FinanceLine::summary;
        card.financeText = summary;
    }
    if (extras.notSoldReason)
        card.notSold = QStringLiteral("Not sold — ") + *extras.notSoldReason;
    return card;
}

std::optional<QString> sold(std::optional<double> total)
{
    if (!total || !(*total > 0))
        return std::nullopt;
    return QStringLiteral("VAS sold $") + wholeDollars(*total);
}

QUrl lotGrid()
{
    return ServiceAddresses::current().lotGrid;
}

} // namespace CarCard

namespace {

QVariant optionalText(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant();
}

} // namespace

CarCardModel::CarCardModel(QObject* parent) : QObject(parent)
{
}

void CarCardModel::setDeal(const QVariant& deal)
{
    deal_ = deal;
    const std::optional<HubSpotDeal> record = recordOf<DealRecord>(deal);
    elements_ = record ? CarCard::elements(*record, CarCard::lotGrid()) : CarCard::Elements {};
    Q_EMIT changed();
}

QVariant CarCardModel::car() const
{
    return optionalText(elements_.car);
}

QVariant CarCardModel::site() const
{
    return optionalText(elements_.site);
}

QVariant CarCardModel::stage() const
{
    return optionalText(elements_.stage);
}

QVariant CarCardModel::bundle() const
{
    return optionalText(elements_.bundle);
}

QVariant CarCardModel::sold() const
{
    return optionalText(elements_.sold);
}

QString CarCardModel::financeLine() const
{
    switch (elements_.financeLine) {
    case CarCard::FinanceLine::mark:
        return QStringLiteral("mark");
    case CarCard::FinanceLine::summary:
        return QStringLiteral("summary");
    case CarCard::FinanceLine::none:
        break;
    }
    return QStringLiteral("none");
}

QVariant CarCardModel::notSold() const
{
    return optionalText(elements_.notSold);
}

} // namespace kestrove
