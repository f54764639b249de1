#pragma once

#include "boards/executive_board.h"
#include "boards/vas_board.h"
#include "deal/hubspot_deal.h"
#include <QDateTime>
#include <QUuid>

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace kestrove {

// The manager and national boards: the value-added-product board of one state and period, the
// national board of the month, and one state's test-drive diary.
class BoardsState : public QObject {
    Q_OBJECT

public:
    explicit BoardsState(QObject* parent = nullptr);

    const VASBoard& vas() const { return vas_; }
    void setVas(VASBoard value);
    bool vasLoading() const { return vasLoading_; }
    void setVasLoading(bool value);
    const ExecutiveBoard& executive() const { return executive_; }
    void setExecutive(ExecutiveBoard value);
    bool executiveLoading() const { return executiveLoading_; }
    void setExecutiveLoading(bool value);
    const std::vector<HubSpotDeal>& floorBookings() const { return floorBookings_; }
    void setFloorBookings(std::vector<HubSpotDeal> value);
    bool floorLoading() const { return floorLoading_; }
    void setFloorLoading(bool value);
    const std::optional<QDateTime>& floorBookingsDay() const { return floorBookingsDay_; }
    void setFloorBookingsDay(std::optional<QDateTime> value);
    const std::optional<QString>& floorBookingsState() const { return floorBookingsState_; }
    void setFloorBookingsState(std::optional<QString> value);
    const std::optional<QString>& floorProblem() const { return floorProblem_; }
    void setFloorProblem(std::optional<QString> value);
    const std::optional<QString>& assigning() const { return assigning_; }
    void setAssigning(std::optional<QString> value);

    // Not published: the latest value-added board request, and when the last national read began.
    QUuid vasRequest = QUuid::createUuid();
    std::optional<QDateTime> executiveReadAt;
    // Counts diary reads, so that only the latest one publishes.
    int floorRequest = 0;

Q_SIGNALS:
    void vasChanged();
    void vasLoadingChanged();
    void executiveChanged();
    void executiveLoadingChanged();
    void floorBookingsChanged();
    void floorLoadingChanged();
    void assigningChanged();
    void floorBookingsDayChanged();
    void floorBookingsStateChanged();
    void floorProblemChanged();

private:
    VASBoard vas_;
    bool vasLoading_ = false;
    ExecutiveBoard executive_;
    bool executiveLoading_ = false;
    std::vector<HubSpotDeal> floorBookings_;
    bool floorLoading_ = false;
    std::optional<QString> assigning_;
    std::optional<QDateTime> floorBookingsDay_;
    std::optional<QString> floorBookingsState_;
    std::optional<QString> floorProblem_;
};

} // namespace kestrove
