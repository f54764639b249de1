#pragma once

#include "accounts/team.h"
#include "deal/hubspot_deal.h"
#include "hubspot/follow_up.h"
#include "hubspot/waiting_customer.h"
#include <QDateTime>
#include <QMap>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace kestrove {

// The rep's working day: the follow-ups, the customers waiting on the floor with the workspace's
// greetings, the rep's site and one day's bookings.
class FloorState : public QObject {
    Q_OBJECT

public:
    explicit FloorState(QObject* parent = nullptr);

    const std::vector<FollowUp>& followUps() const { return followUps_; }
    // The list and the CRM's count of everyone behind it go together, so a count never outlives
    // its list.
    void setFollowUps(std::vector<FollowUp> value, int total);
    int followUpTotal() const { return followUpTotal_; }
    bool followUpsLoading() const { return followUpsLoading_; }
    void setFollowUpsLoading(bool value);
    const std::optional<QString>& followUpProblem() const { return followUpProblem_; }
    void setFollowUpProblem(std::optional<QString> value);
    // The rep whose follow-ups are held, or who was told why there are none: none before the
    // first read, and after another rep is chosen until that rep's read ends.
    const std::optional<QString>& followUpsOf() const { return followUpsOf_; }
    void setFollowUpsOf(std::optional<QString> value);
    const std::vector<WaitingCustomer>& waiting() const { return waiting_; }
    void setWaiting(std::vector<WaitingCustomer> value);
    const QMap<QString, Team::Greeting>& greeted() const { return greeted_; }
    void setGreeted(QMap<QString, Team::Greeting> value);
    bool waitingLoading() const { return waitingLoading_; }
    void setWaitingLoading(bool value);
    const std::optional<QString>& mySite() const { return mySite_; }
    void setMySite(std::optional<QString> value);
    const std::vector<HubSpotDeal>& dayBookings() const { return dayBookings_; }
    void setDayBookings(std::vector<HubSpotDeal> value);
    bool dayLoading() const { return dayLoading_; }
    void setDayLoading(bool value);
    const std::optional<QDateTime>& dayOfBookings() const { return dayOfBookings_; }
    void setDayOfBookings(std::optional<QDateTime> value);
    const std::optional<QString>& dayProblem() const { return dayProblem_; }
    void setDayProblem(std::optional<QString> value);

    // Not published: when the follow-ups were last read, when the floor list was last asked for,
    // and the start of the day whose bookings were last asked for.
    std::optional<QDateTime> followUpsRead;
    std::optional<QDateTime> floorRead;
    std::optional<QDateTime> dayShown;
    // Counts day reads, so that only the latest one publishes.
    int dayRequest = 0;
    // Lives while the floor is watched; destroying it ends the watch.
    QPointer<QObject> watch;

Q_SIGNALS:
    void followUpsChanged();
    void followUpTotalChanged();
    void followUpsLoadingChanged();
    void followUpProblemChanged();
    void followUpsOfChanged();
    void waitingChanged();
    void greetedChanged();
    void waitingLoadingChanged();
    void mySiteChanged();
    void dayBookingsChanged();
    void dayLoadingChanged();
    void dayOfBookingsChanged();
    void dayProblemChanged();

private:
    std::vector<FollowUp> followUps_;
    int followUpTotal_ = 0;
    bool followUpsLoading_ = false;
    std::optional<QString> followUpProblem_;
    std::optional<QString> followUpsOf_;
    std::vector<WaitingCustomer> waiting_;
    QMap<QString, Team::Greeting> greeted_;
    bool waitingLoading_ = false;
    std::optional<QString> mySite_;
    std::vector<HubSpotDeal> dayBookings_;
    bool dayLoading_ = false;
    std::optional<QDateTime> dayOfBookings_;
    std::optional<QString> dayProblem_;
};

} // namespace kestrove
