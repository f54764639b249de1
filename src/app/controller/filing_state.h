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
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace kestrove {

// What filing reports back: the queue's counts, visits filed this run, visits waiting for the rep to
// pick their deal, and the visits that need a person (the unplaced sheet).
class FilingState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Part of the SessionViewModel")
    Q_PROPERTY(QVariantList unplaced READ unplacedValue NOTIFY
            unplacedChanged) // QueuedSessionRecord values, newest recording first
    Q_PROPERTY(bool showingUnplaced READ showingUnplaced WRITE setShowingUnplaced NOTIFY
            showingUnplacedChanged) // the screens open and close the sheet
    Q_PROPERTY(
        QVariant placing READ placingValue NOTIFY placingChanged) // the id of the visit being placed, or undefined
    Q_PROPERTY(QVariant unplacedProblem READ unplacedProblemValue NOTIFY unplacedProblemChanged) // text, or undefined
    Q_PROPERTY(
        QVariantList confirmations READ confirmationsValue NOTIFY confirmationsChanged) // PendingConfirmation values
    Q_PROPERTY(QVariantList recentlyFiled READ recentlyFiledValue NOTIFY
            recentlyFiledChanged) // RecentlyFiled values, newest first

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
