/*
 * Turns the state of the current session into the texts, choices and colours of a settings window,
 * and passes the window's edits back. The functions in SettingsView take plain values and decide
 * what to show. SettingsModel fetches those values from the session, its seat, team and local
 * runtime, and uses defaults when there is no session. News travels as signals: follow() relays
 * those of the session's parts, and refresh() announces the parts anew when the session changes.
 * The model itself keeps just the chosen pane, the last announced list of panes and the engine's
 * stage.
 */
#include "settings_view.h"

#include "abbreviated_date.h"
#include "links.h"

#include "support/whole_number.h"

#include <QCoro/QCoroTask>

namespace kestrove {

namespace {

const QString middleDot = QStringLiteral(" \u00b7 ");

QVariantMap choice(const QString& label, const QVariant& value)
{
    return QVariantMap { { QStringLiteral("label"), label }, { QStringLiteral("value"), value } };
}

// A started task runs to its end on its own once its handle is dropped.
void detach(QCoro::Task<>) { }

} // namespace

namespace SettingsView {

// The text doubles as a key: paneName() hands it out, and setPaneName(), tintOf() and
// chipSymbolOf() turn it back through paneFromRaw(). The texts must stay distinct, as a duplicate
// would resolve to whichever pane comes first in allPanes.
QString raw(Pane pane)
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
    // Reached only by a value outside the enumerators. Having no default case lets the compiler
    // warn when a pane is added without a text.
    return {};
}

// Reverses raw() by trying each pane in turn, so there is no second table to keep in step. The
// match is exact: "Team" gives Pane::team, "team" gives nullopt.
std::optional<Pane> paneFromRaw(const QString& text)
{
    for (const Pane pane : allPanes) {
        if (raw(pane) == text)
            return pane;
    }
    return std::nullopt;
}

// Filters allPanes, so the order stays fixed and rightsChanged() can compare two lists with ==. A
// seat that manages but doesn't own, panes(false, true), gets General, Account, Status and Team.
QList<Pane> panes(bool isOwner, bool canManage)
{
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

// General works as the fallback because panes() has no condition that drops it.
Pane keptVisible(Pane chosen, const QList<Pane>& visible)
{
    return visible.contains(chosen) ? chosen : Pane::general;
}

// Each pair holds the two shades that tintOf() chooses between with its dark flag, as red, green
// and blue fractions from 0 to 1.
Style::Pair tint(Pane pane)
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

QString chipSymbol(Pane pane)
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

QString accentName(Style::Accent accent)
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
    // Reachable at run time: accentNameOf() casts a plain int to the enum, so a number that
    // matches no accent ends here with an empty name.
    return {};
}

// The plain accent has a text of its own. The others share one built on accentName(), so Forest
// starts with "Forest paints the whole window." and a further accent would only need a name there.
QString accentNote(Style::Accent accent)
{
    if (accent == Style::Accent::kestrove)
        return QStringLiteral("Kestrove is the plain one \u2014 it colours the buttons and leaves the window alone. "
                              "Pick it to get back here from any of the others.");
    return accentName(accent) + QStringLiteral(" paints the whole window. Red still means ")
        + QStringLiteral("recording and green still means sold, whichever you pick.");
}

// These have to be the same three values that resetLook() writes, or a reset would leave the look
// counted as changed.
bool isDefaultLook(Style::Appearance appearance, bool solidBackground, Style::Accent accent)
{
    return appearance == Style::Appearance::system && solidBackground && accent == Style::Accent::kestrove;
}

// Takes the email first, then the name, then a bare "Signed in". An allowed state without a holder
// counts as not signed in, which also makes the dereference below valid.
QString signedInAs(const SeatSession::State& state)
{
    if (state.kind() != SeatSession::State::Kind::allowed || !state.holder())
        return QStringLiteral("Not signed in");
    const SeatSession::Holder& holder = *state.holder();
    if (holder.email)
        return *holder.email;
    if (holder.name)
        return *holder.name;
    return QStringLiteral("Signed in");
}

std::optional<QString> signedInTo(const SeatSession::State& state)
{
    if (state.kind() != SeatSession::State::Kind::allowed || !state.holder())
        return std::nullopt;
    QString tier = SeatSession::Holder::rawText(state.holder()->plan);
    // Character 0 exists only in a non-empty text, hence the test. Just the first letter changes:
    // "basic" would become "Basic".
    if (!tier.isEmpty())
        tier[0] = tier[0].toUpper();
    return state.holder()->workspace + middleDot + tier;
}

QString engineHeadline(const LocalRuntime::Stage& stage)
{
    using Kind = LocalRuntime::Stage::Kind;
    // A missing fraction counts as 0. The percentage is cut, not rounded, so 0.996 shows 99% and
    // 100% appears only once the fraction reaches 1.
    const auto percent = [&] {
        return QString::number(qint64(wholeTowardZero(stage.fraction().value_or(0) * 100))) + QStringLiteral("%");
    };
    switch (stage.kind()) {
    case Kind::fetchingEngine:
        return QStringLiteral("Setting up \u2014 ") + percent();
    case Kind::fetchingBrain:
        return QStringLiteral("Downloading \u2014 ") + percent();
    case Kind::waiting:
    case Kind::starting:
        return QStringLiteral("Starting up");
    case Kind::ready:
        return QStringLiteral("Ready");
    // A failure has no headline; its words come from engineMessage(), which is empty in the other
    // stages.
    case Kind::failed:
        return {};
    }
    return {};
}

// Being ready wins over the detail, so a ready check shows "Ready" even when it carries a detail.
QString checkText(const ReadinessCheck& check)
{
    if (check.isReady)
        return QStringLiteral("Ready");
    return check.detail.value_or(QStringLiteral("Not ready"));
}

// With the hub "Acme" and no date the text is "Acme · connected already. No key on this
// computer."; without a hub it starts at "connected".
QString connectionDetail(const Team::Connection& connection, const QLocale& locale)
{
    if (!connection.connected)
        return QStringLiteral("Connect once and no machine on the floor needs a key.");
    QString text;
    if (connection.hub)
        text += *connection.hub + middleDot;
    text += QStringLiteral("connected ");
    // The time is made local before its day is taken, as the day depends on the zone: 20:00 UTC on
    // the 3rd is already the 4th at UTC+10.
    text += connection.since ? abbreviatedDate(connection.since->toLocalTime().date(), locale)
                             : QStringLiteral("already");
    return text + QStringLiteral(". No key on this computer.");
}

// The second part needs a count of at least one: (3, 0) gives "3 on" and (3, 2) gives "3 on · 2
// never opened it".
QString floorSummary(int onFloor, int neverOpened)
{
    QString text = QString::number(onFloor) + QStringLiteral(" on");
    if (neverOpened >= 1)
        text += middleDot + QString::number(neverOpened) + QStringLiteral(" never opened it");
    return text;
}

} // namespace SettingsView

SettingsModel::SettingsModel(QObject* parent) : ScreenModel(parent)
{
    // These two connections last as long as the model. Those to the session's parts are made in
    // follow() and end with its context.
    connect(&engine_, &EngineStage::changed, this, &SettingsModel::stageChanged);
    connect(this, &ScreenModel::sessionChanged, this, &SettingsModel::refresh);
}

// Looked up through the session on each call instead of being stored, so no pointer from an
// earlier session lingers. The result is null without a session, and callers test it before use.
// team() and runtime() work the same way.
SeatSession* SettingsModel::seat() const
{
    return session() ? session()->environment().seat : nullptr;
}

Team* SettingsModel::team() const
{
    return session() ? session()->environment().team : nullptr;
}

LocalRuntime* SettingsModel::runtime() const
{
    return session() ? session()->environment().runtime : nullptr;
}

// Each connection is bound to `context`, so destroying that object cuts them all together. seat()
// and team() read session(), so the session has to be set by the time this runs.
void SettingsModel::follow(SessionViewModel& session, QObject* context)
{
    SettingsState* settings = session.settings();
    // isDefaultLook and accentNote are worked out from these settings and share lookChanged, so
    // all three signals lead to it. The loop relies on the three signals having one common type.
    for (const auto signal : { &SettingsState::appearanceChanged, &SettingsState::solidBackgroundChanged,
             &SettingsState::accentChanged })
        connect(settings, signal, context, [this] { Q_EMIT lookChanged(); });
    connect(settings, &SettingsState::appearanceChanged, context, [this] { Q_EMIT appearanceChanged(); });
    connect(settings, &SettingsState::solidBackgroundChanged, context, [this] { Q_EMIT solidBackgroundChanged(); });
    connect(settings, &SettingsState::accentChanged, context, [this] { Q_EMIT accentChanged(); });
    connect(session.readiness(), &ReadinessState::checksChanged, context, [this] { Q_EMIT checksChanged(); });
    connect(session.readiness(), &ReadinessState::isCheckingReadinessChanged, context,
        [this] { Q_EMIT checkingChanged(); });
    connect(session.floor(), &FloorState::mySiteChanged, context, [this] { Q_EMIT mySiteChanged(); });
    connect(settings, &SettingsState::pastedKeyChanged, context, [this] { Q_EMIT pastedKeyChanged(); });
    if (SeatSession* seat = this->seat()) {
        connect(seat, &SeatSession::stateChanged, context, [this] {
            Q_EMIT seatChanged();
            Q_EMIT connectionChanged(); // the connection page needs the seat's key
        });
    }
    if (Team* team = this->team()) {
        // A change of rights doesn't go straight to panesChanged, because it may leave the list as
        // it was or take away the chosen pane. rightsChanged() sorts out both cases.
        connect(team, &Team::isOwnerChanged, context, [this] { rightsChanged(); });
        connect(team, &Team::canManageChanged, context, [this] { rightsChanged(); });
        connect(team, &Team::peopleChanged, context, [this] { Q_EMIT rosterChanged(); });
        connect(team, &Team::hubSpotChanged, context, [this] { Q_EMIT connectionChanged(); });
    }
}

void SettingsModel::refresh()
{
    // State is brought up to date before the first signal, since bindings read the getters back
    // while a signal is being emitted: stageName() asks engine_, which must follow the new runtime
    // by then.
    shown_ = visiblePanes();
    engine_.follow(runtime());
    Q_EMIT panesChanged();
    Q_EMIT lookChanged();
    Q_EMIT appearanceChanged();
    Q_EMIT solidBackgroundChanged();
    Q_EMIT accentChanged();
    Q_EMIT seatChanged();
    Q_EMIT stageChanged();
    Q_EMIT checksChanged();
    Q_EMIT checkingChanged();
    Q_EMIT mySiteChanged();
    Q_EMIT pastedKeyChanged();
    Q_EMIT connectionChanged();
    Q_EMIT rosterChanged();
}

// Say Team is chosen and canManage turns false. The new list lacks Team, so shown_ is replaced and
// panesChanged goes out, then keptVisible() gives General and paneChanged follows. A signal that
// leaves the list equal to shown_ stops at the early return.
void SettingsModel::rightsChanged()
{
    const QList<SettingsView::Pane> visible = visiblePanes();
    if (visible == shown_)
        return;
    shown_ = visible;
    Q_EMIT panesChanged();
    const SettingsView::Pane kept = SettingsView::keptVisible(pane_, visible);
    if (kept != pane_) {
        pane_ = kept;
        Q_EMIT paneChanged();
    }
}

void SettingsModel::setPaneName(const QString& name)
{
    const std::optional<SettingsView::Pane> pane = SettingsView::paneFromRaw(name);
    // An unknown name leaves the pane alone. Stopping on the pane already chosen keeps a two-way
    // binding from bouncing the same value back and forth.
    if (!pane || *pane == pane_)
        return;
    pane_ = *pane;
    Q_EMIT paneChanged();
}

QList<SettingsView::Pane> SettingsModel::visiblePanes() const
{
    // Having no team counts as having neither right, which leaves General, Account and Status.
    const Team* team = this->team();
    return SettingsView::panes(team && team->isOwner(), team && team->canManage());
}

QStringList SettingsModel::paneNames() const
{
    QStringList names;
    for (const SettingsView::Pane pane : visiblePanes())
        names.append(SettingsView::raw(pane));
    return names;
}

bool SettingsModel::isDefaultLook() const
{
    // Without a session there is nothing to reset, and resetLook() returns at once too, so the
    // look counts as default.
    if (!session())
        return true;
    const SettingsState& settings = *session()->settings();
    return SettingsView::isDefaultLook(settings.appearance(), settings.solidBackground(), settings.accent());
}

QString SettingsModel::accentNote() const
{
    return SettingsView::accentNote(session() ? session()->settings()->accent() : Style::Accent::kestrove);
}

QVariantList SettingsModel::appearanceChoices()
{
    return { choice(QStringLiteral("Match the system"), int(Style::Appearance::system)),
        choice(QStringLiteral("Light"), int(Style::Appearance::light)),
        choice(QStringLiteral("Dark"), int(Style::Appearance::dark)) };
}

// The values are what setSolidBackground() takes, so Solid is true and Glass is false.
QVariantList SettingsModel::materialChoices()
{
    return { choice(QStringLiteral("Solid"), true), choice(QStringLiteral("Glass"), false) };
}

QVariantList SettingsModel::accents()
{
    QVariantList values;
    for (const Style::Accent accent : Style::accents)
        values.append(int(accent));
    return values;
}

Style::Appearance SettingsModel::appearance() const
{
    // A default-constructed Stored supplies the value when there is no session, so the default
    // isn't spelled out a second time here. solidBackground() and accent() do the same.
    return session() ? session()->settings()->appearance() : SettingsState::Stored {}.appearance;
}

void SettingsModel::setAppearance(Style::Appearance appearance)
{
    // No signal is emitted here: a change comes back from the settings through the relays in
    // follow(). Without a session the call does nothing.
    if (session())
        session()->settings()->setAppearance(appearance);
}

bool SettingsModel::solidBackground() const
{
    return session() ? session()->settings()->solidBackground() : SettingsState::Stored {}.solidBackground;
}

void SettingsModel::setSolidBackground(bool solid)
{
    if (session())
        session()->settings()->setSolidBackground(solid);
}

Style::Accent SettingsModel::accent() const
{
    return session() ? session()->settings()->accent() : SettingsState::Stored {}.accent;
}

void SettingsModel::setAccent(Style::Accent accent)
{
    if (session())
        session()->settings()->setAccent(accent);
}

QVariantList SettingsModel::siteChoices()
{
    // The first choice carries an empty string, the same value mySite() gives when no site is set,
    // so a picker can match the two.
    return { choice(QStringLiteral("Work it out for me"), QString()), choice(QStringLiteral("QLD"), "QLD"),
        choice(QStringLiteral("NSW"), "NSW"), choice(QStringLiteral("VIC"), "VIC") };
}

QString SettingsModel::signedInAs() const
{
    const SeatSession* seat = this->seat();
    return SettingsView::signedInAs(seat ? seat->state() : SeatSession::State {});
}

QVariant SettingsModel::signedInToValue() const
{
    const SeatSession* seat = this->seat();
    const std::optional<QString> to = SettingsView::signedInTo(seat ? seat->state() : SeatSession::State {});
    // An invalid QVariant arrives in QML as undefined, which lets the page tell "no workspace"
    // from a text.
    return to ? QVariant(*to) : QVariant();
}

QString SettingsModel::mySite() const
{
    return session() ? session()->floor()->mySite().value_or(QString()) : QString();
}

QString SettingsModel::stageName() const
{
    using Kind = LocalRuntime::Stage::Kind;
    // QML compares against these exact words, so renaming one means changing the pages that test
    // for it.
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

QString SettingsModel::engineHeadline() const
{
    return SettingsView::engineHeadline(engine_.stage());
}

QString SettingsModel::engineMessage() const
{
    // The detail is given out for a failed stage only, so one attached to another stage isn't
    // shown as an error.
    const LocalRuntime::Stage stage = engine_.stage();
    if (stage.kind() != LocalRuntime::Stage::Kind::failed)
        return {};
    return stage.detail().value_or(QString());
}

double SettingsModel::engineFraction() const
{
    return engine_.stage().fraction().value_or(0);
}

QVariantList SettingsModel::checks() const
{
    QVariantList rows;
    if (!session())
        return rows;
    for (const ReadinessCheck& check : session()->readiness()->checks())
        rows.append(QVariantMap { { QStringLiteral("name"), check.name }, { QStringLiteral("isReady"), check.isReady },
            { QStringLiteral("value"), SettingsView::checkText(check) } });
    return rows;
}

bool SettingsModel::checking() const
{
    return session() && session()->readiness()->isCheckingReadiness();
}

bool SettingsModel::connected() const
{
    const Team* team = this->team();
    return team && team->hubSpot().connected;
}

QString SettingsModel::connectionDetail() const
{
    const Team* team = this->team();
    return SettingsView::connectionDetail(team ? team->hubSpot() : Team::Connection {});
}

bool SettingsModel::canConnect() const
{
    const Team* team = this->team();
    return team && team->connectURL().has_value();
}

QString SettingsModel::pastedKey() const
{
    return session() ? session()->settings()->pastedKey() : QString();
}

void SettingsModel::setPastedKey(const QString& key)
{
    if (session())
        session()->settings()->setPastedKey(key);
}

QString SettingsModel::floorSummary() const
{
    const Team* team = this->team();
    // The size is narrowed to the int that floorSummary() takes. Without a team the text is "0
    // on".
    return team ? SettingsView::floorSummary(int(team->onFloor().size()), team->neverOpened())
                : SettingsView::floorSummary(0, 0);
}

QColor SettingsModel::tintOf(const QString& pane, bool dark) const
{
    const std::optional<SettingsView::Pane> which = SettingsView::paneFromRaw(pane);
    // An unknown pane name gives an invalid QColor, which callers can tell from a real colour with
    // isValid().
    return which ? SettingsView::tint(*which).pick(dark).colour() : QColor();
}

QString SettingsModel::chipSymbolOf(const QString& pane) const
{
    const std::optional<SettingsView::Pane> which = SettingsView::paneFromRaw(pane);
    return which ? SettingsView::chipSymbol(*which) : QString();
}

QString SettingsModel::accentNameOf(int accent) const
{
    return SettingsView::accentName(Style::Accent(accent));
}

QColor SettingsModel::swatch(int accent, bool dark) const
{
    return Style::accent(Style::Accent(accent)).pick(dark).colour();
}

void SettingsModel::load()
{
    // Both end when the window closes (this goes with it).
    if (Team* team = this->team()) {
        // QCoro tasks start running at the call and neither is awaited here, so the second begins
        // as soon as the first one suspends.
        detach(team->load(this));
        detach(team->loadConnection(this));
    }
}

void SettingsModel::resetLook()
{
    if (!session())
        return;
    SettingsState& settings = *session()->settings();
    // Each setter can set off its own signals, so the window may read a partly reset look between
    // these lines. isDefaultLook() turns true once all three values hold.
    settings.setAppearance(Style::Appearance::system);
    settings.setSolidBackground(true);
    settings.setAccent(Style::Accent::kestrove);
}

void SettingsModel::signOut()
{
    if (SeatSession* seat = this->seat())
        seat->signOut();
}

void SettingsModel::tryAgain()
{
    // The outcome isn't returned: later stages reach the page through engine_ and stageChanged.
    if (LocalRuntime* runtime = this->runtime())
        runtime->start();
}

void SettingsModel::checkAgain()
{
    if (!session())
        return;
    // The lambda captures nothing on purpose: the closure is gone at the end of this statement,
    // while parameters are kept in the coroutine's frame until it finishes. Not using `this` lets
    // the run outlive the model. Session and team may be destroyed during any wait, so each
    // QPointer is tested again before its next use, and a missing one skips just its own steps.
    detach([](QPointer<SessionViewModel> session, QPointer<Team> team) -> QCoro::Task<> {
        if (team)
            co_await team->loadConnection();
        if (session)
            co_await session->refreshCRM();
        if (session)
            co_await session->checkReadiness();
    }(QPointer<SessionViewModel>(session()), team()));
}

bool SettingsModel::openConnection() const
{
    const Team* team = this->team();
    const std::optional<QUrl> address = team ? team->connectURL() : std::nullopt;
    // Links is asked only when there is an address, so having no page and failing to open one both
    // come out as false.
    return address && Links::shared()->open(*address);
}

} // namespace kestrove
