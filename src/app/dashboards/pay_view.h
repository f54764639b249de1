#pragma once

// The rep's month of pay: the hero and its statistics, the next rung of the ladder, the products
// that earned the most, and every deal with its working.

#include "loading_model.h"
#include "session_view_model.h"

#include "boards/commission_statement.h"
#include "deal/commission_plan.h"

#include <QColor>
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <array>
#include <chrono>
#include <optional>
#include <vector>

namespace kestrove::PayView {

// Money on the pay screen is the builder's: "$" and the whole dollars, cut toward zero and
// grouped, a negative amount reading "$-1,234"; added figures get a "+" in front.

// The month's full name in the user's language, in capitals: "DECEMBER".
QString monthName(const QDate& today);

struct Statistic {
    QString value;
    QString label;

    friend bool operator==(const Statistic&, const Statistic&) = default;
};

// Cars, the margin pool, the share and the pay per car ("—" before the first car).
std::array<Statistic, 4> statistics(const CommissionStatement& pay);

// How far the margin pool has come from the last rung reached toward the next one: 1 with no
// rung above or no span between them, never below 0.
double progress(const CommissionStatement& pay, const CommissionPlan& plan);
// The ring's text: the progress as a whole percent, cut toward zero: "42%".
QString ringText(double progress);

// The next-step card's two lines: "+$400 waiting" and the sentence about the next share.
struct Chase {
    QString worth;
    QString sentence;

    friend bool operator==(const Chase&, const Chase&) = default;
};
std::optional<Chase> chase(const CommissionStatement& pay);

// A bar's share of its row: amount over scale, 0 when that is not a number or below 0, so the
// bar takes its least width.
double barFraction(double amount, double scale);

// The products that earned the most: at most this many rows.
inline constexpr int earnerRows = 7;

struct Earner {
    QString label;
    bool first = false; // the crown, the semibold name and the good-to-in-house bar
    double fraction = 0; // of the full bar
    QString pay; // the rep's pay from it
    QString margin; // "$1,200 margin"

    friend bool operator==(const Earner&, const Earner&) = default;
};
std::vector<Earner> earners(const CommissionStatement& pay);

// The medal of a deal's place: gold, silver and bronze for the first three, else none.
std::optional<QColor> medal(int position);

// A deal's row: its place, tags and pay.
struct DealRow {
    QString id;
    QString place; // 1-based
    bool bold = false; // the first three places
    QString customer;
    std::optional<QString> car;
    std::optional<QUrl> imageURL;
    bool financed = false; // the compact in-house finance mark
    QStringList tags; // the first three products sold
    QString more; // "+2" for products beyond them, else empty
    QString pay;

    friend bool operator==(const DealRow&, const DealRow&) = default;
};
DealRow dealRow(int position, const CommissionStatement::Earning& earning, double share);

// A deal's working: its margin lines, what it earned the rep and what was left on the table.
struct WorkingLine {
    QString label;
    bool largest = false; // semibold, with the good-to-in-house bar
    double fraction = 0;
    QString amount;

    friend bool operator==(const WorkingLine&, const WorkingLine&) = default;
};
struct MissedChip {
    QString product;
    QString amount; // the rep's share of it, without grouping

    friend bool operator==(const MissedChip&, const MissedChip&) = default;
};
struct Working {
    std::vector<WorkingLine> lines;
    QString margin; // "Margin on this deal"
    QString shareLabel; // "Your share, 10%"
    QString pay;
    QString leftOnTheTable; // empty when nothing was missed
    std::vector<MissedChip> missed;
    std::optional<QUrl> link; // the deal's CRM page

    friend bool operator==(const Working&, const Working&) = default;
};
Working working(const CommissionStatement::Earning& earning, double share, const QString& portalID);

} // namespace kestrove::PayView

namespace kestrove {

// The pay screen's figures over the controller's statement and plan, for QML. Rows are objects
// with the fields of the structs above (colours as colours, absent values undefined). Shown, it
// reads the month, then again every two minutes and whenever the rep changes.
class PayModel : public LoadingModel {
    Q_OBJECT
    QML_ELEMENT
    // The read started when the screen showed has ended: the hero, the ring and the bars then
    // animate in.
    Q_PROPERTY(bool appeared READ appeared NOTIFY appearedChanged)
    Q_PROPERTY(QString month READ month NOTIFY changed)
    Q_PROPERTY(QString incentive READ incentive NOTIFY changed)
    Q_PROPERTY(QVariantList statistics READ statistics NOTIFY changed) // {value, label}
    Q_PROPERTY(QVariant problem READ problem NOTIFY changed) // text, or undefined
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString ringText READ ringText NOTIFY changed)
    Q_PROPERTY(QVariant chase READ chase NOTIFY changed) // {worth, sentence}, or undefined
    // The rows change only with the statement or the plan, so a problem coming or going leaves
    // the bars standing.
    Q_PROPERTY(QVariantList earners READ earners NOTIFY rowsChanged)
    Q_PROPERTY(QVariantList deals READ deals NOTIFY rowsChanged) // rows, each with its `working`

public:
    static constexpr std::chrono::minutes reloadInterval { 2 };

    explicit PayModel(QObject* parent = nullptr);

    bool appeared() const { return appeared_; }
    QString month() const;
    QString incentive() const;
    QVariantList statistics() const;
    QVariant problem() const;
    double progress() const;
    QString ringText() const;
    QVariant chase() const;
    QVariantList earners() const;
    QVariantList deals() const;

    // Reads the month again now, however fresh it is.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void appearedChanged();
    void rowsChanged();

protected:
    void follow(SessionViewModel& session, QObject* context) override;
    void appear(SessionViewModel& session) override;
    void disappear() override;

private:
    QCoro::Task<> readThenAppear(SessionViewModel& session);

    QTimer reload_ { this };
    bool appeared_ = false;
};

} // namespace kestrove
