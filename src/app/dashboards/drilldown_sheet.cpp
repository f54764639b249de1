/*
 * Shapes a drill-down, a titled list of deals with its loading and problem state, into plain
 * values for a sheet. Free functions compute the tallies, the total and the rows; the model holds
 * the drill-down and the portal ID and converts those results to strings and variant maps on each
 * read, caching nothing. body decides which state shows, and tallies, vasTotal and rows give
 * something only when it says "rows". Recorded deals come from the session, which is also asked to
 * close the sheet.
 */
#include "drilldown_sheet.h"

#include "dollar_texts.h"

#include "boards/rep_figure.h"

#include <QVariantMap>

namespace kestrove::DrilldownSheet {

using Kind = DealExtras::Finance::Kind;

std::vector<Tally> tallies(const std::vector<HubSpotDeal>& deals)
{
    // Each kind is counted in its own pass. Five deals, two in-house, one cash and two of a kind
    // not listed, give 2, 0 and 1: a zero count keeps its entry, and the counts need not add up to
    // the number of deals.
    const auto count = [&deals](Kind kind) {
        return int(std::count_if(deals.begin(), deals.end(),
            [kind](const HubSpotDeal& deal) { return deal.extras.finance.kind == kind; }));
    };
    return {
        { QStringLiteral("In-house"), count(Kind::inHouse), QStringLiteral("inHouse") },
        { QStringLiteral("BYO"), count(Kind::bringYourOwn), QStringLiteral("byoFinance") },
        { QStringLiteral("Cash"), count(Kind::cash), QStringLiteral("secondary") },
    };
}

std::optional<QString> vasTotal(const std::vector<HubSpotDeal>& deals)
{
    double total = 0;
    for (const HubSpotDeal& deal : deals)
        total += deal.extras.total.value_or(0);
    // Written as a negation so that a NaN sum is refused along with zero and negative ones. Totals
    // of 900, none and 450 add up to 1350.
    if (!(total > 0))
        return std::nullopt;
    return QStringLiteral("VAS ") + DollarTexts::dollars(total);
}

Row row(const HubSpotDeal& deal, const QSet<QString>& recordedDeals, const QString& portalID)
{
    const DealExtras& extras = deal.extras;
    Row row;
    row.id = deal.id();
    row.name = deal.customerName().value_or(deal.name);
    row.reference = deal.reference();
    row.inHouse = extras.finance.kind == Kind::inHouse;
    if (deal.vehicle) {
        row.imageURL = deal.vehicle->imageURL;
        row.description = deal.vehicle->description();
    }
    row.recorded = recordedDeals.contains(deal.id());
    row.payment = extras.paymentSummary();
    // A financed deal with no products takes the other branch: its sold list stays empty, notSold
    // is filled and nothingSold stays none.
    if (extras.sold.empty() && !extras.isFinance()) {
        QString text = QStringLiteral("Nothing sold");
        if (extras.notSoldReason)
            text += QStringLiteral(" — ") + *extras.notSoldReason;
        row.nothingSold = text;
    } else {
        for (const DealExtras::Extra& extra : extras.sold)
            row.sold << extra.name;
        row.notSold = extras.notSold().join(QStringLiteral(" · "));
    }
    if (extras.total && *extras.total > 0)
        row.vas = DollarTexts::dollars(*extras.total);
    row.link = dealURL(deal, portalID);
    return row;
}

Body body(const Drilldown& drilldown)
{
    // The order sets the precedence: loading hides a problem, and a problem hides any deals held
    // with it.
    if (drilldown.loading)
        return Body::loading;
    if (drilldown.problem)
        return Body::failed;
    return drilldown.deals.empty() ? Body::empty : Body::rows;
}

} // namespace kestrove::DrilldownSheet

namespace kestrove {

DrilldownModel::DrilldownModel(QObject* parent) : ScreenModel(parent) { }

void DrilldownModel::follow(SessionViewModel& session, QObject* context)
{
    watch(session.pay(), &PayState::recordedDealsChanged, context);
}

QVariant DrilldownModel::drilldownValue() const
{
    return drilldown_ ? QVariant::fromValue(*drilldown_) : QVariant();
}

void DrilldownModel::setDrilldown(const QVariant& drilldown)
{
    // A value that is no Drilldown, such as undefined from QML, leaves this empty and so clears
    // the drill-down held.
    std::optional<Drilldown> value;
    if (drilldown.canConvert<Drilldown>())
        value = drilldown.value<Drilldown>();
    if (value == drilldown_)
        return;
    drilldown_ = std::move(value);
    Q_EMIT changed();
}

void DrilldownModel::setPortalID(const QString& portalID)
{
    if (portalID == portalID_)
        return;
    portalID_ = portalID;
    Q_EMIT changed();
}

QString DrilldownModel::title() const
{
    return drilldown_ ? drilldown_->title : QString();
}

QString DrilldownModel::body() const
{
    // Before any drill-down is set the sheet counts as loading, not empty.
    if (!drilldown_)
        return QStringLiteral("loading");
    switch (DrilldownSheet::body(*drilldown_)) {
    case DrilldownSheet::Body::loading:
        return QStringLiteral("loading");
    case DrilldownSheet::Body::failed:
        return QStringLiteral("failed");
    case DrilldownSheet::Body::empty:
        return QStringLiteral("empty");
    case DrilldownSheet::Body::rows:
        break;
    }
    return QStringLiteral("rows");
}

QString DrilldownModel::count() const
{
    if (!drilldown_ || drilldown_->loading)
        return {};
    return QString::number(drilldown_->deals.size());
}

QString DrilldownModel::problem() const
{
    return drilldown_ ? drilldown_->problem.value_or(QString()) : QString();
}

QVariantList DrilldownModel::tallies() const
{
    QVariantList list;
    // Only a set drill-down can give "rows", so this check also guards the dereference below.
    if (body() != QLatin1String("rows"))
        return list;
    for (const DrilldownSheet::Tally& tally : DrilldownSheet::tallies(drilldown_->deals))
        list.append(QVariantMap { { "label", tally.label }, { "count", tally.count }, { "tone", tally.tone } });
    return list;
}

QString DrilldownModel::vasTotal() const
{
    if (body() != QLatin1String("rows"))
        return {};
    return DrilldownSheet::vasTotal(drilldown_->deals).value_or(QString());
}

QVariantList DrilldownModel::rows() const
{
    QVariantList list;
    if (body() != QLatin1String("rows"))
        return list;
    // Read once for all rows; without a session the set is empty and no deal is marked recorded.
    const QSet<QString> recorded = session() ? session()->pay()->recordedDeals() : QSet<QString>();
    for (const HubSpotDeal& deal : drilldown_->deals) {
        const DrilldownSheet::Row row = DrilldownSheet::row(deal, recorded, portalID_);
        list.append(QVariantMap { { "id", row.id }, { "name", row.name }, { "reference", row.reference },
            { "inHouse", row.inHouse }, { "imageURL", optionalValue(row.imageURL) },
            { "description", optionalValue(row.description) }, { "recorded", row.recorded },
            { "payment", row.payment }, { "nothingSold", optionalValue(row.nothingSold) }, { "sold", row.sold },
            { "notSold", row.notSold }, { "vas", optionalValue(row.vas) }, { "link", optionalValue(row.link) } });
    }
    return list;
}

void DrilldownModel::done()
{
    // drilldown_ is left as it is here; the session is asked to close it, and without one the call
    // does nothing.
    if (session())
        session()->closeDrilldown();
}

} // namespace kestrove
