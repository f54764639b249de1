#pragma once

#include "controller_values.h"
#include "engine_stage.h"
#include "screen_model.h"
#include "style.h"

#include "accounts/seat_session.h"
#include "accounts/team.h"
#include "intelligence/local_runtime.h"

#include <QColor>
#include <QList>
#include <QLocale>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <optional>
#include <vector>

namespace kestrove::SettingsView {

// The settings window's rules: its panes and the texts they show.

enum class Pane { general, account, status, hubSpot, team };
inline constexpr std::array<Pane, 5> allPanes { Pane::general, Pane::account, Pane::status, Pane::hubSpot, Pane::team };

QString raw(Pane pane);
std::optional<Pane> paneFromRaw(const QString& raw);
// The panes a seat sees, in order: General, Account and Status always, HubSpot for the
// workspace's owner, Team for a seat that may manage seats.
QList<Pane> panes(bool isOwner, bool canManage);
// The chosen pane after the visible panes changed: General when it is no longer among them.
Pane keptVisible(Pane chosen, const QList<Pane>& visible);
// The chip's colour: grey, blue, purple, orange or green, for a light or a dark appearance.
Style::Pair tint(Pane pane);
QString chipSymbol(Pane pane);

QString accentName(Style::Accent accent);
QString accentNote(Style::Accent accent);
bool isDefaultLook(Style::Appearance appearance, bool solidBackground, Style::Accent accent);

QString signedInAs(const SeatSession::State& state);
std::optional<QString> signedInTo(const SeatSession::State& state);
QString engineHeadline(const LocalRuntime::Stage& stage);
QString checkText(const ReadinessCheck& check);
QString connectionDetail(const Team::Connection& connection, const QLocale& locale = QLocale());
QString floorSummary(int onFloor, int neverOpened);

} // namespace kestrove::SettingsView

namespace kestrove {

// What the settings window shows: which panes the signed-in seat sees and the chosen one, and
// every text of the panes, each a plain function of the controller, the seat session, the team
// and the local engine (all taken from the controller's environment). Nothing is stored here:
// the controls write the controller, and the actions call the seat session, the team or the engine.
class SettingsModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QStringList panes READ paneNames NOTIFY panesChanged)
    Q_PROPERTY(QString pane READ paneName WRITE setPaneName NOTIFY paneChanged)

    // General
    Q_PROPERTY(bool isDefaultLook READ isDefaultLook NOTIFY lookChanged)
    Q_PROPERTY(QString accentNote READ accentNote NOTIFY lookChanged)
    Q_PROPERTY(QVariantList appearanceChoices READ appearanceChoices CONSTANT)
    Q_PROPERTY(QVariantList materialChoices READ materialChoices CONSTANT)
    Q_PROPERTY(QVariantList accents READ accents CONSTANT) // the accent values in order
    // The look, kept by the controller; each its own signal, so a picker is re-set only when its value changed.
    Q_PROPERTY(kestrove::Style::Appearance appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(bool solidBackground READ solidBackground WRITE setSolidBackground NOTIFY solidBackgroundChanged)
    Q_PROPERTY(kestrove::Style::Accent accent READ accent WRITE setAccent NOTIFY accentChanged)

    // Account
    Q_PROPERTY(QString signedInAs READ signedInAs NOTIFY seatChanged)
    Q_PROPERTY(QVariant signedInTo READ signedInToValue NOTIFY seatChanged) // text, or undefined
    Q_PROPERTY(QVariantList siteChoices READ siteChoices CONSTANT)
    Q_PROPERTY(QString mySite READ mySite NOTIFY mySiteChanged) // empty when none

    // Status
    // "fetchingEngine", "fetchingBrain", "failed", "waiting", "starting" or "ready".
    Q_PROPERTY(QString stage READ stageName NOTIFY stageChanged)
    Q_PROPERTY(QString engineHeadline READ engineHeadline NOTIFY stageChanged)
    Q_PROPERTY(QString engineMessage READ engineMessage NOTIFY stageChanged) // the failure's, else empty
    Q_PROPERTY(double engineFraction READ engineFraction NOTIFY stageChanged)
    // { name, isReady, value } per readiness check, in the controller's order.
    Q_PROPERTY(QVariantList checks READ checks NOTIFY checksChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)

    // HubSpot
    Q_PROPERTY(bool connected READ connected NOTIFY connectionChanged)
    Q_PROPERTY(QString connectionDetail READ connectionDetail NOTIFY connectionChanged)
    // Whether there is a connection page to open (a seat key is stored).
    Q_PROPERTY(bool canConnect READ canConnect NOTIFY connectionChanged)
    // The fallback key, kept by the controller; its own signal, so the field is re-set only when it changed.
    Q_PROPERTY(QString pastedKey READ pastedKey WRITE setPastedKey NOTIFY pastedKeyChanged)

    // Team
    Q_PROPERTY(QString floorSummary READ floorSummary NOTIFY rosterChanged)

public:
    explicit SettingsModel(QObject* parent = nullptr);

    SettingsView::Pane pane() const { return pane_; }
    QString paneName() const { return SettingsView::raw(pane_); }
    void setPaneName(const QString& name);
    QList<SettingsView::Pane> visiblePanes() const;
    QStringList paneNames() const;

    bool isDefaultLook() const;
    QString accentNote() const;
    static QVariantList appearanceChoices();
    static QVariantList materialChoices();
    static QVariantList accents();
    Style::Appearance appearance() const;
    void setAppearance(Style::Appearance appearance);
    bool solidBackground() const;
    void setSolidBackground(bool solid);
    Style::Accent accent() const;
    void setAccent(Style::Accent accent);
    static QVariantList siteChoices();

    QString signedInAs() const;
    QVariant signedInToValue() const;
    QString mySite() const;

    QString stageName() const;
    QString engineHeadline() const;
    QString engineMessage() const;
    double engineFraction() const;
    QVariantList checks() const;
    bool checking() const;

    bool connected() const;
    QString connectionDetail() const;
    bool canConnect() const;
    QString pastedKey() const;
    void setPastedKey(const QString& key);

    QString floorSummary() const;

    // The chip's colour of a pane (by its raw value) in the appearance drawn now.
    Q_INVOKABLE QColor tintOf(const QString& pane, bool dark) const;
    Q_INVOKABLE QString chipSymbolOf(const QString& pane) const;
    // An accent's display name and its swatch colour.
    Q_INVOKABLE QString accentNameOf(int accent) const;
    Q_INVOKABLE QColor swatch(int accent, bool dark) const;

    // The window showed: the team's people and rights, and its CRM connection, load side by side.
    Q_INVOKABLE void load();
    // "Back to default": the system's appearance, a solid window and the plain accent.
    Q_INVOKABLE void resetLook();
    Q_INVOKABLE void signOut();
    // "Try again" of a failed engine set-up.
    Q_INVOKABLE void tryAgain();
    // "Check again": the CRM connection, a fresh CRM token, then the readiness checks, in turn.
    Q_INVOKABLE void checkAgain();
    // "Connect" or "Reconnect": the connection page in the browser; false when none opened.
    Q_INVOKABLE bool openConnection() const;

    // Shows `stage` in place of the engine's own until cleared with none (EngineStage::pin).
    void pin(std::optional<LocalRuntime::Stage> stage) { engine_.pin(std::move(stage)); }

Q_SIGNALS:
    void panesChanged();
    void paneChanged();
    void lookChanged();
    void appearanceChanged();
    void solidBackgroundChanged();
    void accentChanged();
    void seatChanged();
    void stageChanged();
    void checksChanged();
    void checkingChanged();
    void mySiteChanged();
    void pastedKeyChanged();
    void connectionChanged();
    void rosterChanged();

protected:
    void follow(SessionViewModel& session, QObject* context) override;

private:
    SeatSession* seat() const;
    Team* team() const;
    LocalRuntime* runtime() const;
    // Brings the panes and the engine's stage in line with the controller, and announces every
    // part anew.
    void refresh();
    void rightsChanged();

    SettingsView::Pane pane_ = SettingsView::Pane::general;
    QList<SettingsView::Pane> shown_;
    EngineStage engine_;
};

} // namespace kestrove
