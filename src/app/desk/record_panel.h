#pragma once

#include "screen_model.h"
#include "session_view_model.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kestrove {

// What the record panel shows, decided from the desk: the headline and instruction, the pause
// control, the check-in badge, the which-deal box and which sections show.
namespace RecordPanel {

// What the panel reads of the recorder, the bench and the controller.
struct Desk {
    bool isRecording = false; // the recorder runs
    bool isPaused = false; // the bench holds a paused customer
    std::optional<QString> current; // the name of the customer being recorded
    std::optional<QString> paused; // the name of the paused customer
    int customers = 0; // on the bench
    std::optional<QString> checkIn;
    bool hasDeal = false; // a deal is known for the current customer
    std::optional<QString> setupProblem;
    std::optional<QString> recordProblem; // who is at the desk could not be saved
};

QString headline(const Desk& desk);
QString instruction(const Desk& desk);

// Which parts of the panel show (the record button always does).
struct Sections {
    bool pause = false;
    bool badge = false;
    bool whichDeal = false;
    bool entry = false; // the deal reference typed before recording
    bool promise = false;
    bool problem = false;

    friend bool operator==(const Sections&, const Sections&) = default;
};
Sections sections(const Desk& desk);

// The problem line: the desk's own record, which the visits at the desk depend on, at any time;
// then the set-up's while recording. Empty when there is none.
QString problem(const Desk& desk);

// A colour as a name of the design system's `Style` ("good", "secondary", …).
struct Look {
    QString symbol;
    QString tone;

    friend bool operator==(const Look&, const Look&) = default;
};

// The check-in badge for its text.
Look badge(const QString& checkIn);

// The pause control.
struct Pause {
    Look look;
    QString text;
    QString help;
};
Pause pause(bool isPaused);

// The which-deal box's question, by the customers on the bench.
QString prompt(int customers);

// Whether "Check in" can be pressed for the typed reference.
bool canCheckIn(const QString& liveReference);

} // namespace RecordPanel

// The record panel's rules over the controller, for QML; follows every change of the desk.
class RecordPanelModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY changed)
    Q_PROPERTY(double level READ level NOTIFY levelChanged) // dBFS
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(QString instruction READ instruction NOTIFY changed)
    Q_PROPERTY(bool showsPause READ showsPause NOTIFY changed)
    Q_PROPERTY(QString pauseSymbol READ pauseSymbol NOTIFY changed)
    Q_PROPERTY(QString pauseTone READ pauseTone NOTIFY changed)
    Q_PROPERTY(QString pauseText READ pauseText NOTIFY changed)
    Q_PROPERTY(QString pauseHelp READ pauseHelp NOTIFY changed)
    Q_PROPERTY(bool showsBadge READ showsBadge NOTIFY changed)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY changed)
    Q_PROPERTY(QString badgeSymbol READ badgeSymbol NOTIFY changed)
    Q_PROPERTY(QString badgeTone READ badgeTone NOTIFY changed)
    Q_PROPERTY(bool showsWhichDeal READ showsWhichDeal NOTIFY changed)
    Q_PROPERTY(QString prompt READ prompt NOTIFY changed)
    Q_PROPERTY(bool canCheckIn READ canCheckIn NOTIFY changed)
    Q_PROPERTY(bool showsEntry READ showsEntry NOTIFY changed)
    Q_PROPERTY(bool showsPromise READ showsPromise NOTIFY changed)
    Q_PROPERTY(bool showsProblem READ showsProblem NOTIFY changed)
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    // What the rep types on the panel, kept by the controller.
    Q_PROPERTY(QString liveReference READ liveReference WRITE setLiveReference NOTIFY liveReferenceChanged)
    Q_PROPERTY(QString manualEntry READ manualEntry WRITE setManualEntry NOTIFY manualEntryChanged)
    Q_PROPERTY(QString salesPromise READ salesPromise WRITE setSalesPromise NOTIFY salesPromiseChanged)

public:
    explicit RecordPanelModel(QObject* parent = nullptr);

    // The desk as the controller holds it now.
    RecordPanel::Desk desk() const;

    bool isRecording() const { return desk().isRecording; }
    double level() const;
    QString headline() const { return RecordPanel::headline(desk()); }
    QString instruction() const { return RecordPanel::instruction(desk()); }
    bool showsPause() const { return RecordPanel::sections(desk()).pause; }
    QString pauseSymbol() const { return pause().look.symbol; }
    QString pauseTone() const { return pause().look.tone; }
    QString pauseText() const { return pause().text; }
    QString pauseHelp() const { return pause().help; }
    bool showsBadge() const { return RecordPanel::sections(desk()).badge; }
    QString badgeText() const { return desk().checkIn.value_or(QString()); }
    QString badgeSymbol() const { return RecordPanel::badge(badgeText()).symbol; }
    QString badgeTone() const { return RecordPanel::badge(badgeText()).tone; }
    bool showsWhichDeal() const { return RecordPanel::sections(desk()).whichDeal; }
    QString prompt() const { return RecordPanel::prompt(desk().customers); }
    bool canCheckIn() const;
    bool showsEntry() const { return RecordPanel::sections(desk()).entry; }
    bool showsPromise() const { return RecordPanel::sections(desk()).promise; }
    bool showsProblem() const { return RecordPanel::sections(desk()).problem; }
    QString problem() const { return RecordPanel::problem(desk()); }
    QString liveReference() const;
    void setLiveReference(const QString& text);
    QString manualEntry() const;
    void setManualEntry(const QString& text);
    QString salesPromise() const;
    void setSalesPromise(const QString& text);

Q_SIGNALS:
    void levelChanged();
    void liveReferenceChanged();
    void manualEntryChanged();
    void salesPromiseChanged();

protected:
    void follow(SessionViewModel& session, QObject* context) override;

private:
    RecordPanel::Pause pause() const { return RecordPanel::pause(desk().isPaused); }
};

} // namespace kestrove
