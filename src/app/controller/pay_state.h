#pragma once

#include "boards/commission_statement.h"
#include "boards/rep_figure.h"
#include "boards/vas_watch.h"
#include "controller_values.h"
#include <QDateTime>
#include <QSet>

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace kestrove {

// The rep's money and figures: the month's pay statement, the scoreboard and its drill-down, and the
// value-added products that came off the rep's deals.
class PayState : public QObject {
    Q_OBJECT

public:
    explicit PayState(QObject* parent = nullptr);

    const QSet<QString>& recordedDeals() const { return recordedDeals_; }
    void setRecordedDeals(QSet<QString> value);
    const CommissionStatement& pay() const { return pay_; }
    void setPay(CommissionStatement value);
    bool payLoading() const { return payLoading_; }
    void setPayLoading(bool value);
    const std::optional<QString>& payProblem() const { return payProblem_; }
    void setPayProblem(std::optional<QString> value);
    const RepScore& score() const { return score_; }
    void setScore(RepScore value);
    const std::optional<QString>& scoreProblem() const { return scoreProblem_; }
    void setScoreProblem(std::optional<QString> value);
    // Back to figures never read: each unknown (never a 0 that reads as nothing sold), nothing failed.
    void clearScore();
    const std::optional<Drilldown>& drilldown() const { return drilldown_; }
    void setDrilldown(std::optional<Drilldown> value);
    const std::vector<VASWatch::Loss>& vasLosses() const { return vasLosses_; }
    void setVasLosses(std::vector<VASWatch::Loss> value);
    double monthMargin() const { return monthMargin_; }
    void setMonthMargin(double value);

    // Not published: the owner id the statement was last read for, and when that read began.
    std::optional<QString> paidFor;
    std::optional<QDateTime> payRead;
    // The owner id the figures in `score` were read for.
    std::optional<QString> scoredFor;
    // Counts drill-downs opened, so that only the latest one publishes.
    int drilldownRequest = 0;
    // The value-added watch loop runs.
    bool watchingVAS = false;

    // As the screen models hand them to QML: the drill-down as a Drilldown, or undefined (the
    // sheet shows while set); the losses as LossRecord values, newest first.
    QVariant drilldownValue() const;
    QVariantList vasLossesValue() const;

Q_SIGNALS:
    void recordedDealsChanged();
    void payChanged();
    void payLoadingChanged();
    void payProblemChanged();
    void scoreChanged();
    void scoreProblemChanged();
    void drilldownChanged();
    void vasLossesChanged();
    void monthMarginChanged();

private:
    QSet<QString> recordedDeals_;
    CommissionStatement pay_;
    bool payLoading_ = false;
    std::optional<QString> payProblem_;
    RepScore score_ = RepScore::unknown();
    std::optional<QString> scoreProblem_;
    std::optional<Drilldown> drilldown_;
    std::vector<VASWatch::Loss> vasLosses_;
    double monthMargin_ = 0;
};

} // namespace kestrove
