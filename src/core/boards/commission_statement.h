#pragma once

#include "deal/commission_plan.h"
#include "deal/hubspot_deal.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <utility>
#include <vector>

namespace kestrove {

// A rep's pay for a period, worked out from the deals the rep sold and the pay plan: the margin
// pool (cars, value-added products, in-house finance), the share the ladder gives at that pool,
// the pay, the next rung, and for every deal its working and the core products it went without.
struct CommissionStatement {
    // One labelled amount: a statement line, a product's margin.
    struct Line {
        QString label;
        QString detail;
        double amount = 0;

        const QString& id() const { return label; }
        friend bool operator==(const Line&, const Line&) = default;
    };

    // What one sold deal brought in.
    struct Earning {
        QString id; // the CRM deal id
        QString customer; // the customer's name, else the deal reference
        QString reference;
        std::optional<QString> car;
        std::optional<QUrl> imageURL;
        double carMargin = 0;
        double vas = 0;
        double finance = 0; // the plan's finance income for in-house finance, else 0
        QStringList sold; // every sold extra's name, in the deal's order
        std::optional<QString> state;
        std::vector<std::pair<QString, double>> working; // "The car" first, then priced extras, then finance
        std::vector<std::pair<QString, double>> missed; // core products not sold, largest margin first

        double margin() const { return carMargin + vas + finance; }
        double earned(double share) const { return share * margin(); }
        double missedMargin() const;

        // A deal is one entry whatever its figures.
        friend bool operator==(const Earning& a, const Earning& b) { return a.id == b.id; }
    };

    // The next rung of the ladder: the margin still to go, what reaching it adds to the pay (the
    // whole pool at the rung's share, less the pay now) and the rung's share.
    struct ToNextStep {
        double margin = 0;
        double worth = 0;
        double share = 0;

        friend bool operator==(const ToNextStep&, const ToNextStep&) = default;
    };

    int cars = 0;
    int carsOverThreshold = 0; // deals whose car margin is the plan's margin over the threshold
    double carMargin = 0;
    double vasMargin = 0;
    double financeMargin = 0;
    int financed = 0; // deals with in-house finance
    std::vector<Line> lines; // car, value-added and finance lines, each only when it has something
    std::vector<Earning> deals; // largest margin first
    std::vector<Line> byProduct; // margin per product above 0, largest first
    double share = 0;
    double incentive = 0; // the rep's pay: the margin pool times the share
    std::optional<ToNextStep> toNextStep; // none at the top of the ladder

    // The products whose absence from a deal is shown as a missed sale, in this order.
    static const QStringList& coreProducts();

    static CommissionStatement from(const std::vector<HubSpotDeal>& sold, const CommissionPlan& plan);

    // The margin pool.
    double margin() const { return carMargin + vasMargin + financeMargin; }

    // Statements compare by cars, pay and lines only. Whatever watches a statement for changes
    // must not use this to decide whether to pass a new one on: a change in any other field (a
    // deal's working, the product ranking, the next rung) would be hidden.
    friend bool operator==(const CommissionStatement& a, const CommissionStatement& b)
    {
        return a.cars == b.cars && a.incentive == b.incentive && a.lines == b.lines;
    }

    // Whether two statements agree in every field, every deal's figures included: what decides
    // whether a new statement is passed on.
    static bool identical(const CommissionStatement& a, const CommissionStatement& b);
};

} // namespace kestrove
