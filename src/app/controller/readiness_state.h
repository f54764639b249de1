#pragma once

#include "controller_values.h"
#include "hubspot/sales_person.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <vector>

namespace kestrove {

// The CRM token, the readiness checks with the summaries drawn from them, and the CRM's sales
// people from whom the rep picks who is selling.
class ReadinessState : public QObject {
    Q_OBJECT

public:
    explicit ReadinessState(QObject* parent = nullptr);

    // The token every CRM call of the controller uses; empty means not connected.
    const QString& hubSpotToken() const { return hubSpotToken_; }
    void setHubSpotToken(const QString& value);
    const std::vector<ReadinessCheck>& checks() const { return checks_; }
    void setChecks(std::vector<ReadinessCheck> value);
    bool isCheckingReadiness() const { return isCheckingReadiness_; }
    void setIsCheckingReadiness(bool value);
    const std::vector<SalesPerson>& salesPeople() const { return salesPeople_; }
    void setSalesPeople(std::vector<SalesPerson> value);
    const std::optional<QString>& salesPeopleProblem() const { return salesPeopleProblem_; }
    void setSalesPeopleProblem(std::optional<QString> value);

    // "Checking", "Ready" or "Needs setup".
    QString readinessText() const;
    // The desktop's secondary colour while checking, the theme's good colour when all is ready,
    // else orange.
    QColor readinessColour() const;
    // The one-line problem of the record page; set by the controller, which sees what it depends on.
    const std::optional<QString>& setupProblem() const { return setupProblem_; }
    void setSetupProblem(std::optional<QString> value);
    // Every row is ready (also when there are none).
    bool allReady() const;

    // The problem as text, or undefined.
    QVariant salesPeopleProblemValue() const;

Q_SIGNALS:
    void hubSpotTokenChanged();
    void checksChanged();
    void isCheckingReadinessChanged();
    void salesPeopleChanged();
    void salesPeopleProblemChanged();
    // readinessText, readinessColour or setupProblem may read differently.
    void summaryChanged();

private:
    QString hubSpotToken_;
    std::vector<ReadinessCheck> checks_;
    bool isCheckingReadiness_ = false;
    std::vector<SalesPerson> salesPeople_;
    std::optional<QString> salesPeopleProblem_;
    std::optional<QString> setupProblem_;
};

} // namespace kestrove
