/*
 * Gives the main window's QML what it reads of the session set on this model. The getters hold no
 * copies: they read the session's parts at each call and fall back to false, an empty string or an
 * undefined value while there is no session. Control runs the other way in the dismissal methods,
 * which write a closed sheet back into the session.
 */
#include "content_view.h"

#include "session_view_model.h"

#include "audio/session_recorder.h"

namespace kestrove {

ContentModel::ContentModel(QObject* parent) : ScreenModel(parent)
{
    // The parts signal only their own later changes, so without these a binding would keep showing
    // the values of the session before.
    connect(this, &ScreenModel::sessionChanged, this, [this] {
        Q_EMIT appointmentIDChanged();
        Q_EMIT recordingChanged();
        Q_EMIT solidBackgroundChanged();
        Q_EMIT showsCommitmentsChanged();
        Q_EMIT showsUnplacedChanged();
        Q_EMIT drilldownChanged();
    });
}

// The connections hang on `context`, so they end when it is destroyed even though this model lives
// on.
void ContentModel::follow(SessionViewModel& session, QObject* context)
{
    connect(session.desk(), &DeskState::currentDealChanged, context, [this] { Q_EMIT appointmentIDChanged(); });
    connect(session.desk()->recorder(), &SessionRecorder::isRecordingChanged, context,
        [this] { Q_EMIT recordingChanged(); });
    connect(session.settings(), &SettingsState::solidBackgroundChanged, context,
        [this] { Q_EMIT solidBackgroundChanged(); });
    connect(session.build(), &BuildState::confirmingChanged, context, [this] { Q_EMIT showsCommitmentsChanged(); });
    connect(session.filing(), &FilingState::showingUnplacedChanged, context, [this] { Q_EMIT showsUnplacedChanged(); });
    connect(session.pay(), &PayState::drilldownChanged, context, [this] { Q_EMIT drilldownChanged(); });
}

bool ContentModel::recording() const
{
    return session() && session()->desk()->recorder()->isRecording();
}

bool ContentModel::solidBackground() const
{
    return session() && session()->settings()->solidBackground();
}

bool ContentModel::showsCommitments() const
{
    return session() && session()->build()->confirming().has_value();
}

bool ContentModel::showsUnplaced() const
{
    return session() && session()->filing()->showingUnplaced();
}

QVariant ContentModel::drilldown() const
{
    return session() ? session()->pay()->drilldownValue() : QVariant();
}

bool ContentModel::showsDrilldown() const
{
    return session() && session()->pay()->drilldown().has_value();
}

QVariant ContentModel::appointmentID() const
{
    if (!session())
        return {};
    const std::optional<HubSpotDeal>& deal = session()->desk()->currentDeal();
    if (!deal || !deal->appointmentID)
        return {};
    return *deal->appointmentID;
}

QString ContentModel::portalID() const
{
    return session() ? session()->portalID() : QString();
}

// An undefined `visit` does not convert to QUuid, so a sheet that showed no visit commits nothing
// when it goes.
void ContentModel::commitmentsDismissed(const QVariant& visit)
{
    // The controller commits only the visit still showing: a second quick dismissal, meant for
    // the sheet just committed, never commits the one that took its place.
    if (session() && visit.canConvert<QUuid>())
        session()->confirmCommitments(visit.value<QUuid>());
}

// Emptying the optional makes showsDrilldown() false and drilldown() read as no value.
void ContentModel::drilldownDismissed()
{
    if (session())
        session()->pay()->setDrilldown(std::nullopt);
}

void ContentModel::unplacedDismissed()
{
    if (session())
        session()->filing()->setShowingUnplaced(false);
}

} // namespace kestrove
