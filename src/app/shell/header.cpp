/*
 * Decides what the window's header shows. The functions in Header are rules over plain values, and
 * HeaderModel gathers their inputs from the session and the seat each time a getter runs. The
 * model stores no results, only the seat set from outside and the connection to the seat in use,
 * so the QML stays current through the signals passed on here. Inputs that change often have
 * signals of their own, apart from `changed`.
 */
#include "header.h"

#include "session_view_model.h"

#include "audio/customer_bench.h"
#include "audio/session_recorder.h"

namespace kestrove {

namespace Header {

// An empty optional equals none of the names, so no site gives the plain mark, as does a site
// without an image of its own: "TAS" would give "Halvane" here while brandText() still says
// "HALVANE TAS".
QString mark(const std::optional<QString>& site)
{
    if (site == QLatin1String("QLD"))
        return QStringLiteral("HalvaneQLD");
    if (site == QLatin1String("NSW"))
        return QStringLiteral("HalvaneNSW");
    if (site == QLatin1String("VIC"))
        return QStringLiteral("HalvaneVIC");
    return QStringLiteral("Halvane");
}

QString brandText(const std::optional<QString>& site)
{
    return site ? QStringLiteral("HALVANE ") + *site : QStringLiteral("HALVANE");
}

Status status(bool recording, bool paused, const QueueStatus& queue)
{
    if (recording || paused)
        return Status::recording;
    return queue.isIdle() ? Status::readiness : Status::queue;
}

// Neither form is enabled, so this pill only informs; the pulse stops while paused.
Pill recordingPill(bool paused)
{
    if (paused)
        return { QStringLiteral("Paused"), Tone::secondary, false, false };
    return { QStringLiteral("Recording"), Tone::recording, true, false };
}

Pill queuePill(const QueueStatus& queue)
{
    Pill pill { queue.summary(), Tone::secondary, queue.working, false };
    // The most pressing state sets the colour: failures, then visits to confirm, then work under
    // way. With one failed, two to confirm and work going on, the pill takes the recording colour,
    // still pulses and is enabled.
    if (queue.failed >= 1)
        pill.tone = Tone::recording;
    else if (queue.needingConfirmation >= 1)
        pill.tone = Tone::warning;
    else if (queue.working)
        pill.tone = Tone::accent;
    pill.enabled = queue.needingConfirmation >= 1 || queue.failed >= 1;
    return pill;
}

bool showsBell(qsizetype losses, SeatSession::Tier tier)
{
    // The comparison goes by the order in which the tiers are declared, so a new tier has to be
    // placed by rank.
    return losses > 0 && tier >= SeatSession::Tier::bridgetop;
}

QString badge(qsizetype losses)
{
    // One loss shows the bare bell, two show "2". The cast fits the argument to the format, as the
    // width of qsizetype depends on the platform.
    return losses >= 2 ? QString::asprintf("%lld", qint64(losses)) : QString();
}

bool solidChrome(bool solidBackground, Style::Accent accent)
{
    // The kestrove accent keeps the translucent bar even when a solid background is chosen.
    return solidBackground && accent != Style::Accent::kestrove;
}

QColor colour(Tone tone)
{
    const Style* style = Style::shared();
    // There is no default case, so a compiler can warn when a new tone is left out.
    switch (tone) {
    case Tone::accent:
        return style->accentColour();
    case Tone::warning:
        return style->warningColour();
    case Tone::recording:
        return style->recordingColour();
    case Tone::secondary:
        break;
    }
    return style->secondaryColour();
}

} // namespace Header

HeaderModel::HeaderModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::sessionChanged, this, [this] {
        // Without a seat set from outside, the seat in use comes from the session, so it has to be
        // followed anew when the session changes.
        followSeat();
        Q_EMIT timeWithCurrentChanged();
        Q_EMIT levelChanged();
        Q_EMIT readinessChanged();
        Q_EMIT vasLossesChanged();
    });
    // The pill colours are read from the shared style, so a change of style has to make the QML
    // read them again.
    connect(Style::shared(), &Style::changed, this, &HeaderModel::changed);
}

HeaderModel::~HeaderModel() = default;

QObject* HeaderModel::seatSessionObject() const
{
    return seat();
}

void HeaderModel::setSeatSession(QObject* session)
{
    // Null, or an object that is not a SeatSession, becomes null here and hands the choice back to
    // the session's seat.
    SeatSession* seat = qobject_cast<SeatSession*>(session);
    if (seat == seat_)
        return;
    seat_ = seat;
    // Moves the connection before the signals go out, so what they set off already finds the new
    // seat followed.
    followSeat();
    Q_EMIT seatSessionChanged();
    Q_EMIT changed();
}

SeatSession* HeaderModel::seat() const
{
    // The QPointer turns null when the seat set from outside is destroyed, and the session's seat
    // then counts.
    if (seat_)
        return seat_;
    return session() ? session()->environment().seat : nullptr;
}

void HeaderModel::followSeat()
{
    // Dropping the old connection first keeps a seat no longer in use from firing `changed`. On
    // the first call the handle is empty and this does nothing.
    disconnect(seatConnection_);
    if (SeatSession* seat = this->seat())
        seatConnection_ = connect(seat, &SeatSession::stateChanged, this, &HeaderModel::changed);
}

void HeaderModel::follow(SessionViewModel& session, QObject* context)
{
    DeskState* desk = session.desk();
    SettingsState* settings = session.settings();
    watch(desk->recorder(), &SessionRecorder::isRecordingChanged, context);
    watch(desk, &DeskState::isPausedChanged, context);
    watch(session.filing(), &FilingState::queueChanged, context);
    // The losses are followed twice: here for the bell and its badge, and below for the cards.
    watch(session.pay(), &PayState::vasLossesChanged, context);
    watch(session.floor(), &FloorState::mySiteChanged, context);
    watch(settings, &SettingsState::repNameChanged, context);
    watch(settings, &SettingsState::solidBackgroundChanged, context);
    watch(settings, &SettingsState::accentChanged, context);
    // Apart from `changed`, which the clock and the level would fire many times a second, and
    // which would hand the loss cards over anew, making them again.
    connect(
        desk->bench(), &CustomerBench::timeWithCurrentChanged, context, [this] { Q_EMIT timeWithCurrentChanged(); });
    connect(desk->recorder(), &SessionRecorder::levelChanged, context, [this] { Q_EMIT levelChanged(); });
    connect(session.readiness(), &ReadinessState::summaryChanged, context, [this] { Q_EMIT readinessChanged(); });
    connect(session.pay(), &PayState::vasLossesChanged, context, [this] { Q_EMIT vasLossesChanged(); });
}

std::optional<QString> HeaderModel::site() const
{
    return session() ? session()->floor()->mySite() : std::nullopt;
}

bool HeaderModel::paused() const
{
    return session() && session()->desk()->isPaused();
}

QueueStatus HeaderModel::queue() const
{
    return session() ? session()->filing()->queue() : QueueStatus {};
}

// Zero without a session, which hides the bell and leaves the badge empty.
qsizetype HeaderModel::losses() const
{
    return session() ? qsizetype(session()->pay()->vasLosses().size()) : 0;
}

QString HeaderModel::mark() const
{
    return Header::mark(site());
}

QString HeaderModel::brandText() const
{
    return Header::brandText(site());
}

QString HeaderModel::repName() const
{
    return session() ? session()->settings()->repName() : QString();
}

Header::Status HeaderModel::status() const
{
    const bool recording = session() && session()->desk()->recorder()->isRecording();
    return Header::status(recording, paused(), queue());
}

QString HeaderModel::statusName() const
{
    // These strings are what the QML receives as `status`, so renaming one means changing the QML
    // that compares it.
    switch (status()) {
    case Header::Status::recording:
        return QStringLiteral("recording");
    case Header::Status::queue:
        return QStringLiteral("queue");
    case Header::Status::readiness:
        break;
    }
    return QStringLiteral("readiness");
}

bool HeaderModel::showsBell() const
{
    // With no seat there is no tier to judge by, so the bell stays hidden however many losses
    // there are.
    const SeatSession* seat = this->seat();
    return seat && Header::showsBell(losses(), seat->plan());
}

QString HeaderModel::badge() const
{
    return Header::badge(losses());
}

bool HeaderModel::solidChrome() const
{
    return session() && Header::solidChrome(session()->settings()->solidBackground(), session()->settings()->accent());
}

double HeaderModel::timeWithCurrent() const
{
    return session() ? session()->desk()->bench()->timeWithCurrent() : 0;
}

float HeaderModel::level() const
{
    return session() ? session()->desk()->recorder()->level() : 0;
}

QString HeaderModel::readinessText() const
{
    return session() ? session()->readiness()->readinessText() : QString();
}

QColor HeaderModel::readinessColour() const
{
    // Without a session this is an invalid colour, not black by choice of the readiness state.
    return session() ? session()->readiness()->readinessColour() : QColor();
}

QVariantList HeaderModel::vasLosses() const
{
    return session() ? session()->pay()->vasLossesValue() : QVariantList();
}

// Only sets the flag in the filing state. ContentModel reads the same flag as showsUnplaced, and
// its unplacedDismissed() clears it when the sheet goes.
void HeaderModel::showUnplaced()
{
    if (session())
        session()->filing()->setShowingUnplaced(true);
}

} // namespace kestrove
