#pragma once

#include "controller_values.h"
#include "deal/commission_plan.h"
#include "deal/drive_away.h"
#include "deal/hubspot_deal.h"
#include "deal/quote_line.h"
#include "deal/repayment.h"
#include "deal/vas_bundle.h"
#include "deal/vas_catalogue.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <deque>
#include <optional>
#include <vector>

namespace kestrove {

// The deal build: what the rep puts together for the customer in front of them on the deal-builder
// screen and the record page (the car loaded by its reference, the cars compared, the chosen
// value-added products and cover, the worksheet, the repayment terms and the pay plan), and the
// commitments being confirmed at the end of a visit. Visits that end while a commitments sheet is
// open wait in line: `confirming` is the oldest sheet not yet confirmed. QML sees only the
// Q_INVOKABLE edits below, through which the builder's cards change the build.
class BuildState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the SessionViewModel")

public:
    // Why one car could not be added to the comparison: the reference as looked up, in upper case,
    // and the message.
    struct ComparisonProblem {
        QString reference;
        QString text;
        friend bool operator==(const ComparisonProblem&, const ComparisonProblem&) = default;
    };

    explicit BuildState(QObject* parent = nullptr);

    const QString& salesPromise() const { return salesPromise_; }
    void setSalesPromise(const QString& value);
    const std::vector<QuoteLine>& worksheet() const { return worksheet_; }
    void setWorksheet(std::vector<QuoteLine> value);
    const std::optional<VASBundle>& chosenBundle() const { return chosenBundle_; }
    void setChosenBundle(std::optional<VASBundle> value);
    const QMap<QString, VASCatalogue::Option>& chosenOptions() const { return chosenOptions_; }
    void setChosenOptions(QMap<QString, VASCatalogue::Option> value);
    const std::optional<DriveAway::Term>& warranty() const { return warranty_; }
    void setWarranty(std::optional<DriveAway::Term> value);
    const std::optional<DriveAway::Term>& servicing() const { return servicing_; }
    void setServicing(std::optional<DriveAway::Term> value);
    const std::optional<VASCatalogue::Option>& plates() const { return plates_; }
    void setPlates(std::optional<VASCatalogue::Option> value);
    const std::optional<Commitments>& confirming() const { return confirming_; }
    void setConfirming(std::optional<Commitments> value);
    const CommissionPlan& plan() const { return plan_; }
    void setPlan(CommissionPlan value);
    const Repayment& terms() const { return terms_; }
    void setTerms(Repayment value);
    const std::optional<HubSpotDeal>& builderDeal() const { return builderDeal_; }
    // `visit`: the customer at the desk the car was loaded for, whose finish takes it away; none
    // for a car loaded with nobody at the desk, which stays.
    void setBuilderDeal(std::optional<HubSpotDeal> value, const QUuid& visit = {});
    const QUuid& builderDealVisit() const { return builderDealVisit_; }
    bool builderLoading() const { return builderLoading_; }
    void setBuilderLoading(bool value);
    const std::optional<QString>& builderProblem() const { return builderProblem_; }
    void setBuilderProblem(std::optional<QString> value);
    const std::vector<HubSpotDeal>& compared() const { return compared_; }
    void setCompared(std::vector<HubSpotDeal> value);
    // One message per add that failed, in the order they first failed. Each stays, whatever other
    // adds do, until its reference is added, the rep lets it go or the comparison is left.
    const std::vector<ComparisonProblem>& comparisonProblems() const { return comparisonProblems_; }
    // The add of `reference` failed with `text`, or (none) succeeded.
    void setComparisonProblem(const QString& reference, std::optional<QString> text);

    // The commitments sheets: a sheet opens at once when none shows, else waits in line.
    void openSheet(Commitments commitments);
    // Closes the sheet showing `id` and shows the next in line; false when it is not the one
    // showing.
    bool closeSheet(const QUuid& id);
    int sheetsWaiting() const { return int(waitingSheets_.size()); }

    // The screens' edits. A value QML hands over that is not the named wrapper counts as none.
    Q_INVOKABLE void setWorksheetAmount(int index, double amount);
    Q_INVOKABLE void chooseBundle(const QVariant& bundle); // a BundleRecord, or undefined for none
    // One category's single product: an OptionRecord, or undefined to take the category's out.
    Q_INVOKABLE void chooseOption(const QString& category, const QVariant& option);
    Q_INVOKABLE void chooseWarranty(const QVariant& term); // a TermRecord, or undefined
    Q_INVOKABLE void chooseServicing(const QVariant& term); // a TermRecord, or undefined
    Q_INVOKABLE void choosePlates(const QVariant& option); // an OptionRecord, or undefined
    // Takes every car with that deal id out of the comparison.
    Q_INVOKABLE void removeCompared(const QString& dealID);
    // Lets the message of the failed add of `reference` go.
    Q_INVOKABLE void dismissComparisonProblem(const QString& reference);
    // The rep left the comparison: the adds' messages go; the cars stay.
    Q_INVOKABLE void leaveComparison();

    // Edits of the sheet showing; nothing while none shows.
    void setConfirmingPromise(const QString& promise);
    void setConfirmingLineAmount(int index, double amount);
    // An outcome's stored text ("sold", "deciding", "noDeal"), or undefined for none.
    void setConfirmingOutcome(const QVariant& outcome);

    // The four lines every run starts with, all at 0: "Trade-in" and "Discount" (credits),
    // "Full tank" and "Additional".
    static std::vector<QuoteLine> startingWorksheet();
    // The pay plan and the repayment terms every run starts with; neither is stored.
    static CommissionPlan defaultPlan();
    static Repayment defaultTerms();

    // The problem of the last look-up as text, or undefined.
    QVariant builderProblemValue() const;

Q_SIGNALS:
    void salesPromiseChanged();
    void worksheetChanged();
    void chosenBundleChanged();
    void chosenOptionsChanged();
    void warrantyChanged();
    void servicingChanged();
    void platesChanged();
    void confirmingChanged();
    void planChanged();
    void termsChanged();
    void builderDealChanged();
    void builderLoadingChanged();
    void builderProblemChanged();
    void comparedChanged();
    void comparisonProblemsChanged();

private:
    QString salesPromise_;
    std::vector<QuoteLine> worksheet_;
    std::optional<VASBundle> chosenBundle_;
    QMap<QString, VASCatalogue::Option> chosenOptions_;
    std::optional<DriveAway::Term> warranty_;
    std::optional<DriveAway::Term> servicing_;
    std::optional<VASCatalogue::Option> plates_;
    std::optional<Commitments> confirming_;
    CommissionPlan plan_;
    Repayment terms_;
    std::optional<HubSpotDeal> builderDeal_;
    QUuid builderDealVisit_;
    bool builderLoading_ = false;
    std::optional<QString> builderProblem_;
    std::vector<HubSpotDeal> compared_;
    std::vector<ComparisonProblem> comparisonProblems_;
    std::deque<Commitments> waitingSheets_; // behind `confirming`, oldest first
};

} // namespace kestrove
