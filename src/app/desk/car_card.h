#pragma once

#include "deal/hubspot_deal.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kestrove {

// The card of the deal in hand: which of its parts show, and their texts.
namespace CarCard {

// What the details show of how the car is paid for.
enum class FinanceLine {
    none,
    mark, // the in-house finance mark, with the finance line as its detail
    summary, // the payment summary
};

struct Elements {
    QString title; // the customer, else the whole deal name
    QString photo; // the photo's web address; empty for the placeholder
    std::optional<QString> car; // year, make and variant
    std::optional<QString> site; // the hub holding the car (present but empty still shows the line)
    QUrl lotGrid; // the lot grid from the site line; empty: no link
    QString reference;
    std::optional<QString> stage; // never empty
    bool financeChip = false;
    QUrl listing; // the car's page on the website; empty: no link
    std::optional<QString> bundle;
    std::optional<QString> sold; // "VAS sold $1,234"
    FinanceLine financeLine = FinanceLine::none;
    QString financeText; // the mark's detail or the summary
    std::optional<QString> notSold; // "Not sold — " and the reason
};

// The card of `deal`, with the lot grid's address (empty or not a web address: no grid link).
Elements elements(const HubSpotDeal& deal, const QUrl& lotGrid);

// "VAS sold $" and the whole dollars of a total above 0; none otherwise.
std::optional<QString> sold(std::optional<double> total);

// The lot grid of this build (ServiceAddresses).
QUrl lotGrid();

} // namespace CarCard

// The car card's rules for QML, for the deal the record page hands it (a DealRecord).
class CarCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant deal READ deal WRITE setDeal NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString photo READ photo NOTIFY changed)
    Q_PROPERTY(QVariant car READ car NOTIFY changed) // text, or undefined
    Q_PROPERTY(QVariant site READ site NOTIFY changed) // text, or undefined
    Q_PROPERTY(QUrl lotGrid READ lotGrid NOTIFY changed)
    Q_PROPERTY(QString reference READ reference NOTIFY changed)
    Q_PROPERTY(QVariant stage READ stage NOTIFY changed)
    Q_PROPERTY(bool financeChip READ financeChip NOTIFY changed)
    Q_PROPERTY(QUrl listing READ listing NOTIFY changed)
    Q_PROPERTY(QVariant bundle READ bundle NOTIFY changed)
    Q_PROPERTY(QVariant sold READ sold NOTIFY changed)
    Q_PROPERTY(QString financeLine READ financeLine NOTIFY changed) // "none", "mark" or "summary"
    Q_PROPERTY(QString financeText READ financeText NOTIFY changed)
    Q_PROPERTY(QVariant notSold READ notSold NOTIFY changed)

public:
    explicit CarCardModel(QObject* parent = nullptr);

    const QVariant& deal() const { return deal_; }
    void setDeal(const QVariant& deal);

    QString title() const { return elements_.title; }
    QString photo() const { return elements_.photo; }
    QVariant car() const;
    QVariant site() const;
    QUrl lotGrid() const { return elements_.lotGrid; }
    QString reference() const { return elements_.reference; }
    QVariant stage() const;
    bool financeChip() const { return elements_.financeChip; }
    QUrl listing() const { return elements_.listing; }
    QVariant bundle() const;
    QVariant sold() const;
    QString financeLine() const;
    QString financeText() const { return elements_.financeText; }
    QVariant notSold() const;

Q_SIGNALS:
    void changed();

private:
    QVariant deal_;
    CarCard::Elements elements_;
};

} // namespace kestrove
