/*
 * Turns the raw CRM properties of a deal into a drive-away quote, prices it, and stores it as
 * JSON. The tables of charges, specifications and warranties drive both properties(), which names
 * what to read, and from(), which reads it, so a new row reaches both. from() leaves the added
 * products empty; once they are put on the quote, vasTotal(), total() and margin() take them in.
 * The totals are computed afresh on each call and are not stored.
 */
#include "deal/drive_away.h"

#include "deal/commission_plan.h"
#include "deal/crm_property_readers.h"
#include "support/stored_json.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace kestrove {
namespace {

using StoredJson::optional;
using StoredJson::put;
using StoredJson::required;

struct Row {
    const char* property;
    const char* label;
};

// On-road charges and fees, in the order they are listed.
constexpr Row kCharges[] = {
    { "transfer_fee", "Transfer fee" },
    { "motor_vehicle_duty", "Motor vehicle duty" },
    { "registration_fee", "Registration" },
    { "ctp", "CTP" },
    { "interstate_charges", "Interstate" },
    { "handover_charges", "Handover" },
    { "home_delivery_charges", "Home delivery" },
    { "shipping_charges", "Shipping" },
    { "optional_rego_handling_charges", "Rego handling" },
    { "external_finance_handling_charges", "Finance handling" },
    { "b_w_plate_charges", "Plates" },
    { "premium_plate_charges", "Premium plates" },
};

// Specification rows taken as text (the odometer comes first, as a number).
constexpr Row kSpecifications[] = {
    { "vehicle_fuel_type", "Fuel" },
    { "vehicle_transmission", "Transmission" },
    { "vehicle_body_type", "Body" },
    { "vehicle_colour", "Colour" },
    { "vehicle_seats", "Seats" },
    { "vehicle_vin", "VIN" },
};

struct WarrantyRow {
    const char* property;
    int months;
    const char* label;
};

// The table order is the order of the terms on offer. The months are stored beside the label, so
// the two must be changed together.
constexpr WarrantyRow kWarranties[] = {
    { "ew_price_6_month_finance", 6, "6 months" },
    { "ew_price_12_month_finance", 12, "1 year" },
    { "ew_price_24_month_finance", 24, "2 years" },
    { "ew_price_36_month_finance", 36, "3 years" },
};

// Keeps the sign, so a negative figure comes through; callers that cannot use one go through
// positive() instead.
std::optional<double> amount(const QJsonObject& properties, const char* name)
{
    return CrmProperties::signedNumber(properties, QString::fromLatin1(name));
}

// Absent, zero and negative figures all come back as nothing, which lets callers leave the row out
// with a single test.
std::optional<double> positive(const QJsonObject& properties, const char* name)
{
    const auto value = amount(properties, name);
    if (value && *value > 0)
        return value;
    return std::nullopt;
}

// The whole years a servicing plan runs; a duration whose months would not fit counts as unknown.
int wholeYears(std::optional<double> value)
{
    constexpr double limit = std::numeric_limits<int>::max() / 12;
    // The limit is 178956970, whose 12-fold, 2147483640, still fits an int. The comparison is
    // negated so that NaN, which fails every comparison, also gives 0.
    if (!value || !(std::fabs(*value) <= limit))
        return 0;
    // Cut toward zero: 2.9 gives 2 and -0.5 gives 0.
    return static_cast<int>(std::trunc(*value));
}

std::vector<DriveAway::Charge> specificationsOf(const QJsonObject& properties)
{
    std::vector<DriveAway::Charge> rows;
    const auto row = [&rows](const QString& label, const QString& value) {
        // None of the labels contains "|", so the first one in the text separates label from
        // value, even if the value has its own.
        rows.emplace_back(label + QLatin1Char('|') + value, 0);
    };
    // Beyond a 64-bit whole number no reading is real; leave such a row out.
    constexpr double odometerLimit = 9.0e18;
    // The cast to qint64 below is undefined for a double out of range, so the limit has to be
    // tested first. A reading of 45210.7 becomes "45,210 km" in an English locale.
    if (const auto odometer = positive(properties, "vehicle_odometer"); odometer && *odometer < odometerLimit)
        row(QStringLiteral("Odometer"),
            QLocale().toString(static_cast<qint64>(*odometer)) + QStringLiteral(" km")); // cut toward zero
    for (const Row& spec : kSpecifications) {
        if (const auto text = CrmProperties::text(properties, QString::fromLatin1(spec.property)))
            row(QString::fromLatin1(spec.label), *text);
    }
    return rows;
}

std::vector<DriveAway::Term> warrantyTermsOf(const QJsonObject& properties)
{
    std::vector<DriveAway::Term> terms;
    for (const WarrantyRow& warranty : kWarranties) {
        if (const auto price = positive(properties, warranty.property))
            terms.emplace_back(QString::fromLatin1(warranty.label), warranty.months, *price);
    }
    // The general warranty amount is a fallback: one priced row from the table is enough to leave
    // it out.
    if (!terms.empty())
        return terms;
    if (const auto price = positive(properties, "extended_warranty_amount")) {
        const QJsonValue plan = properties.value(QStringLiteral("extended_warranty_plan_new"));
        // The months are 0 because the plan gives only a title, not a length that is read here.
        terms.emplace_back(plan.isString() ? plan.toString() : QStringLiteral("Extended warranty"), 0, *price);
    }
    return terms;
}

// Gives one term at most, and none without a price above 0. A duration of 3.5 years becomes "3
// years" with 36 months; 0.5 becomes "Servicing" with 0 months.
std::vector<DriveAway::Term> servicingTermsOf(const QJsonObject& properties)
{
    const auto price = positive(properties, "servicing_price");
    if (!price)
        return {};
    const int years = wholeYears(amount(properties, "service_duration_years"));
    QString label;
    if (years < 1)
        label = QStringLiteral("Servicing");
    else if (years == 1)
        label = QStringLiteral("1 year");
    else
        label = QString::number(years) + QStringLiteral(" years");
    // A duration below a year is unknown cover, never negative months.
    return { DriveAway::Term(label, years > 0 ? years * 12 : 0, *price) };
}

} // namespace

const QStringList& DriveAway::properties()
{
    // Built on the first call and shared afterwards; the language makes that first build
    // thread-safe. The 5 names here, 12 charges, 4 warranties, the odometer, 6 specifications and
    // 4 last names make the 32 the header speaks of, so a new row changes that count.
    static const QStringList names = [] {
        QStringList list { QStringLiteral("egc__incl_gst_"), QStringLiteral("egc_price__car_"),
            QStringLiteral("egc_margin"), QStringLiteral("dap__hs_calculated_"), QStringLiteral("dap___trade_in") };
        for (const Row& charge : kCharges)
            list << QString::fromLatin1(charge.property);
        for (const WarrantyRow& warranty : kWarranties)
            list << QString::fromLatin1(warranty.property);
        list << QStringLiteral("vehicle_odometer");
        for (const Row& spec : kSpecifications)
            list << QString::fromLatin1(spec.property);
        list << QStringLiteral("extended_warranty_plan_new") << QStringLiteral("extended_warranty_amount")
             << QStringLiteral("servicing_price") << QStringLiteral("service_duration_years");
        return list;
    }();
    return names;
}

DriveAway DriveAway::from(const QJsonObject& properties)
{
    DriveAway build;
    auto egc = amount(properties, "egc__incl_gst_");
    // Only an absent figure falls back; a recorded 0 is kept as the price.
    if (!egc)
        egc = amount(properties, "egc_price__car_");
    build.egc = egc.value_or(0);
    build.tradeIn = amount(properties, "dap___trade_in").value_or(0);
    // Stays empty when the CRM has no figure, so that a missing price can be told from a price of
    // 0.
    build.recorded = amount(properties, "dap__hs_calculated_");
    for (const Row& charge : kCharges) {
        // A charge of 0 or below is left out, so it neither shows as a row nor lowers
        // chargesTotal().
        if (const auto value = positive(properties, charge.property))
            build.charges.emplace_back(QString::fromLatin1(charge.label), *value);
    }
    build.specifications = specificationsOf(properties);
    build.warrantyTerms = warrantyTermsOf(properties);
    build.servicingTerms = servicingTermsOf(properties);
    return build;
}

double DriveAway::chargesTotal() const
{
    double sum = 0;
    for (const Charge& charge : charges)
        sum += charge.amount;
    return sum;
}

double DriveAway::vasTotal() const
{
    double sum = 0;
    for (const DealExtras::Extra& extra : added)
        sum += extra.price.value_or(0);
    return sum;
}

double DriveAway::total() const
{
    // With a price of 30000, charges of 1500, products of 1299 and a trade-in of 5000 this gives
    // 27799. The CRM's recorded figure plays no part.
    return chargesTotal() + egc + vasTotal() - tradeIn;
}

double DriveAway::margin(const CommissionPlan& plan) const
{
    // The car's margin depends on its price alone; charges and the trade-in do not enter it.
    // Products without a price above 0 are never put to the plan.
    double sum = plan.marginOnCarAt(egc);
    for (const DealExtras::Extra& extra : added) {
        if (extra.price && *extra.price > 0)
            sum += plan.marginOnProduct(extra.name, *extra.price);
    }
    return sum;
}

double DriveAway::pay(const CommissionPlan& plan, double share) const
{
    // The share is a fraction, not a percentage: 0.25 of a margin of 2000 pays 500. It is not
    // limited here.
    return share * margin(plan);
}

DriveAway::Charge DriveAway::Charge::fromJson(const QJsonObject& object)
{
    return Charge(required<QString>(object, "label"), required<double>(object, "amount"));
}

QJsonObject DriveAway::Charge::toJson() const
{
    QJsonObject object;
    put(object, "label", label);
    put(object, "amount", amount);
    return object;
}

DriveAway::Term DriveAway::Term::fromJson(const QJsonObject& object)
{
    return Term(required<QString>(object, "label"), required<int>(object, "months"), required<double>(object, "price"));
}

QJsonObject DriveAway::Term::toJson() const
{
    QJsonObject object;
    put(object, "label", label);
    put(object, "months", months);
    put(object, "price", price);
    return object;
}

size_t qHash(const DriveAway::Term& term, size_t seed) noexcept
{
    // Hashes the same three fields that equality compares, so equal terms hash alike. A field
    // added to Term belongs here too if it should help tell terms apart.
    return qHashMulti(seed, term.label, term.months, term.price);
}

DriveAway DriveAway::fromJson(const QJsonObject& object)
{
    DriveAway build;
    build.egc = required<double>(object, "egc");
    build.charges = required<std::vector<Charge>>(object, "charges");
    build.tradeIn = required<double>(object, "tradeIn");
    // The one optional key, since a quote may have no recorded price; the others are required,
    // including lists that may be empty.
    build.recorded = optional<double>(object, "recorded");
    build.added = required<std::vector<DealExtras::Extra>>(object, "added");
    build.specifications = required<std::vector<Charge>>(object, "specifications");
    build.warrantyTerms = required<std::vector<Term>>(object, "warrantyTerms");
    build.servicingTerms = required<std::vector<Term>>(object, "servicingTerms");
    return build;
}

QJsonObject DriveAway::toJson() const
{
    // The keys must match those fromJson() reads, or a stored quote no longer loads.
    QJsonObject object;
    put(object, "egc", egc);
    put(object, "charges", charges);
    put(object, "tradeIn", tradeIn);
    put(object, "recorded", recorded);
    put(object, "added", added);
    put(object, "specifications", specifications);
    put(object, "warrantyTerms", warrantyTerms);
    put(object, "servicingTerms", servicingTerms);
    return object;
}

} // namespace kestrove
