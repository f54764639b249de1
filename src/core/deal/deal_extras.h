#pragma once

// What a CRM deal says about its value-added products and how the car is paid for.

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace kestrove {

struct DealExtras {
    // One value-added product on a deal.
    struct Extra {
        Extra(QString name, std::optional<QString> detail, std::optional<double> price, std::optional<QString> bundle);

        QString name; // as a rule one of `catalogue()`
        std::optional<QString> detail;
        std::optional<double> price; // above 0 when read from the CRM
        std::optional<QString> bundle; // the bundle title when it came inside the sold bundle

        // "Warranty — 5 year · $1,299", "Tint · in Road Pack".
        QString line() const;

        static Extra fromJson(const QJsonObject& object);
        QJsonObject toJson() const;
        bool operator==(const Extra&) const = default;
    };

    // How the car on the deal is paid for.
    struct Finance {
        enum class Kind { inHouse, bringYourOwn, cash, unknown };

        Kind kind = Kind::unknown;
        std::optional<QString> type;
        std::optional<QString> broker;
        std::optional<QString> channel;
        std::optional<QString> lender;
        std::optional<QString> status;
        std::optional<double> loanAmount;
        std::optional<double> repayment;
        std::optional<QString> frequency;

        bool isInHouse() const { return kind == Kind::inHouse; }
        bool isBringYourOwn() const { return kind == Kind::bringYourOwn; }

        // Lender, amount and status in one line: "Acme · $189 weekly", "$25,000 loan".
        QString line() const;

        static Finance fromJson(const QJsonObject& object);
        QJsonObject toJson() const;
        bool operator==(const Finance&) const = default;
    };

    std::vector<Extra> sold; // at most one per name, in catalogue order, other names last
    std::optional<QString> payment;
    std::optional<QString> bundleName;
    std::optional<double> bundlePrice;
    std::optional<double> total; // the value-added total recorded in the CRM
    std::optional<QString> notSoldReason;
    Finance finance;

    // The extras of a deal's raw CRM properties; never fails. Notes the deal's finance shape.
    static DealExtras read(const QJsonObject& properties);

    // The catalogue names no sold product has, in catalogue order.
    QStringList notSold() const;
    // Nothing sold and no payment text.
    bool isEmpty() const;
    bool isFinance() const { return finance.isInHouse() || finance.isBringYourOwn(); }
    bool isInHouseFinance() const { return finance.isInHouse(); }
    bool isBringYourOwnFinance() const { return finance.isBringYourOwn(); }
    // How the deal is paid, for display.
    QString paymentSummary() const;

    static DealExtras fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
    bool operator==(const DealExtras&) const = default;

    // A bundle's title without its contents: "Road Pack (Tint + Dashcam)" -> "Road Pack".
    static QString bundleTitle(const QString& title);
    // The products named inside a bundle title's parentheses, without price or bundle.
    static std::vector<Extra> bundled(const QString& title);
    // What a bundle piece says beyond its product: "5 year warranty" -> "5 year".
    static std::optional<QString> qualifier(const QString& piece);

    // The 12 value-added product names; the position is the product's rank.
    static const QStringList& catalogue();
    // Every CRM deal property the extras and the finance record read.
    static const QStringList& properties();
    // The finance properties shown in the finance-shape note.
    static const QStringList& financeFields();

    // The finance record of a deal's raw properties, classified; also notes the shape of its
    // finance properties.
    static Finance readFinance(const QJsonObject& properties);
    static Finance::Kind financeKind(const Finance& finance, const std::optional<QString>& payment,
        const std::optional<QString>& byoLender, const std::optional<QString>& customerProvider);
    // Whether a text names the dealership's own finance.
    static bool isOurs(const QString& text);
    // Whether two texts are equal once lower-cased and stripped to letters and numbers.
    static bool isSame(const QString& a, const QString& b);
    // A text lower-cased and stripped to letters and numbers of any script: "In-House" -> "inhouse".
    static QString flattened(const QString& text);
    // Appends each new shape of a deal's filled finance properties, once per run, to
    // "finance-fields.txt" under the data root. Safe from any thread.
    static void noteFinanceFields(const QJsonObject& properties);
};

} // namespace kestrove
