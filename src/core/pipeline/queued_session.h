#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <array>
#include <optional>
#include <vector>

namespace kestrove {

// One recorded customer visit on its way to the CRM. The queue file is the only record of a visit
// not yet filed, so every field here is stored.
struct QueuedSession {
    enum class State {
        waiting, // queued, to be claimed by the worker
        working, // claimed: being processed or filed
        needsConfirmation, // processed, but a person must pick the deal
        filed, // note, transcript and audio are on the CRM deal
        failed, // an error stopped it, or it ran out of attempts; `detail` says why
    };

    // How the rep says the visit ended, with the texts the commitments sheet shows for it.
    class Outcome {
    public:
        enum Value { sold, deciding, noDeal };
        constexpr Outcome(Value value) : value_(value) { }
        constexpr Value value() const { return value_; }

        // Every case, in the order the commitments sheet shows them.
        static constexpr std::array<Value, 3> all { sold, deciding, noDeal };

        QString text() const; // the stored text
        static std::optional<Outcome> fromText(const QString& text);
        QString label() const;
        QString detail() const;
        QString symbol() const; // the icon's name
        QString disposition() const; // the CRM follow-up disposition that goes with it

        friend constexpr bool operator==(Outcome, Outcome) = default;

    private:
        Value value_;
    };

    // One agreed line of the deal builder's worksheet.
    struct WorksheetLine {
        QString label;
        double amount = 0; // dollars
        bool isCredit = false; // taken off the price rather than added

        // "$1,500 tint": the magnitude in whole Australian dollars (half to even), a space, and the
        // label lower-cased unless it holds a capital after its first character (GAP cover stays).
        QString readable() const;

        static WorksheetLine fromJson(const QJsonObject& object);
        QJsonObject toJson() const;
        friend bool operator==(const WorksheetLine&, const WorksheetLine&) = default;
    };

    // What filing has already done on the CRM for this visit, kept as each answer arrives, so that
    // a later attempt (after a failure or a crash) never repeats a write that succeeded. Each create
    // is marked started before it is sent: a mark without an id means the CRM may hold what was
    // sent, and the next attempt looks for it there before creating it again.
    struct Filing {
        std::optional<QString> settledDealID; // the deal the visit is being filed on
        bool checkedIn = false;
        std::optional<QString> audioFileID;
        std::optional<QString> transcriptFileID;
        std::optional<QString> noteID;
        bool audioStarted = false;
        bool transcriptStarted = false;
        bool noteStarted = false;
        // Since when each create sent has had no answer: the CRM may still store it.
        std::optional<QDateTime> audioUnsureSince;
        std::optional<QDateTime> transcriptUnsureSince;
        std::optional<QDateTime> noteUnsureSince;
        // What left each unsure, the reason the visit waits meanwhile, after a restart too.
        std::optional<QString> audioUnsureWhy;
        std::optional<QString> transcriptUnsureWhy;
        std::optional<QString> noteUnsureWhy;
        // The deal properties the visit owes once its note is on the deal, kept with the note's mark
        // so that a note found later owes those of its own write-up; a filed visit holds them until
        // the CRM takes them, at a later drain if not at once.
        std::optional<QJsonObject> propertiesToWrite;
        // The outcome the note states, kept with its mark: a later run that finds the note shows it.
        std::optional<QString> noteOutcome;

        // The note may be on the deal: its id is known, or it was sent and no answer came back.
        bool noteMayBeOnDeal() const { return noteID || (noteStarted && settledDealID); }

        friend bool operator==(const Filing&, const Filing&) = default;
    };

    // What the rep asked for while the visit was being worked on; it applies when that attempt ends.
    enum class Restart {
        keepingAttempts, // back to waiting, no detail
        fresh, // back to waiting, no detail, attempts 0
    };
    struct Deferred {
        std::optional<QString> dealID; // placed on this deal
        std::optional<Restart> restart;
        bool isEmpty() const { return !dealID && !restart; }
        friend bool operator==(const Deferred&, const Deferred&) = default;
    };

    QUuid id;
    QUrl recordingURL; // a file URL in the Recordings folder
    QDateTime recordedAt; // when the visit began at the desk
    std::optional<QString> typedReference;
    std::optional<QString> dealID;
    std::optional<QString> salesAssociate;
    std::optional<QString> ownerID;
    State state = State::waiting;
    std::optional<QString> detail; // for the rep: why it needs a deal, or why it failed
    int attempts = 0; // claims so far
    std::optional<QString> salesPromise;
    std::optional<std::vector<WorksheetLine>> worksheet;
    std::optional<Outcome> outcome;
    std::optional<QString> builtVehicle;
    // The stint files a joined recording was made from; they go with the visit when it is filed.
    std::optional<std::vector<QUrl>> sourceRecordings;
    Filing filing;
    Deferred deferred;
    // Filed, and not yet shown as filed: the run that filed it ended first, and the next one shows it.
    bool filedUnshown = false;

    bool isFinished() const { return state == State::filed; }

    static QString text(State state); // the stored text
    static std::optional<State> stateFromText(const QString& text);

    // The stored form of one entry of "queue.json"; fromJson throws StoredJson::FormatError.
    static QueuedSession fromJson(const QJsonObject& object);
    QJsonObject toJson() const;

    friend bool operator==(const QueuedSession&, const QueuedSession&) = default;
};

} // namespace kestrove
