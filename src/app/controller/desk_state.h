#pragma once

#include "audio/customer_bench.h"
#include "audio/session_recorder.h"
#include "controller_values.h"
#include "deal/hubspot_deal.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace kestrove {

// The recording desk: the desk's state, the references typed on it, the live check-in line and
// the deal of the customer in hand, with the recorder and the customer bench. Held by the
// controller, which alone writes it (the desk's models write the two typed texts).
class DeskState : public QObject {
    Q_OBJECT

public:
    DeskState(SessionRecorder* recorder, CustomerBench* bench, QObject* parent = nullptr);

    const AppState& state() const { return state_; }
    void setState(AppState value);
    const QString& manualEntry() const { return manualEntry_; }
    void setManualEntry(const QString& value);
    const std::optional<QString>& checkIn() const { return checkIn_; }
    void setCheckIn(std::optional<QString> value);
    const std::optional<HubSpotDeal>& currentDeal() const { return currentDeal_; }
    void setCurrentDeal(std::optional<HubSpotDeal> value);
    const QString& liveReference() const { return liveReference_; }
    void setLiveReference(const QString& value);
    bool isJuggling() const { return isJuggling_; }
    void setIsJuggling(bool value);
    // Why the record of who is at the desk is not on disk, as the rep is told; none while it is.
    const std::optional<QString>& recordProblem() const { return recordProblem_; }
    void setRecordProblem(std::optional<QString> value);
    // The bench has a paused customer.
    bool isPaused() const;

    SessionRecorder* recorder() const { return recorder_; }
    CustomerBench* bench() const { return bench_; }

    // The deal in hand as a DealRecord, or undefined.
    QVariant currentDealValue() const;

    // Not published: the deal checked in from an opening clip (kept until the desk is reset), and
    // the last opening clip taken in hand, so that each clip is handled once.
    std::optional<HubSpotDeal> checkedInDeal;
    std::optional<QString> handledOpeningClip;

Q_SIGNALS:
    void stateChanged();
    void manualEntryChanged();
    void checkInChanged();
    void currentDealChanged();
    void liveReferenceChanged();
    void isJugglingChanged();
    void recordProblemChanged();
    void isPausedChanged();

private:
    SessionRecorder* recorder_;
    CustomerBench* bench_;
    AppState state_;
    QString manualEntry_;
    std::optional<QString> checkIn_;
    std::optional<HubSpotDeal> currentDeal_;
    QString liveReference_;
    bool isJuggling_ = false;
    std::optional<QString> recordProblem_;
};

} // namespace kestrove
