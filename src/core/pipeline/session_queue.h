#pragma once

#include "pipeline/queued_session.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLockFile;

namespace kestrove {

// The ordered list of recorded visits and the only writer of "queue.json". It lives on one thread;
// every change is on disk (or reported as not written) when the call returns. One queue at a time
// owns its folder: a second one, in this process or another, is refused and neither reads nor
// writes the file.
class SessionQueue {
public:
    // What a change did to the file.
    struct Saved {
        std::optional<QString> failure; // why the file could not be written; none when it was, or had no need
        explicit operator bool() const { return !failure; }
    };

    // Writes a whole file, replacing the old one only once the new one is complete; false when it
    // could not. AtomicFile::write unless replaced.
    using Writer = std::function<bool(const QString& path, const QByteArray& bytes)>;

    // Locks the folder (creating it on demand), removes the temporary files that writes cut short
    // left behind, and reads "<directory>/queue.json". Entries that do not read are left out, but
    // never lost: the file holding them is first kept aside (see setAside). Without the lock the
    // queue is refused: it stays empty and every change reports the refusal unwritten.
    explicit SessionQueue(const QString& directory, Writer writer = {});
    ~SessionQueue();
    SessionQueue(const SessionQueue&) = delete;
    SessionQueue& operator=(const SessionQueue&) = delete;

    const QString& filePath() const { return file_; }

    // Why the queue did not open: alreadyOpen while another queue holds the folder; none when it opened.
    const std::optional<QString>& refusal() const { return refusal_; }
    static inline const QString alreadyOpen = QStringLiteral("Kestrove is already open.");

    // The entries as the file holds them: as last read or written. Differs from all() while a
    // change could not be written.
    const std::vector<QueuedSession>& onDisk() const { return onDisk_; }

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
    // An entry whose note may be on its deal is never failed here: it is claimed, attempts left or
    // not, so that its deal is looked at first.
    std::optional<QueuedSession> claimNext(
        int maximumAttempts, const QSet<QUuid>& passingOver = {}, Saved* saved = nullptr);
    // A claimed entry goes back to waiting with the attempt it was claimed with given back: it could
    // not be worked on for a reason of the moment that is not the visit's fault. An absent detail
    // clears it.
    Saved putBack(const QUuid& id, std::optional<QString> detail);
    // Keeps what filing has done so far.
    Saved recordFiling(const QUuid& id, const QueuedSession::Filing& filing);
    // The visit's note is on its deal: filed, with what filing did and what it still owes, in one
    // write, so that no restart finds the note there and the visit unfiled. As update() to filed.
    // Recorded filed, the entry is to be shown filed, until shown() says it has been.
    Saved recordFiled(const QUuid& id, const QueuedSession::Filing& filing);
    Saved shown(const QUuid& id);
    // The visit's commitments sheet is open: what the rep confirms there is still to come, so its
    // filing waits for commit. Kept in memory only: a new run has no sheet open, and files the
    // visit with what it holds.
    void awaitCommitments(const QUuid& id);
    bool awaitsCommitments(const QUuid& id) const { return awaitingCommitments_.contains(id); }
    const QSet<QUuid>& awaitingCommitments() const { return awaitingCommitments_; }
    // The rep's confirmed commitments; an absent value clears its field. The visit no longer
    // awaits them.
    Saved commit(const QUuid& id, std::optional<QString> promise,
        std::optional<std::vector<QueuedSession::WorksheetLine>> worksheet,
        std::optional<QueuedSession::Outcome> outcome);
    // The worker's own moves of an entry. An entry leaving `working` takes on what the rep asked
    // for meanwhile (see Deferred): a visit filed on another deal than the one the rep placed it on
    // goes back to waiting on that deal; anything else asked of a filed visit is dropped.
    Saved update(const QUuid& id, QueuedSession::State state, std::optional<QString> detail);
    // The rep's moves. On an entry being worked on they are kept on the entry and applied when the
    // attempt ends, so that the attempt never writes over them.
    // A filed visit is done: neither moves it.
    Saved retry(const QUuid& id); // waiting, attempts 0, no detail
    Saved requeue(const QUuid& id); // waiting, no detail, attempts kept
    // The visit goes back to waiting on that deal with a fresh start: a visit that ran out of
    // attempts before it had a deal must get its attempts on the deal. What filing did on another
    // deal no longer counts; uploaded files do. The rep answers which deal once: a visit filed, or
    // placed on a deal before and not needing a person since (nor tried again), is left as it is,
    // so that an answer that comes late (a look-up the CRM was slow with) never files it twice.
    Saved setDeal(const QString& dealID, const QUuid& id);
    // A deal the rep placed a working entry on, before the attempt settles its own: the entry
    // takes it now (as setDeal does, but staying working). Gives the deal, if there was one.
    std::optional<QString> takeDeferredDeal(const QUuid& id, Saved* saved = nullptr);
    Saved discard(const QUuid& id); // every entry with the id
    Saved recoverInterrupted(); // working entries back to waiting
    // Removes filed entries recorded more than `olderThan` seconds before `now`.
    Saved forgetFiled(double olderThan, const QDateTime& now);
    // Nothing is written from now on: the file stays as it is and every change reports itself
    // unwritten. For a process that ends holding the folder with work still under way.
    void close();

    static inline const QString couldNotWriteUp = QStringLiteral("Couldn't write this one up. The recording is still here.");

private:
    bool lock(const QString& directory);
    void removeLeftovers() const;
    void load();
    // Moves a file that did not read whole out of the way as "queue.json.unreadable-<UTC stamp>",
    // never to be overwritten, and says so on standard error.
    void setAside(const QString& why);
    Saved save();
    QueuedSession* find(const QUuid& id);
    template <class Keep> std::vector<QueuedSession> matching(Keep keep) const;
    // What the rep asked of an entry that has just stopped being worked on.
    static void applyDeferred(QueuedSession& session);

    QString file_;
    Writer writer_;
    std::unique_ptr<QLockFile> lock_;
    std::optional<QString> refusal_;
    bool closed_ = false;
    std::vector<QueuedSession> sessions_;
    std::vector<QueuedSession> onDisk_;
    QSet<QUuid> awaitingCommitments_;
    QSet<QUuid> placed_; // placed by the rep this run, and not needing a person since
};

} // namespace kestrove
