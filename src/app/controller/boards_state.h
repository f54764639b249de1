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
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace kestrove {

// The manager and national boards: the value-added-product board of one state and period, the
// national board of the month, and one state's test-drive diary.
class BoardsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the SessionViewModel")
    Q_PROPERTY(QVariant vas READ vasValue NOTIFY vasChanged) // VASBoardView
    Q_PROPERTY(bool vasLoading READ vasLoading NOTIFY vasLoadingChanged)
    Q_PROPERTY(QVariant executive READ executiveValue NOTIFY executiveChanged) // ExecutiveBoardView
    Q_PROPERTY(bool executiveLoading READ executiveLoading NOTIFY executiveLoadingChanged)
    Q_PROPERTY(QVariantList floorBookings READ floorBookingsValue NOTIFY floorBookingsChanged) // DealView values
    Q_PROPERTY(bool floorLoading READ floorLoading NOTIFY floorLoadingChanged)
    Q_PROPERTY(QVariant floorBookingsDay READ floorBookingsDayValue NOTIFY
            floorBookingsDayChanged) // the start of the day floorBookings belongs to, or undefined
    Q_PROPERTY(QVariant floorBookingsState READ floorBookingsStateValue NOTIFY
            floorBookingsStateChanged) // the state code floorBookings belongs to, or undefined for all
    Q_PROPERTY(QVariant floorProblem READ floorProblemValue NOTIFY
            floorProblemChanged) // why the last diary day asked for could not be read, or undefined
    Q_PROPERTY(QVariant assigning READ assigningValue NOTIFY
            assigningChanged) // set and cleared by the manager board alone while it assigns a test drive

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

    // The manager board writes `assigning` itself: a text, or undefined (or an empty text) for none.
    Q_INVOKABLE void setAssigningValue(const QVariant& value);

    // Not published: the latest value-added board request, and when the last national read began.
    QUuid vasRequest = QUuid::createUuid();
    std::optional<QDateTime> executiveReadAt;
    // Counts diary reads, so that only the latest one publishes.
    int floorRequest = 0;

    QVariant vasValue() const;
    QVariant executiveValue() const;
    QVariantList floorBookingsValue() const;
    QVariant assigningValue() const;
    QVariant floorBookingsDayValue() const;
    QVariant floorBookingsStateValue() const;
    QVariant floorProblemValue() const;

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
