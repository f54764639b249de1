#pragma once

#include "screen_model.h"
#include "style.h"

#include "accounts/seat_session.h"
#include "pipeline/queue_status.h"

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kestrove::Header {

// The window header's rules.

enum class Status { recording, readiness, queue };
// The colours a pill takes, named by the role they play.
enum class Tone { secondary, accent, warning, recording };

struct Pill {
    QString text;
    Tone tone = Tone::secondary;
    bool pulses = false;
    bool enabled = false;
    bool operator==(const Pill&) const = default;
};

// The brand image's name for a showroom site, and its help and accessible text.
QString mark(const std::optional<QString>& site);
QString brandText(const std::optional<QString>& site);
// Which status form shows: the recording while a customer records or is paused, the readiness
// while the queue is idle, else the queue.
Status status(bool recording, bool paused, const QueueStatus& queue);
// The recording form's pill.
Pill recordingPill(bool paused);
// The queue form's pill: opens the sheet of recordings waiting for a deal, so it is enabled
// only when some visit needs the rep.
Pill queuePill(const QueueStatus& queue);
// The bell shows for losses on a seat of bridgetop or above; two or more carry their count.
bool showsBell(qsizetype losses, SeatSession::Tier tier);
QString badge(qsizetype losses);
bool solidChrome(bool solidBackground, Style::Accent accent);
QColor colour(Tone tone);

} // namespace kestrove::Header

namespace kestrove {

// What the window's header shows, decided from the controller and the seat: the brand for the
// rep's showroom, one status area (the recording, else the readiness while the visit queue is
// idle, else the queue), the bell of value-added products that came off deals, and the header's
// background. The object follows its inputs for the QML.
class HeaderModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // The seat whose tier decides the bell; the controller's seat unless one is set.
    Q_PROPERTY(QObject* seatSession READ seatSessionObject WRITE setSeatSession NOTIFY seatSessionChanged)
    Q_PROPERTY(QString mark READ mark NOTIFY changed)
    Q_PROPERTY(QString brandText READ brandText NOTIFY changed)
    Q_PROPERTY(QString repName READ repName NOTIFY changed)
    // "recording", "readiness" or "queue".
    Q_PROPERTY(QString status READ statusName NOTIFY changed)
    Q_PROPERTY(QString recordingText READ recordingText NOTIFY changed)
    Q_PROPERTY(QColor recordingColour READ recordingColour NOTIFY changed)
    Q_PROPERTY(bool recordingPulses READ recordingPulses NOTIFY changed)
    Q_PROPERTY(QString queueText READ queueText NOTIFY changed)
    Q_PROPERTY(QColor queueColour READ queueColour NOTIFY changed)
    Q_PROPERTY(bool queuePulses READ queuePulses NOTIFY changed)
    Q_PROPERTY(bool queueEnabled READ queueEnabled NOTIFY changed)
    Q_PROPERTY(bool showsBell READ showsBell NOTIFY changed)
    // Empty when the bell has no number.
    Q_PROPERTY(QString badge READ badge NOTIFY changed)
    // The accent's chrome colour rather than the translucent bar material.
    Q_PROPERTY(bool solidChrome READ solidChrome NOTIFY changed)
    // The recording form's clock (seconds with the customer in hand) and level bars (dBFS).
    Q_PROPERTY(double timeWithCurrent READ timeWithCurrent NOTIFY timeWithCurrentChanged)
    Q_PROPERTY(float level READ level NOTIFY levelChanged)
    Q_PROPERTY(QString readinessText READ readinessText NOTIFY readinessChanged)
    Q_PROPERTY(QColor readinessColour READ readinessColour NOTIFY readinessChanged)
    // The loss popover's cards (LossRecord values, newest first).
    Q_PROPERTY(QVariantList vasLosses READ vasLosses NOTIFY vasLossesChanged)

public:
    explicit HeaderModel(QObject* parent = nullptr);
    ~HeaderModel() override;

    QObject* seatSessionObject() const;
    void setSeatSession(QObject* session);

    QString mark() const;
    QString brandText() const;
    QString repName() const;
    Header::Status status() const;
    QString statusName() const;
    QString recordingText() const { return Header::recordingPill(paused()).text; }
    QColor recordingColour() const { return Header::colour(Header::recordingPill(paused()).tone); }
    bool recordingPulses() const { return Header::recordingPill(paused()).pulses; }
    QString queueText() const { return Header::queuePill(queue()).text; }
    QColor queueColour() const { return Header::colour(Header::queuePill(queue()).tone); }
    bool queuePulses() const { return Header::queuePill(queue()).pulses; }
    bool queueEnabled() const { return Header::queuePill(queue()).enabled; }
    bool showsBell() const;
    QString badge() const;
    bool solidChrome() const;
    double timeWithCurrent() const;
    float level() const;
    QString readinessText() const;
    QColor readinessColour() const;
    QVariantList vasLosses() const;

    // The queue pill: opens the sheet of recordings waiting for a deal.
    Q_INVOKABLE void showUnplaced();

Q_SIGNALS:
    void seatSessionChanged();
    void timeWithCurrentChanged();
    void levelChanged();
    void readinessChanged();
    void vasLossesChanged();

protected:
    void follow(SessionViewModel& session, QObject* context) override;

private:
    SeatSession* seat() const;
    std::optional<QString> site() const;
    bool paused() const;
    QueueStatus queue() const;
    qsizetype losses() const;
    // Follows the seat in use: the one set, else the controller's.
    void followSeat();

    QPointer<SeatSession> seat_;
    QMetaObject::Connection seatConnection_;
};

} // namespace kestrove
