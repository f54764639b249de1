/*
 * Works out what a settings screen shows from the session, its seat, team and local runtime, and
 * carries out the screen's actions on them. The rules come first and depend on their arguments
 * alone; several share a name with a getter that takes none, which gathers the current values and
 * hands them to the rule. Signals drive the screen: follow() relays changes of the session's
 * parts, refresh() announces them anew for a changed session, and rightsChanged() keeps the chosen
 * pane within the list when rights change. Without a session, getters give defaults and actions do
 * nothing.
 */
#include "settings_view_model.h"

#include "abbreviated_date.h"
#include "links.h"

#include "support/whole_number.h"


#include <QCoro/QCoroTask>

namespace kestrove {

namespace {

// The spaces are part of the separator, so the texts are joined to it without adding any.
const QString middleDot = QStringLiteral(" \u00b7 ");

// The keys "label" and "value" are what QML reads from each entry, so they have to match the names
// used there.
QVariantMap choice(const QString& label, const QVariant& value)
{
    return QVariantMap { { QStringLiteral("label"), label }, { QStringLiteral("value"), value } };
}

// A started task runs to its end on its own once its handle is dropped.
void detach(QCoro::Task<>) { }

} // namespace

// MARK: Rules

QString SettingsViewModel::raw(Pane pane)
{
    switch (pane) {
    case Pane::general:
        return QStringLiteral("General");
    case Pane::account:
        return QStringLiteral("Account");
    case Pane::status:
        return QStringLiteral("Status");
    case Pane::hubSpot:
        return QStringLiteral("HubSpot");
    case Pane::team:
        return QStringLiteral("Team");
    }
    // The cases return for every listed pane, so this line only serves a value outside them and
    // keeps the function from ending without a result.
    return {};
}

// Goes through raw() for each candidate, so a changed pane text is picked up here without a second
// edit. No trimming or case folding takes place: "status" finds nothing where "Status" does.
std::optional<SettingsViewModel::Pane> SettingsViewModel::paneFromRaw(const QString& text)
{
    for (const Pane pane : allPanes) {
        if (raw(pane) == text)
            return pane;
    }
    return std::nullopt;
}

QList<SettingsViewModel::Pane> SettingsViewModel::panes(bool isOwner, bool canManage)
{
    // The list is built afresh in the order of allPanes. An owner who may not manage seats,
    // panes(true, false), gets General, Account, Status and HubSpot; with neither right the first
    // three remain.
    QList<Pane> visible;
    for (const Pane pane : allPanes) {
        if (pane == Pane::hubSpot && !isOwner)
            continue;
        if (pane == Pane::team && !canManage)
            continue;
        visible.append(pane);
    }
    return visible;
}

// Relies on General being in each list that panes() returns, which holds because neither of its
// conditions concerns General.
SettingsViewModel::Pane SettingsViewModel::keptVisible(Pane chosen, const QList<Pane>& visible)
{
    return visible.contains(chosen) ? chosen : Pane::general;
}

// Two colours per pane, red, green and blue from 0 to 1; tintOf() lets pick(dark) settle which one
// is drawn.
Style::Pair SettingsViewModel::tint(Pane pane)
{
    switch (pane) {
    case Pane::general:
        return { { 0.56, 0.56, 0.58 }, { 0.60, 0.60, 0.63 } };
    case Pane::account:
        return { { 0.00, 0.48, 1.00 }, { 0.04, 0.52, 1.00 } };
    case Pane::status:
        return { { 0.69, 0.32, 0.87 }, { 0.75, 0.35, 0.95 } };
    case Pane::hubSpot:
        return { { 1.00, 0.58, 0.00 }, { 1.00, 0.62, 0.04 } };
    case Pane::team:
        return { { 0.20, 0.73, 0.35 }, { 0.19, 0.80, 0.35 } };
    }
    return {};
}

QString SettingsViewModel::chipSymbol(Pane pane)
{
    switch (pane) {
    case Pane::general:
        return QStringLiteral("gear");
    case Pane::account:
        return QStringLiteral("person-circle");
    case Pane::status:
        return QStringLiteral("waveform");
    case Pane::hubSpot:
        return QStringLiteral("link");
    case Pane::team:
        return QStringLiteral("people");
    }
    return {};
}

QString SettingsViewModel::accentName(Style::Accent accent)
{
    switch (accent) {
    case Style::Accent::kestrove:
        return QStringLiteral("Kestrove");
    case Style::Accent::halvane:
        return QStringLiteral("Halvane");
    case Style::Accent::pink:
        return QStringLiteral("Pink");
    case Style::Accent::forest:
        return QStringLiteral("Forest");
    case Style::Accent::graphite:
        return QStringLiteral("Graphite");
    }
    return {};
}

// Only the plain accent gets a fixed text. The rest is put together from accentName(), so an
// accent without a name there would give a sentence without a subject.
QString SettingsViewModel::accentNote(Style::Accent accent)
{
    if (accent == Style::Accent::kestrove)
        return QStringLiteral("Kestrove is the plain one \u2014 it colours the buttons and leaves the window alone. "
                              "Pick it to get back here from any of the others.");
    return accentName(accent) + QStringLiteral(" paints the whole window. Red still means ")
        + QStringLiteral("recording and green still means sold, whichever you pick.");
}

// Tied to resetLook(), which writes exactly these values. If one side changes, the other has to
// change too.
bool SettingsViewModel::isDefaultLook(Style::Appearance appearance, bool solidBackground, Style::Accent accent)
{
    return appearance == Style::Appearance::system && solidBackground && accent == Style::Accent::kestrove;
}

QString SettingsViewModel::signedInAs(const SeatSession::State& state)
{
    // Both parts are needed: the kind says the seat is let in, and the holder is dereferenced just
    // below. signedInTo() makes the same test, so the two lines of text agree on who counts as
    // signed in.
    if (state.kind() != SeatSession::State::Kind::allowed || !state.holder())
        return QStringLiteral("Not signed in");
    const SeatSession::Holder& holder = *state.holder();
    if (holder.email)
        return *holder.email;
    if (holder.name)
        return *holder.name;
    return QStringLiteral("Signed in");
}

std::optional<QString> SettingsViewModel::signedInTo(const SeatSession::State& state)
{
    if (state.kind() != SeatSession::State::Kind::allowed || !state.holder())
        return std::nullopt;
    // The plan's raw text is lower-case or not as it comes; raising its first letter makes it fit
    // for display. The emptiness test has to come first, as there is no character 0 to write to
    // otherwise.
    QString tier = SeatSession::Holder::rawText(state.holder()->plan);
    if (!tier.isEmpty())
        tier[0] = tier[0].toUpper();
    return state.holder()->workspace + middleDot + tier;
}

QString SettingsViewModel::engineHeadline(const LocalRuntime::Stage& stage)
{
    using Kind = LocalRuntime::Stage::Kind;
    // Shared by the two download stages. A fraction of 0.427 gives 42.7 and shows as 42%, and a
    // stage without a fraction shows 0%.
    const auto percent = [&] {
        return QString::number(qint64(wholeTowardZero(stage.fraction().value_or(0) * 100))) + QStringLiteral("%");
    };
    switch (stage.kind()) {
    case Kind::fetchingEngine:
        return QStringLiteral("Setting up \u2014 ") + percent();
    case Kind::fetchingBrain:
        return QStringLiteral("Downloading \u2014 ") + percent();
    // Waiting and starting look the same to the reader here; stageName() still tells them apart.
    case Kind::waiting:
    case Kind::starting:
        return QStringLiteral("Starting up");
    case Kind::ready:
        return QStringLiteral("Ready");
    case Kind::failed:
        return {};
    }
    return {};
}

QString SettingsViewModel::checkText(const ReadinessCheck& check)
{
    if (check.isReady)
        return QStringLiteral("Ready");
    // A check that isn't ready explains itself through its detail, with "Not ready" standing in
    // when it has none.
    return check.detail.value_or(QStringLiteral("Not ready"));
}

QString SettingsViewModel::connectionDetail(const Team::Connection& connection, const QLocale& locale)
{
    if (!connection.connected)
        return QStringLiteral("Connect once and no machine on the floor needs a key.");
    QString text;
    // The separator is added together with the hub, so a connection without a hub name doesn't
    // start with a stray dot.
    if (connection.hub)
        text += *connection.hub + middleDot;
    text += QStringLiteral("connected ");
    // The calendar day is taken in the computer's own zone, so 23:30 UTC on the 9th shows as the
    // 10th at UTC+1. A connection without a time reads "connected already".
    text += connection.since ? abbreviatedDate(connection.since->toLocalTime().date(), locale)
                             : QStringLiteral("already");
    return text + QStringLiteral(". No key on this computer.");
}

// A zero count is left out instead of shown: (5, 0) is "5 on", while (5, 1) is "5 on · 1 never
// opened it".
QString SettingsViewModel::floorSummary(int onFloor, int neverOpened)
{
    QString text = QString::number(onFloor) + QStringLiteral(" on");
    if (neverOpened >= 1)
        text += middleDot + QString::number(neverOpened) + QStringLiteral(" never opened it");
    return text;
}

// MARK: The view-model

SettingsViewModel::SettingsViewModel(QObject* parent) : ScreenModel(parent)
{
    connect(&engine_, &EngineStage::changed, this, &SettingsViewModel::stageChanged);
    // A new session is taken up through this signal, so nothing needs to call refresh() by hand.
    connect(this, &ScreenModel::sessionChanged, this, &SettingsViewModel::refresh);
}

// Borrowed from the session's environment and null without a session. Asking anew each time, here
// and in team() and runtime(), means a changed session is seen at the next call.
SeatSession* SettingsViewModel::seat() const
{
    return session() ? session()->environment().seat : nullptr;
}

Team* SettingsViewModel::team() const
{
    return session() ? session()->environment().team : nullptr;
}

LocalRuntime* SettingsViewModel::runtime() const
{
    return session() ? session()->environment().runtime : nullptr;
}

// The lambdas use `this`, but the connections end with `context`, so that object must not outlive
// the model. The seat and team come from session(), not from the argument, so session() must
// already return it.
void SettingsViewModel::follow(SessionViewModel& session, QObject* context)
{
    SettingsState* settings = session.settings();
    // The three signals must share one type to fit in one list. One lookChanged stands for all of
    // them, as isDefaultLook() reads all three settings.
    for (const auto signal : { &SettingsState::appearanceChanged, &SettingsState::solidBackgroundChanged,
             &SettingsState::accentChanged })
        connect(settings, signal, context, [this] { Q_EMIT lookChanged(); });
    connect(session.readiness(), &ReadinessState::checksChanged, context, [this] { Q_EMIT checksChanged(); });
    if (SeatSession* seat = this->seat()) {
        connect(seat, &SeatSession::stateChanged, context, [this] {
            Q_EMIT seatChanged();
            Q_EMIT connectionChanged(); // the connection page needs the seat's key
        });
    }
    if (Team* team = this->team()) {
        connect(team, &Team::isOwnerChanged, context, [this] { rightsChanged(); });
        connect(team, &Team::canManageChanged, context, [this] { rightsChanged(); });
        connect(team, &Team::peopleChanged, context, [this] { Q_EMIT rosterChanged(); });
        connect(team, &Team::hubSpotChanged, context, [this] { Q_EMIT connectionChanged(); });
    }
}

void SettingsViewModel::refresh()
{
    shown_ = visiblePanes();
    // The stage has to follow the new runtime before stageChanged is emitted below, or the screen
    // would read the earlier runtime's stage.
    engine_.follow(runtime());
    Q_EMIT panesChanged();
    Q_EMIT lookChanged();
    Q_EMIT seatChanged();
    Q_EMIT stageChanged();
    Q_EMIT checksChanged();
    Q_EMIT connectionChanged();
    Q_EMIT rosterChanged();
}

// Compares with the list last announced, so two rights signals that end in the same list cause one
// panesChanged. The list goes out before the chosen pane: if HubSpot is chosen and ownership is
// lost, the screen first gets a list without HubSpot, then General as the pane.
void SettingsViewModel::rightsChanged()
{
    const QList<Pane> visible = visiblePanes();
    if (visible == shown_)
        return;
    shown_ = visible;
    Q_EMIT panesChanged();
    const Pane kept = keptVisible(pane_, visible);
    if (kept != pane_) {
        pane_ = kept;
        Q_EMIT paneChanged();
    }
}

void SettingsViewModel::setPaneName(const QString& name)
{
    const std::optional<Pane> pane = paneFromRaw(name);
    // Names that match no pane are ignored, and setting the current pane again sends no signal,
    // which stops a binding loop with the control that wrote it.
    if (!pane || *pane == pane_)
        return;
    pane_ = *pane;
    Q_EMIT paneChanged();
}

QList<SettingsViewModel::Pane> SettingsViewModel::visiblePanes() const
{
    const Team* team = this->team();
    // The null test stands in both arguments because each reads the team on its own; with no team
    // both are false.
    return panes(team && team->isOwner(), team && team->canManage());
}

QStringList SettingsViewModel::paneNames() const
{
    QStringList names;
    for (const Pane pane : visiblePanes())
        names.append(raw(pane));
    return names;
}

bool SettingsViewModel::isDefaultLook() const
{
    if (!session())
        return true;
    const SettingsState& settings = *session()->settings();
    // The arguments select the three-value rule; a call without them would come back to this
    // getter.
    return isDefaultLook(settings.appearance(), settings.solidBackground(), settings.accent());
}

QString SettingsViewModel::accentNote() const
{
    return accentNote(session() ? session()->settings()->accent() : Style::Accent::kestrove);
}

QVariantList SettingsViewModel::appearanceChoices()
{
    return { choice(QStringLiteral("Match the system"), int(Style::Appearance::system)),
        choice(QStringLiteral("Light"), int(Style::Appearance::light)),
        choice(QStringLiteral("Dark"), int(Style::Appearance::dark)) };
}

QVariantList SettingsViewModel::materialChoices()
{
    return { choice(QStringLiteral("Solid"), true), choice(QStringLiteral("Glass"), false) };
}

QVariantList SettingsViewModel::accents()
{
    // Kept in the order of Style::accents and turned into plain ints, the form that accentNameOf()
    // and swatch() take back.
    QVariantList values;
    for (const Style::Accent accent : Style::accents)
        values.append(int(accent));
    return values;
}

QVariantList SettingsViewModel::siteChoices()
{
    // "Work it out for me" carries an empty value, so no choice of state is passed on with it.
    return { choice(QStringLiteral("Work it out for me"), QString()), choice(QStringLiteral("QLD"), "QLD"),
        choice(QStringLiteral("NSW"), "NSW"), choice(QStringLiteral("VIC"), "VIC") };
}

QString SettingsViewModel::signedInAs() const
{
    const SeatSession* seat = this->seat();
    return signedInAs(seat ? seat->state() : SeatSession::State {});
}

QVariant SettingsViewModel::signedInToValue() const
{
    const SeatSession* seat = this->seat();
    const std::optional<QString> to = signedInTo(seat ? seat->state() : SeatSession::State {});
    // A missing text becomes an invalid QVariant, undefined in QML, instead of an empty string.
    return to ? QVariant(*to) : QVariant();
}

QString SettingsViewModel::stageName() const
{
    using Kind = LocalRuntime::Stage::Kind;
    // These words are a contract with QML: the enum can be renamed freely, but a changed word no
    // longer matches the conditions that test it.
    switch (engine_.stage().kind()) {
    case Kind::fetchingEngine:
        return QStringLiteral("fetchingEngine");
    case Kind::fetchingBrain:
        return QStringLiteral("fetchingBrain");
    case Kind::failed:
        return QStringLiteral("failed");
    case Kind::waiting:
        return QStringLiteral("waiting");
    case Kind::starting:
        return QStringLiteral("starting");
    case Kind::ready:
        return QStringLiteral("ready");
    }
    return {};
}

QString SettingsViewModel::engineHeadline() const
{
    return engineHeadline(engine_.stage());
}

QString SettingsViewModel::engineMessage() const
{
    const LocalRuntime::Stage stage = engine_.stage();
    // A detail belonging to any other stage is held back, so a non-empty message means the engine
    // has failed.
    if (stage.kind() != LocalRuntime::Stage::Kind::failed)
        return {};
    return stage.detail().value_or(QString());
}

double SettingsViewModel::engineFraction() const
{
    return engine_.stage().fraction().value_or(0);
}

QVariantList SettingsViewModel::checks() const
{
    QVariantList rows;
    if (!session())
        return rows;
    // Rows keep the order of the readiness checks. "isReady" is passed beside the text, so the
    // screen needn't judge the state by its wording.
    for (const ReadinessCheck& check : session()->readiness()->checks())
        rows.append(QVariantMap { { QStringLiteral("name"), check.name },
            { QStringLiteral("isReady"), check.isReady }, { QStringLiteral("value"), checkText(check) } });
    return rows;
}

bool SettingsViewModel::connected() const
{
    const Team* team = this->team();
    return team && team->hubSpot().connected;
}

QString SettingsViewModel::connectionDetail() const
{
    const Team* team = this->team();
    return connectionDetail(team ? team->hubSpot() : Team::Connection {});
}

bool SettingsViewModel::canConnect() const
{
    const Team* team = this->team();
    return team && team->connectURL().has_value();
}

QString SettingsViewModel::floorSummary() const
{
    const Team* team = this->team();
    // A missing team gives the same text as an empty one, "0 on".
    return team ? floorSummary(int(team->onFloor().size()), team->neverOpened()) : floorSummary(0, 0);
}

QColor SettingsViewModel::tintOf(const QString& pane, bool dark) const
{
    const std::optional<Pane> which = paneFromRaw(pane);
    // QColor() is invalid, not black, so an unknown pane can be told from a painted one.
    return which ? tint(*which).pick(dark).colour() : QColor();
}

QString SettingsViewModel::chipSymbolOf(const QString& pane) const
{
    const std::optional<Pane> which = paneFromRaw(pane);
    return which ? chipSymbol(*which) : QString();
}

QString SettingsViewModel::accentNameOf(int accent) const
{
    return accentName(Style::Accent(accent));
}

QColor SettingsViewModel::swatch(int accent, bool dark) const
{
    return Style::accent(Style::Accent(accent)).pick(dark).colour();
}

void SettingsViewModel::load()
{
    // Both end when the window closes (this goes with it).
    if (Team* team = this->team()) {
        // Handing over the two tasks without awaiting them lets both loads run side by side, so a
        // slow one doesn't hold up the other.
        detach(team->load(this));
        detach(team->loadConnection(this));
    }
}

void SettingsViewModel::resetLook()
{
    if (!session())
        return;
    SettingsState& settings = *session()->settings();
    // The settings announce their changes one at a time, so lookChanged may go out before all
    // three values are written; the last one brings isDefaultLook() to true.
    settings.setAppearance(Style::Appearance::system);
    settings.setSolidBackground(true);
    settings.setAccent(Style::Accent::kestrove);
}

void SettingsViewModel::signOut()
{
    // The screen isn't updated from here. A change of the seat's state arrives through follow()
    // and emits seatChanged and connectionChanged.
    if (SeatSession* seat = this->seat())
        seat->signOut();
}

void SettingsViewModel::tryAgain()
{
    if (LocalRuntime* runtime = this->runtime())
        runtime->start();
}

void SettingsViewModel::checkAgain()
{
    if (!session())
        return;
    // The three steps are awaited one by one so that the readiness checks come after the
    // connection and the CRM have been refreshed. Either object can vanish while a step is
    // waiting, and its QPointer then turns null, which is why the session is tested twice. Both
    // travel as parameters because the coroutine's frame keeps those; captures would die with the
    // temporary lambda after this statement.
    detach([](QPointer<SessionViewModel> session, QPointer<Team> team) -> QCoro::Task<> {
        if (team)
            co_await team->loadConnection();
        if (session)
            co_await session->refreshCRM();
        if (session)
            co_await session->checkReadiness();
    }(QPointer<SessionViewModel>(session()), team()));
}

bool SettingsViewModel::openConnection() const
{
    const Team* team = this->team();
    const std::optional<QUrl> address = team ? team->connectURL() : std::nullopt;
    // The order matters: the address is dereferenced only after the test has shown that there is
    // one.
    return address && Links::shared()->open(*address);
}

} // namespace kestrove
