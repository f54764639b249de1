#pragma once

#include "screen_model.h"
#include "session_view_model.h"

#include "deal/hubspot_deal.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace kestrove::DrilldownSheet {

// The deals of one finance kind: "In-house", "BYO" or "Cash".
struct Tally {
    QString label;
    int count = 0;
    QString tone; // a colour of `Style`: "inHouse", "byoFinance", "secondary"

    friend bool operator==(const Tally&, const Tally&) = default;
};
// In-house, the customer's own finance and cash, in that order; a deal of unknown kind is in none.
std::vector<Tally> tallies(const std::vector<HubSpotDeal>& deals);

// "VAS $" and the deals' value-added totals summed, in whole dollars; none unless above 0.
std::optional<QString> vasTotal(const std::vector<HubSpotDeal>& deals);

// One deal's row.
struct Row {
    QString id;
    QString name; // the customer, else the deal's name
    QString reference;
    bool inHouse = false; // the bar, the finance mark and the payment in the in-house colour
    std::optional<QUrl> imageURL;
    std::optional<QString> description;
    bool recorded = false;
    QString payment; // empty: not shown
    std::optional<QString> nothingSold; // "Nothing sold — reason", for a deal with none sold and no finance
    QStringList sold;
    QString notSold; // the catalogue's other products joined by " · "; empty: not shown
    std::optional<QString> vas; // "$900", when the deal's total is above 0
    std::optional<QUrl> link; // the deal's CRM page

    friend bool operator==(const Row&, const Row&) = default;
};
Row row(const HubSpotDeal& deal, const QSet<QString>& recordedDeals, const QString& portalID);

// What the sheet's body shows.
enum class Body { loading, failed, empty, rows };
Body body(const Drilldown& drilldown);

} // namespace kestrove::DrilldownSheet

namespace kestrove {

// The drill-down sheet over the drill-down it was given and the controller's recorded deals, for
// QML.
class DrilldownModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant drilldown READ drilldownValue WRITE setDrilldown NOTIFY changed) // a Drilldown
    Q_PROPERTY(QString portalID READ portalID WRITE setPortalID NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed) // "loading", "failed", "empty" or "rows"
    Q_PROPERTY(QString count READ count NOTIFY changed) // empty while loading
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(QVariantList tallies READ tallies NOTIFY changed) // {label, count, tone}; empty unless rows show
    Q_PROPERTY(QString vasTotal READ vasTotal NOTIFY changed) // empty: not shown
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    explicit DrilldownModel(QObject* parent = nullptr);

    QVariant drilldownValue() const;
    void setDrilldown(const QVariant& drilldown);
    const QString& portalID() const { return portalID_; }
    void setPortalID(const QString& portalID);

    QString title() const;
    QString body() const;
    QString count() const;
    QString problem() const;
    QVariantList tallies() const;
    QString vasTotal() const;
    QVariantList rows() const;

    // "Done": the controller lets the drill-down go, and the window closes the sheet.
    Q_INVOKABLE void done();

protected:
    void follow(SessionViewModel& session, QObject* context) override;

private:
    std::optional<Drilldown> drilldown_;
    QString portalID_;
};

} // namespace kestrove
