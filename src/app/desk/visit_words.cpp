/*
 * Names a visit by its place among all the visits known at that moment. The session overload
 * gathers them with known(); the list overload reduces them to start times, notes the index of the
 * wanted visit and takes the name at that index from ConfirmCard::visitNames.
 */
#include "visit_words.h"

#include "confirm_card.h"
#include "session_view_model.h"

#include "audio/customer_bench.h"
#include "pipeline/session_queue.h"

#include <algorithm>

namespace kestrove::VisitWords {

QList<Known> known(const SessionViewModel& session)
{
    QList<Known> visits;
    const auto add = [&](const QUuid& id, const QDateTime& began) {
        // The first source to offer an id wins: a visit both at the desk and in the queue is
        // listed once, with the desk's start time.
        if (std::none_of(visits.begin(), visits.end(), [&](const Known& visit) { return visit.id == id; }))
            visits << Known { id, began };
    };
    for (const ActiveCustomer& customer : session.bench().customers())
        add(customer.id, customer.startedAt);
    for (const QueuedSession& visit : session.queueStore().all()) {
        if (visit.state != QueuedSession::State::filed)
            add(visit.id, visit.recordedAt);
    }
    for (const PendingConfirmation& card : session.filing()->confirmations())
        add(card.id, card.recordedAt);
    // Visits of the same instant keep one order whichever list asks.
    std::stable_sort(visits.begin(), visits.end(), [](const Known& a, const Known& b) {
        return a.began != b.began ? a.began < b.began : a.id.toString() < b.id.toString();
    });
    return visits;
}

QString of(const QList<Known>& known, const QUuid& id, const QDateTime& began, const QDateTime& now)
{
    QList<QDateTime> shown;
    qsizetype at = -1;
    for (const Known& visit : known) {
        if (visit.id == id)
            at = shown.size();
        shown << visit.began;
    }
    if (at < 0) {
        // An unlisted visit goes last, even if it began earlier: after three known visits it takes
        // index 3.
        at = shown.size();
        shown << began;
    }
    return ConfirmCard::visitNames(shown, now).at(at);
}

QString of(const SessionViewModel& session, const QUuid& id, const QDateTime& began)
{
    return of(known(session), id, began, session.now());
}

bool counted(const QString& words)
{
    // This relies on the wording of the names: a text beginning "the visit " is uncounted, any
    // other counts.
    return !words.startsWith(QStringLiteral("the visit "));
}

} // namespace kestrove::VisitWords
