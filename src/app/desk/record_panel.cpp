/*
 * Turns the state of the recorder, the bench and the desk into the texts and visible parts of the
 * recording panel. desk() copies that state into a plain Desk, and the free functions decide from
 * that copy alone. The model keeps no copy, so its getters read the session again each time.
 * follow() ties the session's change signals to the model's notify signals; text typed in QML goes
 * through the setters to the session and comes back by those signals.
 */
#include "record_panel.h"

#include "notes/text_characters.h"

#include "audio/customer_bench.h"
#include "audio/session_recorder.h"

#include <QStringList>

namespace kestrove {

namespace RecordPanel {

namespace {

const QString newCustomer = QStringLiteral("New customer");

} // namespace

QString headline(const Desk& desk)
{
    if (desk.isPaused)
        return QStringLiteral("Paused");
    // The placeholder name falls through to the next test: while recording, "Dana" gives "With
    // Dana", but "New customer" gives "Recording — no deal yet", as does no current customer.
    if (desk.isRecording && desk.current && *desk.current != newCustomer)
        return QStringLiteral("With ") + *desk.current;
    if (desk.isRecording)
        return QStringLiteral("Recording — no deal yet");
    return QStringLiteral("Ready when you are");
}

QString instruction(const Desk& desk)
{
    if (desk.isPaused) {
        return QStringLiteral("Nothing is being recorded. ") + desk.paused.value_or(QStringLiteral("The visit"))
            + QStringLiteral(" is still open.");
    }
    if (desk.isRecording)
        return QStringLiteral("Tap stop when they leave — or add anyone else who walks up.");
    return QStringLiteral("Tap to start, then say the deal reference.");
}

Sections sections(const Desk& desk)
{
    // A visit paused while the recorder runs for another customer keeps the recording parts.
    Sections shown;
    shown.pause = desk.isRecording || desk.isPaused;
    shown.badge = desk.isRecording && desk.checkIn.has_value();
    shown.whichDeal = desk.isRecording && !desk.hasDeal;
    // The exact opposite of promise below, so one of the two shows at any time, and a pause with
    // the recorder stopped brings the typed entry back.
    shown.entry = !desk.isRecording;
    shown.promise = desk.isRecording;
    // Asks the same function that gives the text, so the section cannot open on an empty line.
    shown.problem = !problem(desk).isEmpty();
    return shown;
}

QString problem(const Desk& desk)
{
    QStringList lines;
    if (desk.recordProblem)
        lines << *desk.recordProblem;
    if (desk.isRecording && desk.setupProblem)
        lines << *desk.setupProblem;
    return lines.join(QStringLiteral("\n\n"));
}

Look badge(const QString& checkIn)
{
    // The wording of the text picks the look: a prefix that differs even in case falls to the ear,
    // as does an empty text.
    if (checkIn.startsWith(QStringLiteral("Checked in"), Qt::CaseSensitive))
        return { QStringLiteral("checkmark-circle"), QStringLiteral("good") };
    return { QStringLiteral("ear"), QStringLiteral("secondary") };
}

Pause pause(bool isPaused)
{
    if (isPaused) {
        return { { QStringLiteral("play"), QStringLiteral("good") }, QStringLiteral("Resume recording"),
            QStringLiteral("Start capturing again") };
    }
    return { { QStringLiteral("pause"), QStringLiteral("secondary") }, QStringLiteral("Pause"),
        QStringLiteral("Stop capturing without ending the visit") };
}

QString prompt(int customers)
{
    return customers < 2 ? QStringLiteral("Say it, or type it here") : QStringLiteral("Which deal is this one?");
}

bool canCheckIn(const QString& liveReference)
{
    return !TextCharacters::trimmedOf(liveReference, u" \t").isEmpty();
}

} // namespace RecordPanel

RecordPanelModel::RecordPanelModel(QObject* parent) : ScreenModel(parent)
{
    // These four properties do not notify through changed, so a new or cleared session must
    // announce them here, or QML would keep showing the previous session's values.
    connect(this, &ScreenModel::sessionChanged, this, [this] {
        Q_EMIT levelChanged();
        Q_EMIT liveReferenceChanged();
        Q_EMIT manualEntryChanged();
        Q_EMIT salesPromiseChanged();
    });
}

void RecordPanelModel::follow(SessionViewModel& session, QObject* context)
{
    DeskState* desk = session.desk();
    SessionRecorder* recorder = desk->recorder();
    CustomerBench* bench = desk->bench();
    // The connections hang on context, not on this, so they end when it is deleted; tied to the
    // model they would outlive a switch of session and pile up.
    watch(recorder, &SessionRecorder::isRecordingChanged, context);
    // The level has its own signal so that its updates do not make QML read all the other texts
    // again.
    connect(recorder, &SessionRecorder::levelChanged, context, [this] { Q_EMIT levelChanged(); });
    watch(bench, &CustomerBench::customersChanged, context);
    watch(bench, &CustomerBench::currentIDChanged, context);
    watch(bench, &CustomerBench::pausedIDChanged, context);
    watch(desk, &DeskState::isPausedChanged, context);
    watch(desk, &DeskState::checkInChanged, context);
    watch(desk, &DeskState::currentDealChanged, context);
    watch(desk, &DeskState::liveReferenceChanged, context);
    watch(desk, &DeskState::recordProblemChanged, context);
    // The second connection to this signal: canCheckIn notifies through changed, the field's text
    // through its own signal, and both depend on the reference.
    connect(desk, &DeskState::liveReferenceChanged, context, [this] { Q_EMIT liveReferenceChanged(); });
    connect(desk, &DeskState::manualEntryChanged, context, [this] { Q_EMIT manualEntryChanged(); });
    connect(session.build(), &BuildState::salesPromiseChanged, context, [this] { Q_EMIT salesPromiseChanged(); });
    watch(session.readiness(), &ReadinessState::summaryChanged, context);
}

QString RecordPanelModel::liveReference() const
{
    return session() ? session()->desk()->liveReference() : QString();
}

void RecordPanelModel::setLiveReference(const QString& text)
{
    // Emits nothing itself: the notification comes back from DeskState through follow(). Without a
    // session the text is dropped.
    if (session())
        session()->desk()->setLiveReference(text);
}

QString RecordPanelModel::manualEntry() const
{
    return session() ? session()->desk()->manualEntry() : QString();
}

void RecordPanelModel::setManualEntry(const QString& text)
{
    if (session())
        session()->desk()->setManualEntry(text);
}

QString RecordPanelModel::salesPromise() const
{
    return session() ? session()->build()->salesPromise() : QString();
}

void RecordPanelModel::setSalesPromise(const QString& text)
{
    if (session())
        session()->build()->setSalesPromise(text);
}

RecordPanel::Desk RecordPanelModel::desk() const
{
    RecordPanel::Desk desk;
    // The defaults describe an idle desk, so without a session the headline is "Ready when you
    // are" and the typed entry shows.
    if (!session())
        return desk;
    const DeskState* state = session()->desk();
    const CustomerBench* bench = state->bench();
    desk.isRecording = state->recorder()->isRecording();
    desk.isPaused = state->isPaused();
    if (const std::optional<ActiveCustomer> current = bench->current()) {
        desk.current = current->name();
        // A deal found goes on the customer a moment before the desk shows it: the box that asks
        // for it goes then, and the keyboard with it, before the page lays the deal out.
        desk.hasDeal = current->deal.has_value();
    }
    if (const std::optional<ActiveCustomer> paused = bench->paused())
        desk.paused = paused->name();
    desk.customers = int(bench->customers().size());
    desk.checkIn = state->checkIn();
    // Either source is enough; a plain assignment would lose the deal just found on the customer.
    desk.hasDeal = desk.hasDeal || state->currentDeal().has_value();
    desk.setupProblem = session()->readiness()->setupProblem();
    desk.recordProblem = state->recordProblem();
    return desk;
}

double RecordPanelModel::level() const
{
    // 0 dBFS is full scale, so the fallback lies far below it and a missing session does not read
    // as loud.
    return session() ? double(session()->desk()->recorder()->level()) : -160.0;
}

bool RecordPanelModel::canCheckIn() const
{
    return session() && RecordPanel::canCheckIn(session()->desk()->liveReference());
}

} // namespace kestrove
