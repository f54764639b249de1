#pragma once

#include "deal/deal_extras.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kestrove {

struct CommissionPlan;

// A drive-away quote: the car's price excluding government charges, plus on-road charges and
// value-added products, less the trade-in. Amounts in dollars, never rounded here.
struct DriveAway {
    // An on-road charge or fee; also a specification row, "label|value" with amount 0.
    struct Charge {
        QString label;
        double amount = 0;

        Charge(QString label, double amount) : label(std::move(label)), amount(amount) { }

        static Charge fromJson(const QJsonObject& object);
        QJsonObject toJson() const;
        friend bool operator==(const Charge&, const Charge&) = default;
    };

    // An extended-warranty or servicing option on offer for the car.
    struct Term {
        QString label;
        int months = 0; // of cover; 0 when unknown
        double price = 0;

        Term(QString label, int months, double price) : label(std::move(label)), months(months), price(price) { }

        static Term fromJson(const QJsonObject& object);
        QJsonObject toJson() const;
        friend bool operator==(const Term&, const Term&) = default;
    };

    double egc = 0; // GST included
    std::vector<Charge> charges;
    double tradeIn = 0;
    std::optional<double> recorded; // the drive-away price as the CRM calculated it
    std::vector<DealExtras::Extra> added; // products put on the quote
    std::vector<Charge> specifications;
    std::vector<Term> warrantyTerms;
    std::vector<Term> servicingTerms;

    // The build-up of a CRM deal's raw properties; never fails.
    static DriveAway from(const QJsonObject& properties);
    // The 32 CRM deal properties the build-up is read from.
    static const QStringList& properties();

    double chargesTotal() const;
    double vasTotal() const;
    // Specifications and the terms on offer are not in it; a chosen term is an added product.
    double total() const;
    // The dealer's margin on the car and the added products under a pay plan.
    double margin(const CommissionPlan& plan) const;
    double pay(const CommissionPlan& plan, double share) const;

    static DriveAway fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
    friend bool operator==(const DriveAway&, const DriveAway&) = default;
};

size_t qHash(const DriveAway::Term& term, size_t seed = 0) noexcept;

} // namespace kestrove

template <> struct std::hash<kestrove::DriveAway::Term> {
    size_t operator()(const kestrove::DriveAway::Term& term) const noexcept { return kestrove::qHash(term); }
};
