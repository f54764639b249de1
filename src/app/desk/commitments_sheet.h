#pragma once

#include "controller_values.h"
#include "pipeline/queued_session.h"
#include "screen_model.h"
#include "worksheet_lines.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUuid>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace kestrove {

// Rules of the sheet on which the rep confirms how a visit ended, what was promised and the agreed
// numbers.
namespace CommitmentsSheet {

using Outcome = QueuedSession::Outcome;

inline const QString nothingChosen = QStringLiteral(
    "Nothing chosen. This will file as a follow-up — it will never be recorded as a sale unless you say so.");

// A click on the tile of `clicked`: the chosen tile un-chooses, any other becomes the choice.
std::optional<Outcome> toggled(std::optional<Outcome> chosen, Outcome clicked);
// An arrow key (`by` -1 for ←, +1 for →): the choice moves one tile along, ← from the first tile
// un-chooses and → with nothing chosen takes the first; it stops at the ends.
std::optional<Outcome> stepped(std::optional<Outcome> chosen, int by);
// The line under the tiles: "Filing as still deciding.", or the note that nothing is chosen.
QString filingLine(std::optional<Outcome> chosen);
// What a screen reader is told as the sheet moves on to `visit` without closing: whose visit is
// now up, by the reference given for it and the time it began ("Next visit: LFCYDJ, begun at
// 3:07 pm."); "Next visit." when the queue no longer holds it.
// Told from a visit begun in the same minute by its VisitWords `words` where they are counted
// ("Next visit, the 2nd visit at 3:07 pm.").
QString nextVisit(
    const std::optional<QueuedSession>& visit, const QLocale& locale = QLocale(), const QString& words = QString());
// The Style colour of an outcome: "good", "warning" or "recording".
QString colour(Outcome outcome);
// The icon of an outcome's tile.
QString icon(Outcome outcome);
// What "Nothing to add" leaves before it commits: no promise and every number 0; the outcome and
// the lines from the build stay.
Commitments cleared(Commitments commitments);

} // namespace CommitmentsSheet


// The commitments sheet over the controller's `confirming`: every edit goes straight into it, and
// either button commits the visit the sheet shows. From the first press both buttons are off
// until the sheet shows another visit, so one sheet commits once; when the next visit in line
// takes the place of the one just committed, its buttons wait `settle` milliseconds more, so the
// second press of a double press (or of a double Escape) never commits a visit the rep has not
// seen. A screen reader is told what the rep's choice files as (`chose`), and whose visit is up
// when the next one takes the place of the one committed (`movedOn`), never the one for the other.
class CommitmentsSheetModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool present READ present NOTIFY changed) // there are commitments to confirm
    Q_PROPERTY(QVariantList outcomes READ outcomes CONSTANT) // {value, label, detail, icon, colour}
    Q_PROPERTY(QString chosen READ chosen NOTIFY changed) // the outcome's stored text, or empty
    Q_PROPERTY(QString filingLine READ filingLine NOTIFY changed)
    Q_PROPERTY(QString filingColour READ filingColour NOTIFY changed) // empty while nothing is chosen
    Q_PROPERTY(QString nextVisit READ nextVisit NOTIFY changed) // CommitmentsSheet::nextVisit of the visit shown
    Q_PROPERTY(QString promise READ promise NOTIFY changed)
    Q_PROPERTY(kestrove::WorksheetLines* numbers READ numbers CONSTANT)
    Q_PROPERTY(QVariantList onTheCar READ onTheCar NOTIFY changed) // {label, amount} of the build's lines
    Q_PROPERTY(bool committing READ committing NOTIFY committingChanged)
    Q_PROPERTY(int settle READ settle WRITE setSettle NOTIFY settleChanged)

public:
    explicit CommitmentsSheetModel(QObject* parent = nullptr);


    bool present() const;
    QVariantList outcomes() const;
    QString chosen() const;
    QString filingLine() const;
    QString filingColour() const;
    QString nextVisit() const { return nextVisit_; }
    QString promise() const;
    WorksheetLines* numbers() { return &numbers_; }
    QVariantList onTheCar() const;
    bool committing() const { return committing_; }
    int settle() const { return settling_.interval(); }
    void setSettle(int milliseconds);

    // A click on an outcome's tile (its stored text).
    Q_INVOKABLE void choose(const QString& outcome);
    // An arrow key over the tiles: -1 for ←, +1 for →.
    Q_INVOKABLE void step(int by);
    Q_INVOKABLE void setPromise(const QString& promise);
    // "Confirm": commits what the sheet shows.
    Q_INVOKABLE void confirm();
    // "Nothing to add": no promise, every number 0, then commits.
    Q_INVOKABLE void nothingToAdd();
    // The visit a dismissal of the sheet commits: the one showing, once the rep can have seen it
    // (as the buttons); undefined while there is none such.
    Q_INVOKABLE QVariant seen() const;

Q_SIGNALS:
    void committingChanged();
    void settleChanged();
    // The rep's choice changed the filing line.
    void chose();
    // Another visit's commitments took the place of those just committed, the sheet staying open.
    void movedOn();

protected:
    void follow(SessionViewModel& session, QObject* context) override;

private:
    std::optional<Commitments> shown() const;
    // Writes `edit` of the commitments shown, while they are still the controller's.
    void edit(const std::function<void(Commitments&)>& edit);
    // Writes the outcome `choice` makes of the one shown, and tells of a change of the line.
    void choose(const std::function<std::optional<CommitmentsSheet::Outcome>(std::optional<CommitmentsSheet::Outcome>)>& choice);
    // Brings the sheet in line with the controller's commitments.
    void refresh();
    void commit();
    void setCommitting(bool committing);

    WorksheetLines numbers_;
    std::optional<QUuid> showing_; // the visit the sheet shows
    QString nextVisit_; // of the visit that took the place of the one before
    bool committing_ = false;
    QTimer settling_;
};

} // namespace kestrove
