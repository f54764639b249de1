#pragma once

// A screen reader on the desktop's accessibility bus (tests/support/on_screen_reader): a client of
// the bus as a reader is, apart from Qt, on a thread of its own as a reader is a process of its
// own. It asks the bus for the events a reader asks for, takes the messages Qt's bridge sends, and
// reads back over the bus the object each one names as it comes to the message, which it says as
// a reader says it:
//
// - an object that gains the focus is read as the reader's new place, its name and description
//   said; told again that the object at its place has the focus, it says nothing;
// - a name or description of the object at the reader's place that changes is said when the
//   message carries the new words; a reader has nothing to say for a message without them;
// - a notification that shows is said, its name, wherever the reader's place is; inside a dialog,
//   after the dialog's own name and description (a reader gives its context first).
//
// A message whose object does not answer is let go: one that is gone, or one the application does
// not answer about within the reader's patience.
//
// Messages wait in the reader's queue while it reads, and it drops in a flood as Orca 43 does:
// while more than 50 wait behind it, a message of a kind a reader can do without (a name,
// description, showing, sensitive, text or children-added message) is thrown away unread unless
// its object is the reader's place; and a focus that comes while more than 50 wait throws every such message out of the
// queue, so the new place comes next. A notification is a showing message: one dropped is never
// said.
//
// The application answers on this process's event loop: every wait here turns it.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kestrove::test {

// What an object says of itself over the bus, as read.
struct ReadObject {
    QString role;
    QString name;
    QString description;
    bool focused = false;
};

// What the reader has come to, shared between its thread and the test's.
struct ReaderState {
    QMutex mutex;
    QStringList said;
    QString placeSender;
    QString placePath;
    QString lastSender; // of the latest message taken
    int received = 0;
    // The messages thrown away in a flood since the last `forget`, as "event name".
    QStringList dropped;
    // While held, the reader queues what comes and reads nothing, as a reader still busy does.
    bool held = false;
    std::atomic<int> unanswered = 0;
    std::atomic<bool> leaving = false;
};

// The reader's own thread: it takes the bridge's messages and reads their objects.
class BusReaderEar : public QObject {
    Q_OBJECT

public:
    BusReaderEar(std::shared_ptr<ReaderState> state, std::chrono::milliseconds patience);

    // Joins the bus and asks for the reader's events; an empty text when it did.
    Q_INVOKABLE QString join();
    Q_INVOKABLE void leave();
    // Reads the object at `path` of `sender` now; nothing when it does not answer.
    std::optional<ReadObject> read(const QString& sender, const QString& path);

    // Lets the reader go on through its queue after `BusReader::hold`.
    void release();
    // Calls `done` once every message taken before this call has been read or dropped.
    void whenThrough(std::function<void()> done);

private Q_SLOTS:
    void arrived(const QDBusMessage& message);

private:
    struct Queued {
        QString event;
        int detail1 = 0;
        QString words;
        QString sender;
        QString path;
    };
    // Reads the first message waiting, and comes back for the next on a later turn, after what
    // came meanwhile has been queued.
    void next();
    void schedule();
    void handle(const Queued& message);
    bool atPlace(const Queued& message) const;
    // A message Orca 43 drops in a flood unless its object is the reader's place.
    static bool spareable(const QString& event);
    static bool focusGained(const Queued& message);
    // Throws out of the queue every message a reader can do without.
    void prune();

    std::deque<Queued> queue_;
    bool scheduled_ = false;
    // How many messages were taken, and how many of them read or dropped.
    qint64 taken_ = 0;
    qint64 through_ = 0;
    std::vector<std::pair<qint64, std::function<void()>>> waiting_;
    std::optional<QDBusMessage> ask(const QDBusMessage& call);
    // The name and description of the dialog `path` stands in, if it stands in one.
    std::optional<QString> dialogAround(const QString& sender, const QString& path);

    std::shared_ptr<ReaderState> state_;
    std::chrono::milliseconds patience_;
    QDBusConnection bus_;
};

class BusReader {
public:
    explicit BusReader(std::chrono::milliseconds patience = std::chrono::seconds(5));
    ~BusReader();
    BusReader(const BusReader&) = delete;
    BusReader& operator=(const BusReader&) = delete;

    // Whether the reader is on the bus with its events asked for (error() says why not).
    bool connected() const { return error_.isEmpty(); }
    QString error() const { return error_; }

    // Turns the event loop, calling `poke` now and then, until the application's bridge sends this
    // reader anything: it learns of a new reader a moment after the reader asks.
    bool heard(const std::function<void()>& poke, std::chrono::milliseconds bound = std::chrono::seconds(30));

    // What the reader has said since the last `forget`.
    QStringList said() const;
    // Turns the event loop until the reader has said `words` (among what it says), or the bound
    // passed.
    bool says(const QString& words, std::chrono::milliseconds bound = std::chrono::seconds(20));
    // Turns the event loop until the reader has read or dropped every message the application sent
    // it before this call (it asks the application a question, whose answer comes after them), or the
    // bound passed: what it says from then on is news. False before it has taken any message, and
    // while it is held.
    bool caughtUp(std::chrono::milliseconds bound = std::chrono::seconds(30));
    // The object at the reader's place, read again now: nothing when the reader has none, or the
    // object no longer answers.
    std::optional<ReadObject> place();
    // Lets what was said and dropped go; the reader keeps its place.
    void forget();
    // The messages the reader threw away in a flood since the last `forget`.
    QStringList dropped() const;
    // How many messages the application's bridge has sent this reader so far.
    int taken() const;
    // Holds the reader as one still busy with what came before: it queues every message that
    // comes and reads none until `release`, which lets it go on once it has queued every message
    // sent before. What it then drops does not depend on how fast either side runs.
    void hold();
    void release();
    // How often the reader waited in vain for the application to answer.
    int unanswered() const { return state_->unanswered; }

private:
    std::shared_ptr<ReaderState> state_;
    QThread thread_;
    BusReaderEar* ear_ = nullptr;
    QString error_;
};

} // namespace kestrove::test
