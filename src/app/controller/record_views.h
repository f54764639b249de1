/*
 * Gives QML value types to read the core's records through, with the helpers that build and unwrap
 * them. A record goes into a view's constructor, the view goes to QML inside a QVariant, and
 * recordOf takes the record out again when QML passes the view back. Views are copied as values
 * and have no change signals, so a screen follows the core only by being given new views. Each
 * class also has an empty form, with default fields and no record, which QVariant needs in order
 * to produce one by value. The metatype declarations at the end name the classes to Qt.
 */
#pragma once

// How the core's records reach QML: each through a read-only gadget view of its own, made from the
// record and holding a copy of it (`record`), so that a view QML hands back to an operation gives
// the C++ record again. A view's properties are the record's fields in QML's types: an optional
// field is a QVariant that is undefined when it is absent; a date is a QDateTime; a nested record
// is its view; a list is a QVariantList of views. A screen that needs a field a view does not
// show yet adds a property here.

#include "accounts/team.h"
#include "boards/commission_statement.h"
#include "boards/executive_board.h"
#include "boards/rep_figure.h"
#include "boards/vas_board.h"
#include "boards/vas_watch.h"
#include "deal/commission_plan.h"
#include "deal/drive_away.h"
#include "deal/hubspot_deal.h"
#include "deal/quote_line.h"
#include "deal/repayment.h"
#include "deal/vas_bundle.h"
#include "deal/vas_catalogue.h"
#include "hubspot/follow_up.h"
#include "hubspot/sales_person.h"
#include "hubspot/waiting_customer.h"
#include "notes/session_summary.h"
#include "pipeline/queue_status.h"
#include "pipeline/queued_session.h"

#include <QDateTime>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace kestrove {

// An optional value as QML sees it: undefined when absent.
template <class T> QVariant optionalValue(const std::optional<T>& value)
{
    // An invalid QVariant is what QML reads as undefined. A value that is present stays itself
    // even when it is zero or empty: an optional holding 0 gives 0, an empty optional gives
    // undefined.
    return value ? QVariant::fromValue(*value) : QVariant();
}

// A list of records as a QVariantList of their views.
template <class View, class Record> QVariantList viewList(const std::vector<Record>& records)
{
    // The caller names the view and the compiler works out the record, as in
    // viewList<EarningView>(statement.deals). Order is kept, and no records give an empty list
    // rather than undefined.
    QVariantList list;
    // The cast turns the vector's unsigned size into Qt's signed one; reserving first saves the
    // list from growing step by step.
    list.reserve(qsizetype(records.size()));
    // The view is made by name because its constructor is explicit. Each one copies its record, so
    // the list stays good after the vector is gone.
    for (const Record& record : records)
        list.append(QVariant::fromValue(View(record)));
    return list;
}

// A map of records by text as a QVariantMap of their views under the same keys.
template <class View, class Record> QVariantMap viewMap(const QMap<QString, Record>& records)
{
    // A QVariantMap is sorted by key, as the source map is, so QML walks the entries in key order.
    // Keys are unique in the source, so no view replaces another.
    QVariantMap views;
    // The iterator gives both key and value, where a range-for would give the value alone.
    for (auto record = records.cbegin(); record != records.cend(); ++record)
        views.insert(record.key(), QVariant::fromValue(View(record.value())));
    return views;
}

// A list of gadget values (the controller's own value types) as a QVariantList.
template <class Value> QVariantList valueList(const std::vector<Value>& values)
{
    // Unlike viewList, this wraps the values as they are, with no view made and no record added,
    // so the value type must itself be known to Qt's metatype system.
    QVariantList list;
    list.reserve(qsizetype(values.size()));
    for (const Value& value : values)
        list.append(QVariant::fromValue(value));
    return list;
}

// An optional record as its view, or undefined.
template <class View, class Record> QVariant optionalView(const std::optional<Record>& record)
{
    // The record is read only once it is known to be there. Making the View by name picks its
    // explicit constructor.
    return record ? QVariant::fromValue(View(*record)) : QVariant();
}

// The record held by a view that QML handed back; none when the value is not such a view.
template <class View> auto recordOf(const QVariant& value) -> decltype(View().record)
{
    // Undefined or a value of some unrelated type ends here with an empty optional. The return
    // type is that of the view's record field, already an optional, so {} means no record.
    if (!value.canConvert<View>())
        return {};
    // A view built by its default constructor passes the test above yet still gives an empty
    // optional, so callers must check the result in either case. The record returned is the
    // caller's own and does not depend on the view in QML.
    return value.value<View>().record;
}

// A deal as a screen shows it, with the vehicle flattened into description, image and listing so
// that QML need not reach through a vehicle that may be absent.
class DealView {
    // Q_GADGET gives a plain value class properties without making it a QObject, so it can be
    // copied. QML_ANONYMOUS makes the type known to QML but not creatable there by name. MEMBER
    // ties a property straight to the field, so a field renamed below must be renamed in its
    // property too. The other views follow the same pattern.
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString reference MEMBER reference CONSTANT)
    Q_PROPERTY(QVariant customerName MEMBER customerName CONSTANT)
    Q_PROPERTY(QVariant stage MEMBER stage CONSTANT)
    Q_PROPERTY(QVariant amount MEMBER amount CONSTANT)
    Q_PROPERTY(bool isClosed MEMBER isClosed CONSTANT)
    Q_PROPERTY(QVariant vehicle MEMBER vehicle CONSTANT)
    Q_PROPERTY(QVariant imageURL MEMBER imageURL CONSTANT)
    Q_PROPERTY(QVariant listingURL MEMBER listingURL CONSTANT)
    Q_PROPERTY(QVariant ownerID MEMBER ownerID CONSTANT)
    Q_PROPERTY(QVariant siteState MEMBER siteState CONSTANT)
    Q_PROPERTY(bool isInterstate MEMBER isInterstate CONSTANT)
    Q_PROPERTY(QVariant soldAt MEMBER soldAt CONSTANT)
    Q_PROPERTY(QVariant bookingSlot MEMBER bookingSlot CONSTANT)
    Q_PROPERTY(QVariant bookedAt MEMBER bookedAt CONSTANT)
    Q_PROPERTY(QVariant bookedHour MEMBER bookedHour CONSTANT)
    Q_PROPERTY(QVariant testDriveStatus MEMBER testDriveStatus CONSTANT)
    Q_PROPERTY(bool hasArrived MEMBER hasArrived CONSTANT)

public:
    // Makes the empty view. Fields with no initial value of their own start as empty text or
    // undefined, while numbers and flags need the defaults written beside them.
    DealView() = default;
    // Explicit, so a record does not turn into a view unnoticed, with the copying that involves.
    explicit DealView(const HubSpotDeal& deal);

    QString id;
    QString name;
    QString reference;
    QVariant customerName;
    QVariant stage;
    QVariant amount;
    bool isClosed = false;
    QVariant vehicle; // "year make variant"
    QVariant imageURL;
    QVariant listingURL;
    QVariant ownerID;
    QVariant siteState;
    bool isInterstate = false;
    QVariant soldAt;
    QVariant bookingSlot;
    QVariant bookedAt;
    // Worked out by the deal's bookedHour() when the view is made, and undefined when that gives
    // nothing.
    QVariant bookedHour;
    QVariant testDriveStatus;
    bool hasArrived = false;
    // Not a property, so QML carries it without seeing it. It is optional so that the empty view
    // can exist without a deal to hold.
    std::optional<HubSpotDeal> record;
};

// A sales person for QML. The email is the one field that may be undefined, so a screen should
// test it before use.
class SalesPersonView {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QVariant email MEMBER email CONSTANT)

public:
    SalesPersonView() = default;
    explicit SalesPersonView(const SalesPerson& person);

    QString id;
    QString name;
    QVariant email;
    std::optional<SalesPerson> record;
};

// One line of a quote. A screen that draws credits differently should go by isCredit, since no
// sign is changed on the way here.
class QuoteLineView {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(double amount MEMBER amount CONSTANT)
    Q_PROPERTY(bool isCredit MEMBER isCredit CONSTANT)

public:
    QuoteLineView() = default;
    explicit QuoteLineView(const QuoteLine& line);

    QString label;
    double amount = 0;
    bool isCredit = false;
    std::optional<QuoteLine> record;
};

// A bundle with its margin and saving already worked out by the record, so QML does no pricing of
// its own.
class BundleView {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QStringList contents MEMBER contents CONSTANT)
    Q_PROPERTY(double price MEMBER price CONSTANT)
    Q_PROPERTY(double separately MEMBER separately CONSTANT)
    Q_PROPERTY(bool recommended MEMBER recommended CONSTANT)
    Q_PROPERTY(double margin MEMBER margin CONSTANT)
    Q_PROPERTY(double saves MEMBER saves CONSTANT)

public:
    BundleView() = default;
    explicit BundleView(const VASBundle& bundle);

    // The view has no id, so a screen that must act on a bundle should pass the view back and let
    // recordOf find the record.
    QString name;
    QStringList contents;
    double price = 0;
    double separately = 0;
    bool recommended = false;
    double margin = 0;
    double saves = 0;
    std::optional<VASBundle> record;
};

// One choice from the catalogue. The id and margin are results of the option's own methods, taken
// when the view is made.
class OptionView {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString product MEMBER product CONSTANT)
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(double price MEMBER price CONSTANT)
    Q_PROPERTY(double margin MEMBER margin CONSTANT)

public:
    OptionView() = default;
    explicit OptionView(const VASCatalogue::Option& option);

    QString id;
    QString product;
    QString label;
    double price = 0;
    double margin = 0;
    std::optional<VASCatalogue::Option> record;
};

// One drive-away term, with its length in whole months and a price. No field is optional, so QML
// can read all of them without a test.
class TermView {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(int months MEMBER months CONSTANT)
    Q_PROPERTY(double price MEMBER price CONSTANT)

public:
    TermView() = default;
    explicit TermView(const DriveAway::Term& term);

    QString label;
    int months = 0;
    double price = 0;
    std::optional<DriveAway::Term> record;
};

// Repayment terms that QML can also put a price to. The fields show the terms, while the methods
// pass the work to the held record, so the sums are kept in one place.
class RepaymentView {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(double rate MEMBER rate CONSTANT)
    Q_PROPERTY(int years MEMBER years CONSTANT)
    Q_PROPERTY(double deposit MEMBER deposit CONSTANT)

public:
    RepaymentView() = default;
    explicit RepaymentView(const Repayment& terms);

    // Q_INVOKABLE lets QML call these on the value, as in terms.monthly(price). They are calls
    // rather than properties because the price belongs to the screen.
    Q_INVOKABLE double monthly(double price) const;
    Q_INVOKABLE double weekly(double price) const;

    double rate = 0;
    // An empty view reads one year here, yet its repayments are still 0, because the methods look
    // only at the record.
    int years = 1;
    double deposit = 0;
    std::optional<Repayment> record;
};

// A commission plan for display, with the questions a screen may ask of it. The maps and the
// ladder are plain QML objects and lists, not views, so recordOf works on the plan as a whole and
// not on a single step.
class PlanView {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(double marginUnder MEMBER marginUnder CONSTANT)
    Q_PROPERTY(double marginOver MEMBER marginOver CONSTANT)
    Q_PROPERTY(double threshold MEMBER threshold CONSTANT)
    Q_PROPERTY(QVariantMap vasMarginRates MEMBER vasMarginRates CONSTANT)
    Q_PROPERTY(double vasMarginRate MEMBER vasMarginRate CONSTANT)
    Q_PROPERTY(QVariantMap typicalPrices MEMBER typicalPrices CONSTANT)
    Q_PROPERTY(bool pricesIncludeGST MEMBER pricesIncludeGST CONSTANT)
    Q_PROPERTY(double financeIncome MEMBER financeIncome CONSTANT)
    Q_PROPERTY(QVariantList ladder MEMBER ladder CONSTANT) // {margin, share} objects, in order

public:
    PlanView() = default;
    explicit PlanView(const CommissionPlan& plan);

    // Both answers come from the held plan and not from the fields below, so an empty view gives 0
    // for any input.
    Q_INVOKABLE double share(double monthMargin) const;
    Q_INVOKABLE double marginOnProduct(const QString& product, double price) const;

    double marginUnder = 0;
    double marginOver = 0;
    double threshold = 0;
    QVariantMap vasMarginRates;
    double vasMarginRate = 0;
    QVariantMap typicalPrices;
    // True is just the empty view's value; a view made from a plan takes the plan's own setting.
    bool pricesIncludeGST = true;
    double financeIncome = 0;
    // Filled in the constructor's body, after the other fields and the record are set.
    QVariantList ladder;
    std::optional<CommissionPlan> record;
};

// A customer to follow up. The id and name are plain text; the ways to reach them, the times and
// the status may each be undefined on their own, so a screen should test them one by one.
class FollowUpView {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QVariant phone MEMBER phone CONSTANT)
    Q_PROPERTY(QVariant email MEMBER email CONSTANT)
    Q_PROPERTY(QVariant checkedIn MEMBER checkedIn CONSTANT)
    Q_PROPERTY(QVariant lastDrove MEMBER lastDrove CONSTANT)
    Q_PROPERTY(QVariant status MEMBER status CONSTANT)

public:
    FollowUpView() = default;
    explicit FollowUpView(const FollowUp& followUp);

    QString id;
    QString name;
    QVariant phone;
    QVariant email;
    QVariant checkedIn;
    QVariant lastDrove;
    QVariant status;
    std::optional<FollowUp> record;
};

// A customer who has checked in and is waiting. The time of check-in is a plain QDateTime rather
// than an optional, so a screen can work out the wait from it without testing for undefined.
class WaitingView {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString reference MEMBER reference CONSTANT)
    Q_PROPERTY(QVariant customer MEMBER customer CONSTANT)
    Q_PROPERTY(QVariant vehicle MEMBER vehicle CONSTANT)
    Q_PROPERTY(QVariant image MEMBER image CONSTANT)
    Q_PROPERTY(QVariant listing MEMBER listing CONSTANT)
    Q_PROPERTY(QDateTime checkedInAt MEMBER checkedInAt CONSTANT)
    Q_PROPERTY(QVariant ownerID MEMBER ownerID CONSTANT)
    Q_PROPERTY(QVariant state MEMBER state CONSTANT)

public:
    WaitingView() = default;
    explicit WaitingView(const WaitingCustomer& waiting);

    QString id;
    QString reference;
    QVariant customer;
    QVariant vehicle;
    QVariant image;
    QVariant listing;
    // Not a valid date in an empty view, since a default QDateTime is null.
    QDateTime checkedInAt;
    QVariant ownerID;
    QVariant state;
    std::optional<WaitingCustomer> record;
};

// Ties a greeting to a deal, a time and perhaps a rep. The deal is text here, not a DealView, so
// QML must look the deal up elsewhere to show more of it.
class GreetingView {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString deal MEMBER deal CONSTANT)
    Q_PROPERTY(QDateTime at MEMBER at CONSTANT)
    Q_PROPERTY(QVariant rep MEMBER rep CONSTANT)

public:
    GreetingView() = default;
    explicit GreetingView(const Team::Greeting& greeting);

    QString deal;
    QDateTime at;
    QVariant rep;
    std::optional<Team::Greeting> record;
};

// A recorded session in the queue, with its state and outcome turned to text for QML. The view is
// a picture of one moment: as the session moves on, a new view has to be made.
class QueuedSessionView {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QUuid id MEMBER id CONSTANT)
    Q_PROPERTY(QDateTime recordedAt MEMBER recordedAt CONSTANT)
    Q_PROPERTY(QVariant typedReference MEMBER typedReference CONSTANT)
    Q_PROPERTY(QVariant dealID MEMBER dealID CONSTANT)
    Q_PROPERTY(QVariant salesAssociate MEMBER salesAssociate CONSTANT)
    Q_PROPERTY(QString state MEMBER state CONSTANT) // "waiting", "working", "needsConfirmation", "filed", "failed"
    Q_PROPERTY(QVariant detail MEMBER detail CONSTANT)
    Q_PROPERTY(int attempts MEMBER attempts CONSTANT)
    Q_PROPERTY(QVariant outcome MEMBER outcome CONSTANT) // the outcome's stored text
    Q_PROPERTY(QVariant builtVehicle MEMBER builtVehicle CONSTANT)

public:
    QueuedSessionView() = default;
    explicit QueuedSessionView(const QueuedSession& session);

    QUuid id;
    QDateTime recordedAt;
    QVariant typedReference;
    QVariant dealID;
    QVariant salesAssociate;
    // Empty in a view made without a session, so it then matches none of the state words and a
    // screen's choice by state needs a fallback.
    QString state;
    QVariant detail;
    int attempts = 0;
    // Holds text when there is an outcome. To get the outcome itself, C++ code should go through
    // the record.
    QVariant outcome;
    QVariant builtVehicle;
    std::optional<QueuedSession> record;
};

// The queue's counts with the idle flag and summary the record derives from itself. They are taken
// from one status together, so they describe the same moment.
class QueueStatusView {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(int waiting MEMBER waiting CONSTANT)
    Q_PROPERTY(bool working MEMBER working CONSTANT)
    Q_PROPERTY(int needingConfirmation MEMBER needingConfirmation CONSTANT)
    Q_PROPERTY(int failed MEMBER failed CONSTANT)
    Q_PROPERTY(bool isIdle MEMBER isIdle CONSTANT)
    Q_PROPERTY(QString summary MEMBER summary CONSTANT)

public:
    QueueStatusView() = default;
    explicit QueueStatusView(const QueueStatus& status);

    int waiting = 0;
    bool working = false;
    int needingConfirmation = 0;
    int failed = 0;
    // Starts true to agree with the zero counts and false flag above, so an empty view reads as a
    // queue with nothing to do.
    bool isIdle = true;
    QString summary;
    std::optional<QueueStatus> record;
};

// What was drawn from a session's notes. Text that may be missing is undefined, while the lists
// are simply empty, so QML can loop over them directly but must test the single values.
class SummaryView {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QVariant narrative MEMBER narrative CONSTANT)
    Q_PROPERTY(QStringList customerNames MEMBER customerNames CONSTANT)
    Q_PROPERTY(QVariant vehicleOfInterest MEMBER vehicleOfInterest CONSTANT)
    Q_PROPERTY(QVariant outcome MEMBER outcome CONSTANT)
    Q_PROPERTY(QStringList nextSteps MEMBER nextSteps CONSTANT)
    Q_PROPERTY(QStringList promises MEMBER promises CONSTANT)
    Q_PROPERTY(QStringList vasLines MEMBER vasLines CONSTANT)
    Q_PROPERTY(QString standing MEMBER standing CONSTANT) // "sound", "trimmed", "unusable"
    Q_PROPERTY(QVariant standingHeadline MEMBER standingHeadline CONSTANT)
    Q_PROPERTY(QVariant standingWarning MEMBER standingWarning CONSTANT)

public:
    SummaryView() = default;
    explicit SummaryView(const SessionSummary& summary);

    QVariant narrative;
    QStringList customerNames;
    QVariant vehicleOfInterest;
    QVariant outcome;
    QStringList nextSteps;
    QStringList promises;
    QStringList vasLines;
    // The word comes from standingText. An empty view holds empty text, which is none of the three
    // words listed above.
    QString standing;
    // Headline and warning are looked up separately from the standing, and either may be
    // undefined, so a screen should test each before making room for it.
    QVariant standingHeadline;
    QVariant standingWarning;
    std::optional<SessionSummary> record;
};

// Something lost from a deal, or the whole deal. A screen should look at isWholeDeal before giving
// weight to product, since the product, price and margin are copied whatever the kind.
class LossView {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(bool isWholeDeal MEMBER isWholeDeal CONSTANT)
    Q_PROPERTY(QString dealID MEMBER dealID CONSTANT)
    Q_PROPERTY(QString reference MEMBER reference CONSTANT)
    Q_PROPERTY(QVariant customer MEMBER customer CONSTANT)
    Q_PROPERTY(QVariant vehicle MEMBER vehicle CONSTANT)
    Q_PROPERTY(QVariant image MEMBER image CONSTANT)
    Q_PROPERTY(QString product MEMBER product CONSTANT)
    Q_PROPERTY(double price MEMBER price CONSTANT)
    Q_PROPERTY(double margin MEMBER margin CONSTANT)
    Q_PROPERTY(QDateTime noticed MEMBER noticed CONSTANT)
    Q_PROPERTY(QString lost MEMBER lost CONSTANT)
    Q_PROPERTY(QString sold MEMBER sold CONSTANT)

public:
    LossView() = default;
    explicit LossView(const VASWatch::Loss& loss);

    QString id;
    bool isWholeDeal = false;
    QString dealID;
    QString reference;
    QVariant customer;
    QVariant vehicle;
    QVariant image;
    QString product;
    double price = 0;
    double margin = 0;
    QDateTime noticed;
    // Both texts come ready made from the record's lost() and sold(), so QML has nothing to put
    // together.
    QString lost;
    QString sold;
    std::optional<VASWatch::Loss> record;
};

// A rep's figures, each unknown on its own. A plain number would start at 0 and look like a rep
// with no sales, so the fields are QVariants and one can be shown while another is still
// undefined.
class ScoreView {
    Q_GADGET
    QML_ANONYMOUS
    // Each a number, or undefined while it is unknown.
    Q_PROPERTY(QVariant soldToday MEMBER soldToday CONSTANT)
    Q_PROPERTY(QVariant soldThisMonth MEMBER soldThisMonth CONSTANT)
    Q_PROPERTY(QVariant deliveredThisMonth MEMBER deliveredThisMonth CONSTANT)
    Q_PROPERTY(QVariant checkedInToday MEMBER checkedInToday CONSTANT)
    Q_PROPERTY(QVariant cancelledThisMonth MEMBER cancelledThisMonth CONSTANT)

public:
    ScoreView() = default;
    explicit ScoreView(const RepScore& score);

    QVariant soldToday;
    QVariant soldThisMonth;
    QVariant deliveredThisMonth;
    QVariant checkedInToday;
    QVariant cancelledThisMonth;
    std::optional<RepScore> record;
};

// One labelled amount in a statement. StatementView uses it both for its lines and for its
// breakdown by product.
class StatementLineView {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString label MEMBER label CONSTANT)
    Q_PROPERTY(QString detail MEMBER detail CONSTANT)
    Q_PROPERTY(double amount MEMBER amount CONSTANT)

public:
    StatementLineView() = default;
    explicit StatementLineView(const CommissionStatement::Line& line);

    QString label;
    QString detail;
    double amount = 0;
    std::optional<CommissionStatement::Line> record;
};

// What one deal brought in, split into car, VAS and finance, with a total from the record's
// margin(). A screen should show that total rather than add up the parts, so that the rule stays
// in the core.
class EarningView {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString customer MEMBER customer CONSTANT)
    Q_PROPERTY(QString reference MEMBER reference CONSTANT)
    Q_PROPERTY(QVariant car MEMBER car CONSTANT)
    Q_PROPERTY(QVariant imageURL MEMBER imageURL CONSTANT)
    Q_PROPERTY(double carMargin MEMBER carMargin CONSTANT)
    Q_PROPERTY(double vas MEMBER vas CONSTANT)
    Q_PROPERTY(double finance MEMBER finance CONSTANT)
    Q_PROPERTY(double margin MEMBER margin CONSTANT)
    Q_PROPERTY(QStringList sold MEMBER sold CONSTANT)
    Q_PROPERTY(QVariant state MEMBER state CONSTANT)
    Q_PROPERTY(QVariantList working MEMBER working CONSTANT) // {label, amount} objects
    Q_PROPERTY(QVariantList missed MEMBER missed CONSTANT) // {label, amount} objects

public:
    EarningView() = default;
    explicit EarningView(const CommissionStatement::Earning& earning);

    QString id;
    QString customer;
    QString reference;
    QVariant car;
    QVariant imageURL;
    double carMargin = 0;
    double vas = 0;
    double finance = 0;
    double margin = 0;
    QStringList sold;
    QVariant state;
    // Plain objects in the record's order, with repeated labels kept. They are not views, so
    // recordOf gives nothing for an entry.
    QVariantList working;
    QVariantList missed;
    std::optional<CommissionStatement::Earning> record;
};

// A whole commission statement, down to the deals behind it. The nested rows are views with
// records of their own, so QML can hand back a single deal as well as the statement.
class StatementView {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(int cars MEMBER cars CONSTANT)
    Q_PROPERTY(int carsOverThreshold MEMBER carsOverThreshold CONSTANT)
    Q_PROPERTY(double carMargin MEMBER carMargin CONSTANT)
    Q_PROPERTY(double vasMargin MEMBER vasMargin CONSTANT)
    Q_PROPERTY(double financeMargin MEMBER financeMargin CONSTANT)
    Q_PROPERTY(int financed MEMBER financed CONSTANT)
    Q_PROPERTY(double margin MEMBER margin CONSTANT)
    Q_PROPERTY(QVariantList lines MEMBER lines CONSTANT)
    Q_PROPERTY(QVariantList deals MEMBER deals CONSTANT)
    Q_PROPERTY(QVariantList byProduct MEMBER byProduct CONSTANT)
    Q_PROPERTY(double share MEMBER share CONSTANT)
    Q_PROPERTY(double incentive MEMBER incentive CONSTANT)
    Q_PROPERTY(QVariant toNextStep MEMBER toNextStep CONSTANT) // {margin, worth, share}, or undefined

public:
    StatementView() = default;
    explicit StatementView(const CommissionStatement& statement);

    int cars = 0;
    int carsOverThreshold = 0;
    double carMargin = 0;
    double vasMargin = 0;
    double financeMargin = 0;
    int financed = 0;
    double margin = 0;
    // Holds StatementLineView values, as byProduct does, while deals holds EarningView values. The
    // property type is QVariantList for all three, so QML relies on these element types without a
    // check by the compiler.
    QVariantList lines;
    QVariantList deals;
    QVariantList byProduct;
    double share = 0;
    double incentive = 0;
    // A plain object with no record behind it. C++ code that needs the step should take it from
    // the statement's record.
    QVariant toNextStep;
    std::optional<CommissionStatement> record;
};

// One day's figures on the executive board. The average per car comes from the record, so QML need
// not divide, or decide what a day with no cars should show.
class ExecutiveDayView {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QDateTime date MEMBER date CONSTANT)
    Q_PROPERTY(int cars MEMBER cars CONSTANT)
    Q_PROPERTY(double vas MEMBER vas CONSTANT)
    Q_PROPERTY(int inHouse MEMBER inHouse CONSTANT)
    Q_PROPERTY(double perCar MEMBER perCar CONSTANT)

public:
    ExecutiveDayView() = default;
    explicit ExecutiveDayView(const ExecutiveBoard::Day& day);

    QDateTime date;
    int cars = 0;
    double vas = 0;
    int inHouse = 0;
    double perCar = 0;
    std::optional<ExecutiveBoard::Day> record;
};

// One site's figures, known by its state. Finance penetration may be undefined where perCar is a
// plain number, so QML should test the first before formatting it.
class ExecutiveSiteView {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString state MEMBER state CONSTANT)
    Q_PROPERTY(int cars MEMBER cars CONSTANT)
    Q_PROPERTY(double vas MEMBER vas CONSTANT)
    Q_PROPERTY(int inHouse MEMBER inHouse CONSTANT)
    Q_PROPERTY(int bare MEMBER bare CONSTANT)
    Q_PROPERTY(double perCar MEMBER perCar CONSTANT)
    Q_PROPERTY(QVariant financePenetration MEMBER financePenetration CONSTANT)

public:
    ExecutiveSiteView() = default;
    explicit ExecutiveSiteView(const ExecutiveBoard::Site& site);

    QString state;
    int cars = 0;
    double vas = 0;
    int inHouse = 0;
    int bare = 0;
    double perCar = 0;
    QVariant financePenetration;
    std::optional<ExecutiveBoard::Site> record;
};

// One product's margin and how many were attached, as counted by the board. An empty view shows
// zeros and an empty name.
class ExecutiveProductView {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString product MEMBER product CONSTANT)
    Q_PROPERTY(double margin MEMBER margin CONSTANT)
    Q_PROPERTY(int attached MEMBER attached CONSTANT)

public:
    ExecutiveProductView() = default;
    explicit ExecutiveProductView(const ExecutiveBoard::Product& product);

    QString product;
    double margin = 0;
    int attached = 0;
    std::optional<ExecutiveBoard::Product> record;
};

// The whole board for QML: the totals with lists of day, site and product views. Totals are copied
// from the board and not added up from the lists, so the lists can be filtered on screen without
// changing them.
class ExecutiveBoardView {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(int cars MEMBER cars CONSTANT)
    Q_PROPERTY(double vas MEMBER vas CONSTANT)
    Q_PROPERTY(int inHouse MEMBER inHouse CONSTANT)
    Q_PROPERTY(int bare MEMBER bare CONSTANT)
    Q_PROPERTY(double perCar MEMBER perCar CONSTANT)
    Q_PROPERTY(QVariant financePenetration MEMBER financePenetration CONSTANT)
    Q_PROPERTY(QVariantList days MEMBER days CONSTANT)
    Q_PROPERTY(QVariantList sites MEMBER sites CONSTANT)
    Q_PROPERTY(QVariantList products MEMBER products CONSTANT)
    Q_PROPERTY(QVariant bestDay MEMBER bestDay CONSTANT)

public:
    ExecutiveBoardView() = default;
    explicit ExecutiveBoardView(const ExecutiveBoard& board);

    int cars = 0;
    double vas = 0;
    int inHouse = 0;
    int bare = 0;
    double perCar = 0;
    QVariant financePenetration;
    QVariantList days;
    QVariantList sites;
    QVariantList products;
    // An ExecutiveDayView, or undefined when the board names no best day, so test it before
    // reading its date.
    QVariant bestDay;
    std::optional<ExecutiveBoard> record;
};

// One product's row on the VAS board. The attachment figure is copied just as the board holds it,
// with no scaling, so any formatting is left to the screen.
class VASLineView {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString product MEMBER product CONSTANT)
    Q_PROPERTY(int sold MEMBER sold CONSTANT)
    Q_PROPERTY(double revenue MEMBER revenue CONSTANT)
    Q_PROPERTY(double attachment MEMBER attachment CONSTANT)

public:
    VASLineView() = default;
    explicit VASLineView(const VASBoard::Line& line);

    QString product;
    int sold = 0;
    double revenue = 0;
    double attachment = 0;
    std::optional<VASBoard::Line> record;
};

// One rep's row, known by owner id alone. The name is not here, so a screen has to match ownerID
// against a SalesPersonView's id to show it.
class VASRepLineView {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString ownerID MEMBER ownerID CONSTANT)
    Q_PROPERTY(int cars MEMBER cars CONSTANT)
    Q_PROPERTY(double vas MEMBER vas CONSTANT)
    Q_PROPERTY(int inHouse MEMBER inHouse CONSTANT)

public:
    VASRepLineView() = default;
    explicit VASRepLineView(const VASBoard::RepLine& line);

    QString ownerID;
    int cars = 0;
    double vas = 0;
    int inHouse = 0;
    std::optional<VASBoard::RepLine> record;
};

// The VAS board for QML, with a row for each product and each rep. Plain counts start at 0, but
// the counts and rates that may be unknown are QVariants, so that a figure not yet known is not
// drawn as 0.
class VASBoardView {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(int deals MEMBER deals CONSTANT)
    Q_PROPERTY(QVariantList lines MEMBER lines CONSTANT)
    Q_PROPERTY(double revenue MEMBER revenue CONSTANT)
    Q_PROPERTY(int bare MEMBER bare CONSTANT)
    Q_PROPERTY(int inHouse MEMBER inHouse CONSTANT)
    Q_PROPERTY(int bringYourOwn MEMBER bringYourOwn CONSTANT)
    Q_PROPERTY(int online MEMBER online CONSTANT)
    Q_PROPERTY(int interstate MEMBER interstate CONSTANT)
    Q_PROPERTY(QVariant checkedIn MEMBER checkedIn CONSTANT) // undefined until counted, and when the count failed
    Q_PROPERTY(QVariant booked MEMBER booked CONSTANT) // likewise
    Q_PROPERTY(QVariantList reps MEMBER reps CONSTANT)
    Q_PROPERTY(QVariant showRate MEMBER showRate CONSTANT)
    Q_PROPERTY(QVariant closingRate MEMBER closingRate CONSTANT)
    Q_PROPERTY(QVariant financePenetration MEMBER financePenetration CONSTANT)

public:
    VASBoardView() = default;
    explicit VASBoardView(const VASBoard& board);

    int deals = 0;
    // VASLineView values in the board's order; reps below holds VASRepLineView values in the same
    // way.
    QVariantList lines;
    double revenue = 0;
    int bare = 0;
    int inHouse = 0;
    int bringYourOwn = 0;
    int online = 0;
    int interstate = 0;
    QVariant checkedIn;
    QVariant booked;
    QVariantList reps;
    // This and the two rates after it come from the board's own methods and can each be undefined,
    // so a screen should not work one out from the others.
    QVariant showRate;
    QVariant closingRate;
    QVariant financePenetration;
    std::optional<VASBoard> record;
};

} // namespace kestrove

// These stand outside the namespace, with full names, because the macro specialises a Qt template
// at global scope, and they come after the classes because it needs the complete types. A new view
// class takes its place in this list.
Q_DECLARE_METATYPE(kestrove::DealView)
Q_DECLARE_METATYPE(kestrove::SalesPersonView)
Q_DECLARE_METATYPE(kestrove::QuoteLineView)
Q_DECLARE_METATYPE(kestrove::BundleView)
Q_DECLARE_METATYPE(kestrove::OptionView)
Q_DECLARE_METATYPE(kestrove::TermView)
Q_DECLARE_METATYPE(kestrove::RepaymentView)
Q_DECLARE_METATYPE(kestrove::PlanView)
Q_DECLARE_METATYPE(kestrove::FollowUpView)
Q_DECLARE_METATYPE(kestrove::WaitingView)
Q_DECLARE_METATYPE(kestrove::GreetingView)
Q_DECLARE_METATYPE(kestrove::QueuedSessionView)
Q_DECLARE_METATYPE(kestrove::QueueStatusView)
Q_DECLARE_METATYPE(kestrove::SummaryView)
Q_DECLARE_METATYPE(kestrove::LossView)
Q_DECLARE_METATYPE(kestrove::ScoreView)
Q_DECLARE_METATYPE(kestrove::StatementLineView)
Q_DECLARE_METATYPE(kestrove::EarningView)
Q_DECLARE_METATYPE(kestrove::StatementView)
Q_DECLARE_METATYPE(kestrove::ExecutiveDayView)
Q_DECLARE_METATYPE(kestrove::ExecutiveSiteView)
Q_DECLARE_METATYPE(kestrove::ExecutiveProductView)
Q_DECLARE_METATYPE(kestrove::ExecutiveBoardView)
Q_DECLARE_METATYPE(kestrove::VASLineView)
Q_DECLARE_METATYPE(kestrove::VASRepLineView)
Q_DECLARE_METATYPE(kestrove::VASBoardView)
