#pragma once

#include "pipeline/queued_session.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace kestrove {

// The ordered list of recorded visits and the only writer of "queue.json". It lives on one thread;
// every change is on disk (or reported as not written) when the call returns.
class SessionQueue {
public:
    // What a change did to the file.
    struct Saved {
        std::optional<QString> failure; // why the file could not be written; none when it was, or had no need
        explicit operator bool() const { return !failure; }
    };

    // Reads "<directory>/queue.json", creating the folder on demand. Entries that do not read are
    // left out, but never lost: the file holding them is first kept aside (see setAside).
    explicit SessionQueue(const QString& directory);

    const QString& filePath() const { return file_; }

    // Copies of the entries, in queue order.
    std::vector<QueuedSession> all() const;
    std::vector<QueuedSession> outstanding() const; // waiting or working
    std::vector<QueuedSession> filed() const;
    std::vector<QueuedSession> needingConfirmation() const;
    std::vector<QueuedSession> needingAPerson() const; // needsConfirmation or failed

    // Changes. An id not in the queue changes nothing and writes nothing (discard writes anyway).
    Saved add(QueuedSession session);
    // Fails every waiting entry out of attempts, then claims the first waiting entry with attempts
    // left that is not passed over: working, one more attempt. Nothing while another entry is working.
    std::optional<QueuedSession> claimNext(
        int maximumAttempts, const QSet<QUuid>& passingOver = {}, Saved* saved = nullptr);
    // A claimed entry goes back to waiting with the attempt it was claimed with given back: it could
    // not be worked on for a reason of the moment that is not the visit's fault.
    Saved putBack(const QUuid& id, const QString& detail);
    // Keeps what filing has done so far.
    Saved recordFiling(const QUuid& id, const QueuedSession::Filing& filing);
    // The rep's confirmed commitments; an absent value clears its field.
    Saved commit(const QUuid& id, std::optional<QString> promise,
        std::optional<std::vector<QueuedSession::WorksheetLine>> worksheet,
        std::optional<QueuedSession::Outcome> outcome);
    Saved update(const QUuid& id, QueuedSession::State state, std::optional<QString> detail);
    Saved retry(const QUuid& id); // waiting, attempts 0, no detail
    Saved discard(const QUuid& id); // every entry with the id
    // The visit goes back to waiting on that deal with a fresh start: a visit that ran out of
    // attempts before it had a deal must get its attempts on the deal. What filing did on another
    // deal no longer counts; uploaded files do.
    Saved setDeal(const QString& dealID, const QUuid& id);
    Saved recoverInterrupted(); // working entries back to waiting
    // Removes filed entries recorded more than `olderThan` seconds before `now`.
    Saved forgetFiled(double olderThan, const QDateTime& now);

    static inline const QString couldNotWriteUp = QStringLiteral("Couldn't write this one up. The recording is still here.");

private:
    void load();
    // Moves a file that did not read whole out of the way as "queue.json.unreadable-<UTC stamp>",
    // never to be overwritten, and says so on standard error.
    void setAside(const QString& why);
    Saved save();
    QueuedSession* find(const QUuid& id);
    template <class Keep> std::vector<QueuedSession> matching(Keep keep) const;

    QString file_;
    std::vector<QueuedSession> sessions_;
};

} // namespace kestrove
