#pragma once

#include "screen_model.h"

#include "deal/hubspot_deal.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kestrove {

// Rules of the card that asks which deal a processed visit was.
namespace ConfirmCard {

// The time of `date` alone, hours and minutes in the locale's short form: "3:07 pm".
QString time(const QDateTime& date, const QLocale& locale = QLocale());

// When a recording was made, as the card and the unplaced sheet label it, in the local calendar
// and the user's locale: "Today at 3:07 pm", "Yesterday at 9:15 am", else the abbreviated date
// (abbreviatedDate, "4 Nov 2026"), " at " and the time.
QString recorded(const QDateTime& date, const QDateTime& now, const QLocale& locale = QLocale());

// How a screen reader names each of the visits shown at once, given when each was recorded, in
// the order they show, so that a control acting on one is told from those acting on another: "the
// visit at 3:07 pm", with the day when it is not today ("the visit yesterday at 9:15 am", "the
// visit on 4 Nov 2026 at 3:07 pm"). Visits that would be named alike (begun in the same minute)
// are told by their place among them, counted in the order they began (the same instant twice in
// the order shown), so a visit is named alike on every list: "the 1st visit at 3:07 pm", "the 2nd
// visit at 3:07 pm".
QStringList visitNames(const QList<QDateTime>& shown, const QDateTime& now, const QLocale& locale = QLocale());

// The names a screen reader gives the card's controls, for the visit named `visit` (one of
// visitNames): its reference field ("Type the deal reference for the visit at 3:07 pm"), "File it"
// and a candidate deal's row (the deal's reference and whom it is for).
QString referenceFieldName(const QString& visit);
QString fileName(const QString& visit);
QString candidateName(const HubSpotDeal& deal, const QString& visit);

// Whether a typed reference is worth sending: something is left once spaces and tabs are taken off
// its ends.
bool canFile(const QString& typed);

} // namespace ConfirmCard

// The words a screen reader hears for one card's controls: its visit's VisitWords, a card whose
// visit has just gone as they were last.
class ConfirmCardModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant confirmation READ confirmation WRITE setConfirmation NOTIFY changed) // a PendingConfirmation
    Q_PROPERTY(QString visit READ visit NOTIFY changed) // VisitWords of the card's visit
    Q_PROPERTY(QString fieldName READ fieldName NOTIFY changed)
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)

public:
    explicit ConfirmCardModel(QObject* parent = nullptr);

    QVariant confirmation() const { return confirmation_; }
    void setConfirmation(const QVariant& confirmation);
    QString visit() const { return visit_; }
    QString fieldName() const;
    QString fileName() const;

protected:
    void follow(SessionViewModel& session, QObject* context) override;

private:
    void refresh();

    QVariant confirmation_;
    QString visit_;
    std::optional<QUuid> namedFor_; // the visit `visit_` names
};

} // namespace kestrove
