/*
 * Keeps the recorded visits in memory as an ordered list and writes that whole list out as one
 * JSON array when it changes. The constructor takes the folder lock, clears leftovers and loads,
 * in that order. After that a change finds its entry by id, edits it in place and ends in save(),
 * which brings onDisk_ level only when the writer succeeds. An attempt runs from claimNext to
 * update, recordFiled or putBack. Meanwhile retry, requeue and setDeal park their wishes in the
 * entry's deferred field, and applyDeferred plays them out once the entry stops working.
 */
#include "pipeline/session_queue.h"

#include "support/atomic_file.h"
#include "support/stored_json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace kestrove {

using State = QueuedSession::State;
using Restart = QueuedSession::Restart;

namespace {

void complain(const QString& line)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(line));
}

// The entry goes back to waiting on the deal, with its attempts to spend there; what filing did
// on another deal no longer counts, the uploaded files still serve.
void placeOnDeal(QueuedSession& session, const QString& dealID)
{
    session.dealID = dealID;
    session.state = State::waiting;
    session.attempts = 0;
    // With the settled deal, the note and the pending properties forgotten, filing starts over on
    // the new deal. The other fields of filing are left untouched, which is how the uploaded files
    // survive.
    session.filing.settledDealID.reset();
    session.filing.checkedIn = false;
    session.filing.noteID.reset();
    session.filing.noteStarted = false;
    session.filing.propertiesToWrite.reset();
}

void restart(QueuedSession& session, Restart how)
{
    session.state = State::waiting;
    // The old detail goes in both kinds of restart; only the attempts differ. An entry failed at 3
    // attempts comes back with 0 when fresh, and with 3 when keeping them.
    session.detail.reset();
    if (how == Restart::fresh)
        session.attempts = 0;
}

} // namespace

SessionQueue::SessionQueue(const QString& directory, Writer writer)
    : file_(QDir(directory).filePath(QStringLiteral("queue.json"))), writer_(std::move(writer))
{
    if (!writer_)
        writer_ = &AtomicFile::write;
    QDir().mkpath(directory); // when it fails, saves report it
    // The lock comes before the clean-up and the load: without it, the temporary file of a queue
    // still writing could be deleted under it.
    if (!lock(directory))
        return;
    removeLeftovers();
    load();
}

// Defined here because the header only forward-declares QLockFile, and unique_ptr needs the whole
// type to destroy it. Destroying the lock file object also releases the folder.
SessionQueue::~SessionQueue() = default;

bool SessionQueue::lock(const QString& directory)
{
    lock_ = std::make_unique<QLockFile>(QDir(directory).filePath(QStringLiteral("queue.lock")));
    lock_->setStaleLockTime(0); // only a holder that is gone lets go of it
    // A timeout of 0 tries once and does not wait, so a second start is refused at once.
    if (lock_->tryLock(0))
        return true;
    if (lock_->error() == QLockFile::LockFailedError) {
        refusal_ = alreadyOpen;
        complain(QStringLiteral("The visit queue %1 is in use by another Kestrove; it is left alone").arg(file_));
        return false;
    }
    // No lock can be made where the file cannot be written either: saves will say so.
    complain(QStringLiteral("The visit queue %1 could not be locked").arg(file_));
    return true;
}

// A write killed between making its temporary file and renaming it over the queue leaves the
// temporary file ("queue.json." and six letters or digits); nobody else writes in this folder.
void SessionQueue::removeLeftovers() const
{
    // The anchors and the exact count of six keep this from matching the queue file itself or a
    // copy set aside as "queue.json.unreadable-" and a stamp, whose ending is longer.
    static const QRegularExpression temporary(QStringLiteral("^queue\\.json\\.[A-Za-z0-9]{6}$"));
    const QFileInfo info(file_);
    const QDir folder = info.absoluteDir();
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (temporary.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
    }
}

void SessionQueue::load()
{
    // No file yet is a normal first start: the list stays empty and nothing is written until the
    // first change.
    if (!QFileInfo::exists(file_))
        return;
    const auto bytes = AtomicFile::read(file_);
    if (!bytes) {
        setAside(QStringLiteral("it cannot be read"));
        return;
    }
    std::optional<StoredJson::ListRead<QueuedSession>> read
        = StoredJson::readList<QueuedSession>(*bytes, QStringLiteral("visit"));
    if (!read) {
        setAside(QStringLiteral("it is not a list of visits"));
        return;
    }
    sessions_ = std::move(read->records);
    // The count given for a file cut short includes whole entries that did not read: 5 read and 1
    // unreadable give "after 6 whole visit(s)".
    if (!read->whole()) {
        // The whole file is kept as it was; the visits that did read are written back at once.
        setAside(read->cutShort
                ? QStringLiteral("it was cut short after %1 whole visit(s)").arg(sessions_.size() + read->unreadable)
                : QStringLiteral("%1 visit(s) in it cannot be read").arg(read->unreadable));
        save();
        return;
    }
    onDisk_ = sessions_;
}

void SessionQueue::setAside(const QString& why)
{
    if (const auto aside = AtomicFile::keepAside(file_, QDateTime::currentDateTimeUtc()))
        complain(QStringLiteral("The visit queue %1 did not read whole (%2); it is kept as %3").arg(file_, why, *aside));
    else
        complain(QStringLiteral("The visit queue %1 did not read whole (%2), and it could not be kept aside")
                     .arg(file_, why));
}

SessionQueue::Saved SessionQueue::save()
{
    // Both refusals come before the writer is called, so neither a refused nor a closed queue can
    // touch the file.
    if (refusal_)
        return Saved { refusal_ };
    if (closed_)
        return Saved { QStringLiteral("The visit queue %1 was closed.").arg(file_) };
    QJsonArray array;
    for (const QueuedSession& session : sessions_)
        array.append(session.toJson());
    if (writer_(file_, QJsonDocument(array).toJson(QJsonDocument::Compact))) {
        // Reached only after a successful write. After a failed one the change stays in sessions_,
        // and since each save writes the full list, the next one that succeeds carries it along.
        onDisk_ = sessions_;
        return {};
    }
    const QString why = QStringLiteral("The visit queue %1 could not be written.").arg(file_);
    complain(why);
    return Saved { why };
}

// Gives the first entry with the id, or null. The pointer goes into the vector, so it must not be
// kept across an add, a discard or a forgetFiled, which may move the entries.
QueuedSession* SessionQueue::find(const QUuid& id)
{
    const auto found = std::find_if(
        sessions_.begin(), sessions_.end(), [&](const QueuedSession& session) { return session.id == id; });
    return found == sessions_.end() ? nullptr : &*found;
}

template <class Keep> std::vector<QueuedSession> SessionQueue::matching(Keep keep) const
{
    std::vector<QueuedSession> found;
    std::copy_if(sessions_.begin(), sessions_.end(), std::back_inserter(found), keep);
    return found;
}

std::vector<QueuedSession> SessionQueue::all() const
{
    return sessions_;
}

std::vector<QueuedSession> SessionQueue::outstanding() const
{
    return matching([](const QueuedSession& s) { return s.state == State::waiting || s.state == State::working; });
}

std::vector<QueuedSession> SessionQueue::filed() const
{
    return matching([](const QueuedSession& s) { return s.state == State::filed; });
}

std::vector<QueuedSession> SessionQueue::needingConfirmation() const
{
    return matching([](const QueuedSession& s) { return s.state == State::needsConfirmation; });
}

std::vector<QueuedSession> SessionQueue::needingAPerson() const
{
    return matching(
        [](const QueuedSession& s) { return s.state == State::needsConfirmation || s.state == State::failed; });
}

SessionQueue::Saved SessionQueue::add(QueuedSession session)
{
    if (refusal_)
        return Saved { refusal_ }; // kept nowhere: the queue that owns the folder knows nothing of it
    // The entry joins the end of the list and stays there even when the write fails, so it can
    // still be claimed in this run.
    sessions_.push_back(std::move(session));
    return save();
}

std::optional<QueuedSession> SessionQueue::claimNext(int maximumAttempts, const QSet<QUuid>& passingOver, Saved* saved)
{
    if (saved)
        *saved = {};
    // One visit at a time: until the working entry is moved on, nothing is claimed and no spent
    // entry is failed either.
    if (std::any_of(sessions_.begin(), sessions_.end(), [](const QueuedSession& s) { return s.state == State::working; }))
        return std::nullopt;

    Saved result;
    bool changed = false;
    for (QueuedSession& session : sessions_) {
        // A visit whose note may be on its deal is claimed to be looked for there first: failed, it
        // would show as not filed.
        if (session.state == State::waiting && session.attempts >= maximumAttempts
            && !session.filing.noteMayBeOnDeal()) {
            // With a maximum of 3, a waiting entry at 3 attempts fails here while one at 2 goes on
            // to be claimed as its third. A detail left by an earlier attempt is kept, since it
            // says more than the general text.
            session.state = State::failed;
            placed_.remove(session.id);
            if (!session.detail)
                session.detail = couldNotWriteUp;
            changed = true;
        }
    }
    if (changed)
        result = save();

    std::optional<QueuedSession> claimed;
    const auto next = std::find_if(sessions_.begin(), sessions_.end(),
        [&](const QueuedSession& s) {
            return s.state == State::waiting && (s.attempts < maximumAttempts || s.filing.noteMayBeOnDeal())
                && !passingOver.contains(s.id);
        });
    if (next != sessions_.end()) {
        // The attempt is counted and saved before any work starts, so one that ends with the
        // process has still been spent. The claim is handed out even when this write fails; the
        // caller learns of that through saved.
        next->state = State::working;
        next->attempts += 1;
        if (Saved written = save(); !written)
            result = written;
        claimed = *next;
    }
    if (saved)
        *saved = result;
    return claimed;
}

SessionQueue::Saved SessionQueue::putBack(const QUuid& id, std::optional<QString> detail)
{
    QueuedSession* session = find(id);
    if (!session)
        return {};
    const bool wasWorking = session->state == State::working;
    session->state = State::waiting;
    // Claimed at 2 the entry went to 3, and here it returns to 2; the floor keeps an entry never
    // claimed from going below 0. This runs before applyDeferred, so a fresh start or a deal asked
    // for meanwhile still ends at 0.
    session->attempts = std::max(session->attempts - 1, 0);
    session->detail = std::move(detail);
    if (wasWorking)
        applyDeferred(*session);
    return save();
}

SessionQueue::Saved SessionQueue::recordFiling(const QUuid& id, const QueuedSession::Filing& filing)
{
    QueuedSession* session = find(id);
    if (!session)
        return {};
    session->filing = filing;
    return save();
}

void SessionQueue::awaitCommitments(const QUuid& id)
{
    if (find(id))
        awaitingCommitments_.insert(id);
}

SessionQueue::Saved SessionQueue::commit(const QUuid& id, std::optional<QString> promise,
    std::optional<std::vector<QueuedSession::WorksheetLine>> worksheet, std::optional<QueuedSession::Outcome> outcome)
{
    // Lifted before the look-up and whatever the write does, so the filing of a visit is not held
    // back by a sheet that is already answered.
    awaitingCommitments_.remove(id);
    QueuedSession* session = find(id);
    if (!session)
        return {};
    session->salesPromise = std::move(promise);
    session->worksheet = std::move(worksheet);
    session->outcome = outcome;
    return save();
}

SessionQueue::Saved SessionQueue::recordFiled(const QUuid& id, const QueuedSession::Filing& filing)
{
    QueuedSession* session = find(id);
    if (!session)
        return {};
    // The filing must be in place before update, because applyDeferred compares the deal the rep
    // asked for with the settled deal recorded here.
    session->filing = filing;
    session->filedUnshown = true;
    return update(id, State::filed, std::nullopt);
}

SessionQueue::Saved SessionQueue::shown(const QUuid& id)
{
    QueuedSession* session = find(id);
    if (!session || !session->filedUnshown)
        return {};
    session->filedUnshown = false;
    return save();
}

SessionQueue::Saved SessionQueue::update(const QUuid& id, State state, std::optional<QString> detail)
{
    QueuedSession* session = find(id);
    if (!session)
        return {};
    // Read before the state is overwritten, since applying the deferred wishes depends on where
    // the entry came from.
    const bool leavesWork = session->state == State::working && state != State::working;
    session->state = state;
    session->detail = std::move(detail);
    if (leavesWork)
        applyDeferred(*session);
    // Tests the entry's state, not the one passed in: a visit reported failed while a deal was
    // deferred is waiting again by now, and its placement must stand.
    if (session->state == State::needsConfirmation || session->state == State::failed)
        placed_.remove(id); // the question of its deal is open again
    return save();
}

void SessionQueue::applyDeferred(QueuedSession& session)
{
    // Taken and emptied in one step, so that a wish is carried out once and does not come back
    // after the next attempt. The caller sets the new state first, as the filed case is told apart
    // by it.
    const QueuedSession::Deferred asked = std::exchange(session.deferred, {});
    if (session.state == State::filed) {
        // Filed is done: only the rep's deal, when it is not the one filed on, still asks for something.
        if (asked.dealID && asked.dealID != session.filing.settledDealID)
            placeOnDeal(session, *asked.dealID);
        return;
    }
    // The deal goes first. It sets the attempts to 0, so a restart that keeps attempts keeps that
    // 0, and the restart then clears the detail as well.
    if (asked.dealID)
        placeOnDeal(session, *asked.dealID);
    if (asked.restart)
        restart(session, *asked.restart);
}

SessionQueue::Saved SessionQueue::retry(const QUuid& id)
{
    QueuedSession* session = find(id);
    if (!session || session->state == State::filed)
        return {};
    placed_.remove(id);
    if (session->state == State::working)
        session->deferred.restart = Restart::fresh;
    else
        restart(*session, Restart::fresh);
    return save();
}

SessionQueue::Saved SessionQueue::requeue(const QUuid& id)
{
    QueuedSession* session = find(id);
    if (!session || session->state == State::filed)
        return {};
    placed_.remove(id);
    // While the entry is working, a fresh restart already asked for by retry is not weakened to
    // one that keeps attempts; retry, in contrast, overwrites either.
    if (session->state != State::working)
        restart(*session, Restart::keepingAttempts);
    else if (!session->deferred.restart)
        session->deferred.restart = Restart::keepingAttempts;
    return save();
}

SessionQueue::Saved SessionQueue::discard(const QUuid& id)
{
    awaitingCommitments_.remove(id);
    std::erase_if(sessions_, [&](const QueuedSession& session) { return session.id == id; });
    return save();
}

SessionQueue::Saved SessionQueue::setDeal(const QString& dealID, const QUuid& id)
{
    QueuedSession* session = find(id);
    if (!session || session->state == State::filed)
        return {};
    const bool needsAPerson = session->state == State::needsConfirmation || session->state == State::failed;
    // A second answer is ignored while the first still stands, even if it names another deal. Once
    // the visit needs a person again, a new answer is taken.
    if (placed_.contains(id) && !needsAPerson)
        return {};
    placed_.insert(id);
    if (session->state == State::working)
        session->deferred.dealID = dealID;
    else
        placeOnDeal(*session, dealID);
    return save();
}

std::optional<QString> SessionQueue::takeDeferredDeal(const QUuid& id, Saved* saved)
{
    if (saved)
        *saved = {};
    QueuedSession* session = find(id);
    if (!session || session->state != State::working || !session->deferred.dealID)
        return std::nullopt;
    const QString dealID = *std::exchange(session->deferred.dealID, std::nullopt);
    placeOnDeal(*session, dealID);
    // Undoes the waiting state and the 0 attempts placeOnDeal has just set, because the attempt is
    // still running. An entry claimed at 3 carries on at 1. A deferred restart stays on the entry
    // until the attempt ends.
    session->state = State::working;
    session->attempts = 1; // this attempt is the first on the deal
    const Saved written = save();
    if (saved)
        *saved = written;
    return dealID;
}

SessionQueue::Saved SessionQueue::recoverInterrupted()
{
    bool changed = false;
    for (QueuedSession& session : sessions_) {
        if (session.state == State::working) {
            // The interrupted attempt is not given back, so a visit that keeps ending the process
            // runs out of attempts in time. Waiting is set before the deferred wishes, which may
            // then reset the count.
            session.state = State::waiting;
            applyDeferred(session);
            changed = true;
        }
    }
    return changed ? save() : Saved {};
}

SessionQueue::Saved SessionQueue::forgetFiled(double olderThan, const QDateTime& now)
{
    const auto removed = std::erase_if(sessions_, [&](const QueuedSession& session) {
        // Age in seconds, to the millisecond. The comparison is strict: with a limit of 86400, an
        // entry exactly that old stays, as does one recorded after now, whose age is negative.
        const double age = static_cast<double>(session.recordedAt.msecsTo(now)) / 1000.0;
        return session.state == State::filed && age > olderThan;
    });
    return removed > 0 ? save() : Saved {};
}

void SessionQueue::close()
{
    // There is no way back, and the lock stays held until the queue is destroyed. Changes still
    // reach the list in memory, so onDisk() keeps showing what the file holds.
    closed_ = true;
}

} // namespace kestrove
