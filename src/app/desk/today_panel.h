#pragma once

#include "screen_model.h"
#include "session_view_model.h"

#include "pipeline/queue_status.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace kestrove {

// The one-line tally of the rep's filing so far.
namespace TodayPanel {

struct Tally {
    qint64 count = 0;
    QString text; // "1 visit filed", "3 being written", "2 need a deal"
    QString symbol; // one of the design system's icons
    QString tone; // a colour of `Style`: "good", "accent", "warning", "recording"
    // Opens the sheet of the visits that need the rep, where they are tried again.
    bool opensUnplaced = false;
    QString help; // the tip of a tally that opens something: what it counts; empty for the others

    friend bool operator==(const Tally&, const Tally&) = default;
};

// Visits filed, visits being written (those waiting and the one in the works), visits that need
// their deal and visits that did not file, in that order, each only when there is at least one.
std::vector<Tally> tallies(qint64 filedToday, const QueueStatus& queue, qint64 confirmations);

// "Last: " and the customer of the last visit filed; none before the first.
std::optional<QString> last(const std::optional<QString>& lastFiledName);

// Why visits being written wait, each reason as filing stored it, one a line; empty when none does.
QString waiting(const QueueStatus& queue);

} // namespace TodayPanel

// The today panel's rules over the controller, for QML.
class TodayPanelModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    // Objects with `text`, `symbol`, `tone`, `opensUnplaced` and `help`.
    Q_PROPERTY(QVariantList tallies READ tallies NOTIFY changed)
    Q_PROPERTY(QString last READ last NOTIFY changed) // empty before the first filing
    Q_PROPERTY(QString waiting READ waiting NOTIFY changed) // empty when no visit waits for a reason

public:
    explicit TodayPanelModel(QObject* parent = nullptr);

    QVariantList tallies() const;
    QString last() const;
    QString waiting() const;

    // A tally that opens them: the sheet of the visits that need the rep, as the header's pill.
    Q_INVOKABLE void showUnplaced();

Q_SIGNALS:
    // Visits came to wait for a reason not told yet: a screen reader is told the reasons. Those
    // there as the panel starts following the controller count as told, and a reason told stays
    // told while visits are being written (a visit tried again gives none until it is put back to
    // wait); once none is, every reason is new again.
    void newReasons();

protected:
    void follow(SessionViewModel& session, QObject* context) override;

private:
    void tellNewReasons();

    QStringList told_;
};

} // namespace kestrove
