#pragma once

// A screen reader on the desktop's accessibility bus (tests/support/on_screen_reader): a client of
// the bus as a reader is, apart from Qt, on a thread of its own as a reader is a process of its
// own. It asks the bus for the events a reader asks for, takes the messages Qt's bridge sends, and
// reads back over the bus the object each one names as it comes to the message, which it says as
// a reader says it:
//
// - an object that gains the focus is read as the reader's new place, its name and description
//   said;
// - a name or description of the object at the reader's place that changes is said when the
//   message carries the new words; a reader has nothing to say for a message without them;
// - a notification that shows is said, its name, wherever the reader's place is; inside a dialog,
//   after the dialog's own name and description (a reader gives its context first).
//
// A message whose object does not answer is let go: one that is gone, or one the application does
// not answer about within the reader's patience.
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
#include <functional>
#include <memory>
#include <optional>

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

private Q_SLOTS:
    void arrived(const QDBusMessage& message);

private:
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
    // Turns the event loop until the reader has taken every message the application sent it
    // before this call (it asks the application a question, whose answer comes after them), or the
    // bound passed: what it says from then on is news. False before it has taken any message.
    bool caughtUp(std::chrono::milliseconds bound = std::chrono::seconds(30));
    // The object at the reader's place, read again now: nothing when the reader has none, or the
    // object no longer answers.
    std::optional<ReadObject> place();
    // Lets what was said go; the reader keeps its place.
    void forget();
    // How often the reader waited in vain for the application to answer.
    int unanswered() const { return state_->unanswered; }

private:
    std::shared_ptr<ReaderState> state_;
    QThread thread_;
    BusReaderEar* ear_ = nullptr;
    QString error_;
};

} // namespace kestrove::test
