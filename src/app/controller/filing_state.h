#pragma once

#include "controller_values.h"
#include "pipeline/queue_status.h"
#include "pipeline/queued_session.h"
#include <QUuid>

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace kestrove {

// What filing reports back: the queue's counts, visits filed this run, visits waiting for the rep to
// pick their deal, and the visits that need a person (the unplaced sheet).
class FilingState : public QObject {
    Q_OBJECT

public:
    explicit FilingState(QObject* parent = nullptr);

    const std::vector<QueuedSession>& unplaced() const { return unplaced_; }
    void setUnplaced(std::vector<QueuedSession> value);
    bool showingUnplaced() const { return showingUnplaced_; }
    void setShowingUnplaced(bool value);
    const std::optional<QUuid>& placing() const { return placing_; }
    void setPlacing(std::optional<QUuid> value);
    const std::optional<QString>& unplacedProblem() const { return unplacedProblem_; }
    void setUnplacedProblem(std::optional<QString> value);
    const QueueStatus& queue() const { return queue_; }
    void setQueue(QueueStatus value);
    const std::vector<PendingConfirmation>& confirmations() const { return confirmations_; }
    void setConfirmations(std::vector<PendingConfirmation> value);
    const std::vector<RecentlyFiled>& recentlyFiled() const { return recentlyFiled_; }
    void setRecentlyFiled(std::vector<RecentlyFiled> value);
    int filedToday() const { return filedToday_; }
    void setFiledToday(int value);
    const std::optional<QString>& lastFiledName() const { return lastFiledName_; }
    void setLastFiledName(std::optional<QString> value);

    // The fields as the screen models hand them to QML: the unplaced visits as
    // QueuedSessionRecord values (newest recording first), the id of the visit being placed and
    // the problem as undefined when none, the cards as PendingConfirmation and RecentlyFiled
    // values (newest first).
    QVariantList unplacedValue() const;
    QVariant placingValue() const;
    QVariant unplacedProblemValue() const;
    QVariantList confirmationsValue() const;
    QVariantList recentlyFiledValue() const;

Q_SIGNALS:
    void unplacedChanged();
    void showingUnplacedChanged();
    void placingChanged();
    void unplacedProblemChanged();
    void queueChanged();
    void confirmationsChanged();
    void recentlyFiledChanged();
    void filedTodayChanged();
    void lastFiledNameChanged();

private:
    std::vector<QueuedSession> unplaced_;
    bool showingUnplaced_ = false;
    std::optional<QUuid> placing_;
    std::optional<QString> unplacedProblem_;
    QueueStatus queue_;
    std::vector<PendingConfirmation> confirmations_;
    std::vector<RecentlyFiled> recentlyFiled_;
    int filedToday_ = 0;
    std::optional<QString> lastFiledName_;
};

} // namespace kestrove
