#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace kestrove {

class SessionViewModel;

// The words a screen reader hears for one visit, the same wherever it is heard (a chip, a card,
// the sheet of visits waiting, the outcome sheet): named among every visit the rep can hear of at
// once (ConfirmCard::visitNames), not among those one list shows, so that two visits are never
// named alike and "the 1st visit at 7:58 am" is one visit everywhere.
namespace VisitWords {

// A visit and when it began.
struct Known {
    QUuid id;
    QDateTime began;
};

// Every visit the rep can hear of: the customers at the desk, the visits in the queue not yet
// filed (failed ones and those of earlier runs too) and the record page's cards; by when each
// began.
QList<Known> known(const SessionViewModel& session);

// The words for the visit `id`, begun at `began`, among `known` (where it is added when missing).
QString of(const QList<Known>& known, const QUuid& id, const QDateTime& began, const QDateTime& now);
QString of(const SessionViewModel& session, const QUuid& id, const QDateTime& began);

// Whether the words are counted among visits begun in the same minute ("the 2nd visit at …").
bool counted(const QString& words);

} // namespace VisitWords

} // namespace kestrove
