/*
 * Fills views from the core's records. A view is filled once, in its constructor: plain fields are
 * copied, optional ones go through optionalValue, figures the record works out are called there
 * and stored as results, and lists of records become lists of views. The whole record is copied in
 * last, ready for recordOf to hand back. Nothing here refreshes a view afterwards, so a changed
 * record needs a new one. The repayment and commission methods take an argument from QML, so they
 * ask the held record at each call.
 */
#include "record_views.h"

namespace kestrove {
namespace {

// Builds a list rather than a map, so the given order holds and repeated labels survive: ("A",
// 300) and ("A", 200) give two objects. No pairs give an empty list, not undefined.
QVariantList amounts(const std::vector<std::pair<QString, double>>& pairs)
{
    QVariantList list;
    for (const auto& [label, amount] : pairs)
        list.append(QVariantMap { { QStringLiteral("label"), label }, { QStringLiteral("amount"), amount } });
    return list;
}

// Lets QML read a number by its text key. The key must convert to QString and the value to
// QVariant without a cast, or the call does not compile; two keys that became the same text would
// leave just the later value.
template <class Key, class Value> QVariantMap numberMap(const QMap<Key, Value>& map)
{
    QVariantMap result;
    // Iterators are used because a range-for over a QMap yields the values without their keys.
    for (auto entry = map.cbegin(); entry != map.cend(); ++entry)
        result.insert(entry.key(), entry.value());
    return result;
}

} // namespace

// The three vehicle fields test deal.vehicle before reading through it. Each is undefined both
// when the deal has no vehicle and when its vehicle lacks that detail, so QML cannot tell the two
// apart without the record. The booked hour and the arrival are worked out now and then stay
// fixed.
DealView::DealView(const HubSpotDeal& deal)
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

SalesPersonView::SalesPersonView(const SalesPerson& person)
    : id(person.id()), name(person.name), email(optionalValue(person.email)), record(person)
{
}

// The amount keeps the sign the record gave it; isCredit travels beside it and changes nothing
// here.
QuoteLineView::QuoteLineView(const QuoteLine& line)
    : label(line.label), amount(line.amount), isCredit(line.isCredit), record(line)
{
}

BundleView::BundleView(const VASBundle& bundle)
    : name(bundle.name), contents(bundle.contents), price(bundle.price), separately(bundle.separately),
      recommended(bundle.recommended), margin(bundle.margin()), saves(bundle.saves()), record(bundle)
{
}

OptionView::OptionView(const VASCatalogue::Option& option)
    : id(option.id()), product(option.product), label(option.label), price(option.price), margin(option.margin()),
      record(option)
{
}

TermView::TermView(const DriveAway::Term& term)
    : label(term.label), months(term.months), price(term.price), record(term)
{
}

// These copies are for display. The sums below read the record instead, so changing a copy would
// not change a repayment.
RepaymentView::RepaymentView(const Repayment& terms)
    : rate(terms.rate), years(terms.years), deposit(terms.deposit), record(terms)
{
}

// Gives 0 for a view made without terms, where reading through the empty optional would be
// undefined behaviour.
double RepaymentView::monthly(double price) const
{
    return record ? record->monthly(price) : 0;
}

double RepaymentView::weekly(double price) const
{
    return record ? record->weekly(price) : 0;
}

// The two maps go through numberMap, and the ladder waits for the body because its steps have no
// view class of their own.
PlanView::PlanView(const CommissionPlan& plan)
    : marginUnder(plan.marginUnder), marginOver(plan.marginOver), threshold(plan.threshold),
      vasMarginRates(numberMap(plan.vasMarginRates)), vasMarginRate(plan.vasMarginRate),
      typicalPrices(numberMap(plan.typicalPrices)), pricesIncludeGST(plan.pricesIncludeGST),
      financeIncome(plan.financeIncome), record(plan)
{
    // Steps are appended in the plan's order with no sorting: (1000, 0.1) then (5000, 0.2) gives
    // two objects, the 1000 one first.
    for (const CommissionPlan::Step& step : plan.ladder)
        ladder.append(
            QVariantMap { { QStringLiteral("margin"), step.margin }, { QStringLiteral("share"), step.share } });
}

// Takes the margin as an argument, so a screen can try any figure against the plan; an empty view
// answers 0.
double PlanView::share(double monthMargin) const
{
    return record ? record->share(monthMargin) : 0;
}

double PlanView::marginOnProduct(const QString& product, double price) const
{
    return record ? record->marginOnProduct(product, price) : 0;
}

FollowUpView::FollowUpView(const FollowUp& followUp)
    : id(followUp.id), name(followUp.name), phone(optionalValue(followUp.phone)), email(optionalValue(followUp.email)),
      checkedIn(optionalValue(followUp.checkedIn)), lastDrove(optionalValue(followUp.lastDrove)),
      status(optionalValue(followUp.status)), record(followUp)
{
}

WaitingView::WaitingView(const WaitingCustomer& waiting)
    : id(waiting.id), reference(waiting.reference), customer(optionalValue(waiting.customer)),
      vehicle(optionalValue(waiting.vehicle)), image(optionalValue(waiting.image)),
      listing(optionalValue(waiting.listing)), checkedInAt(waiting.checkedInAt),
      ownerID(optionalValue(waiting.ownerID)), state(optionalValue(waiting.state)), record(waiting)
{
}

GreetingView::GreetingView(const Team::Greeting& greeting)
    : deal(greeting.deal), at(greeting.at), rep(optionalValue(greeting.rep)), record(greeting)
{
}

// The outcome is tested by hand because QML gets its text(), not the outcome itself, which
// optionalValue would have wrapped. The state becomes text the same way, so QML compares words
// rather than enum numbers.
QueuedSessionView::QueuedSessionView(const QueuedSession& session)
    : id(session.id), recordedAt(session.recordedAt), typedReference(optionalValue(session.typedReference)),
      dealID(optionalValue(session.dealID)), salesAssociate(optionalValue(session.salesAssociate)),
      state(QueuedSession::text(session.state)), detail(optionalValue(session.detail)), attempts(session.attempts),
      outcome(session.outcome ? QVariant(session.outcome->text()) : QVariant()),
      builtVehicle(optionalValue(session.builtVehicle)), record(session)
{
}

QueueStatusView::QueueStatusView(const QueueStatus& status)
    : waiting(status.waiting), working(status.working), needingConfirmation(status.needingConfirmation),
      failed(status.failed), isIdle(status.isIdle()), summary(status.summary()), record(status)
{
}

// The headline and warning functions are written with kestrove:: because the class has fields of
// the same names, which would hide them in here. standingText has no such clash.
SummaryView::SummaryView(const SessionSummary& summary)
    : narrative(optionalValue(summary.narrative)), customerNames(summary.customerNames),
      vehicleOfInterest(optionalValue(summary.vehicleOfInterest)), outcome(optionalValue(summary.outcome)),
      nextSteps(summary.nextSteps), promises(summary.promises), vasLines(summary.vasLines()),
      standing(standingText(summary.standing)),
      standingHeadline(optionalValue(kestrove::standingHeadline(summary.standing))),
      standingWarning(optionalValue(kestrove::standingWarning(summary.standing))), record(summary)
{
}

// The kind is reduced to one flag: any kind other than wholeDeal gives false.
LossView::LossView(const VASWatch::Loss& loss)
    : id(loss.id), isWholeDeal(loss.kind == VASWatch::Loss::Kind::wholeDeal), dealID(loss.dealID),
      reference(loss.reference), customer(optionalValue(loss.customer)), vehicle(optionalValue(loss.vehicle)),
      image(optionalValue(loss.image)), product(loss.product), price(loss.price), margin(loss.margin),
      noticed(loss.noticed), lost(loss.lost()), sold(loss.sold()), record(loss)
{
}

ScoreView::ScoreView(const RepScore& score)
    : soldToday(optionalValue(score.soldToday)), soldThisMonth(optionalValue(score.soldThisMonth)),
      deliveredThisMonth(optionalValue(score.deliveredThisMonth)),
      checkedInToday(optionalValue(score.checkedInToday)), cancelledThisMonth(optionalValue(score.cancelledThisMonth)),
      record(score)
{
}

StatementLineView::StatementLineView(const CommissionStatement::Line& line)
    : label(line.label), detail(line.detail), amount(line.amount), record(line)
{
}

// The working and missed lists are empty when there is nothing to show, so QML can loop over them
// without a test, unlike car, imageURL and state.
EarningView::EarningView(const CommissionStatement::Earning& earning)
    : id(earning.id), customer(earning.customer), reference(earning.reference), car(optionalValue(earning.car)),
      imageURL(optionalValue(earning.imageURL)), carMargin(earning.carMargin), vas(earning.vas),
      finance(earning.finance), margin(earning.margin()), sold(earning.sold), state(optionalValue(earning.state)),
      working(amounts(earning.working)), missed(amounts(earning.missed)), record(earning)
{
}

// The rows are held twice, once as views with their own records and once inside the copied
// statement, so building this view costs more as the statement grows.
StatementView::StatementView(const CommissionStatement& statement)
    : cars(statement.cars), carsOverThreshold(statement.carsOverThreshold), carMargin(statement.carMargin),
      vasMargin(statement.vasMargin), financeMargin(statement.financeMargin), financed(statement.financed),
      margin(statement.margin()), lines(viewList<StatementLineView>(statement.lines)),
      deals(viewList<EarningView>(statement.deals)), byProduct(viewList<StatementLineView>(statement.byProduct)),
      share(statement.share), incentive(statement.incentive), record(statement)
{
    // With no next step the field keeps its default and QML sees undefined. Otherwise all three
    // keys are present, so one test of toNextStep covers them.
    if (statement.toNextStep)
        toNextStep = QVariantMap { { QStringLiteral("margin"), statement.toNextStep->margin },
            { QStringLiteral("worth"), statement.toNextStep->worth },
            { QStringLiteral("share"), statement.toNextStep->share } };
}

ExecutiveDayView::ExecutiveDayView(const ExecutiveBoard::Day& day)
    : date(day.date), cars(day.cars), vas(day.vas), inHouse(day.inHouse), perCar(day.perCar()), record(day)
{
}

ExecutiveSiteView::ExecutiveSiteView(const ExecutiveBoard::Site& site)
    : state(site.state), cars(site.cars), vas(site.vas), inHouse(site.inHouse), bare(site.bare), perCar(site.perCar()),
      financePenetration(optionalValue(site.financePenetration())), record(site)
{
}

ExecutiveProductView::ExecutiveProductView(const ExecutiveBoard::Product& product)
    : product(product.product), margin(product.margin), attached(product.attached), record(product)
{
}

// The best day gets a view of its own, separate from the one in days, so a screen that marks it in
// the list should match by date.
ExecutiveBoardView::ExecutiveBoardView(const ExecutiveBoard& board)
    : cars(board.cars), vas(board.vas), inHouse(board.inHouse), bare(board.bare), perCar(board.perCar()),
      financePenetration(optionalValue(board.financePenetration())), days(viewList<ExecutiveDayView>(board.days)),
      sites(viewList<ExecutiveSiteView>(board.sites)), products(viewList<ExecutiveProductView>(board.products)),
      bestDay(optionalView<ExecutiveDayView>(board.bestDay())), record(board)
{
}

VASLineView::VASLineView(const VASBoard::Line& line)
    : product(line.product), sold(line.sold), revenue(line.revenue), attachment(line.attachment), record(line)
{
}

VASRepLineView::VASRepLineView(const VASBoard::RepLine& line)
    : ownerID(line.ownerID), cars(line.cars), vas(line.vas), inHouse(line.inHouse), record(line)
{
}

// The two counts and three rates stay undefined when the board has no value for them, so a screen
// can tell unknown from 0.
VASBoardView::VASBoardView(const VASBoard& board)
    : deals(board.deals), lines(viewList<VASLineView>(board.lines)), revenue(board.revenue), bare(board.bare),
      inHouse(board.inHouse), bringYourOwn(board.bringYourOwn), online(board.online), interstate(board.interstate),
      checkedIn(optionalValue(board.checkedIn)), booked(optionalValue(board.booked)), reps(viewList<VASRepLineView>(board.reps)),
      showRate(optionalValue(board.showRate())), closingRate(optionalValue(board.closingRate())),
      financePenetration(optionalValue(board.financePenetration())), record(board)
{
}

} // namespace kestrove
