/*
 * Plays a screen reader against the application under test. BusReaderEar lives on its own thread:
 * bus signals reach arrived(), which queues them, and next() takes one per turn of that thread's
 * event loop, asks the application about its object and appends the phrases to the shared
 * ReaderState. BusReader is the test's side: it posts work to that thread and turns its own event
 * loop while it waits, because the application answers there. ReaderState's mutex guards the
 * fields both threads touch, apart from the two atomics, while the queue and its counters stay on
 * the reader's thread. The mutex is not held across a bus call, or the two threads could wait for
 * each other.
 */
#include "bus_reader.h"

#include "wait_until.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QMutexLocker>

namespace kestrove::test {

namespace {

const QString atspiRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString atspiAccessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString atspiObjectEvents = QStringLiteral("org.a11y.atspi.Event.Object");

// The events a reader asks the bus for, as the registry names them, and the signals that bring
// them.
const char* const asked[] = {
    "Object:StateChanged:Focused",
    "Object:StateChanged:Showing",
    "Object:PropertyChange:AccessibleName",
    "Object:PropertyChange:AccessibleDescription",
    // Asked by a reader as Orca asks, though this one says nothing of them: they fill its queue.
    "Object:ChildrenChanged",
    "Object:TextChanged",
};
// The bare signal members behind the entries above: both StateChanged entries arrive as one
// member, told apart by the signal's first argument. An event asked for under another member needs
// that member here too, or join() connects no slot to it.
const char* const signalsTaken[] = { "StateChanged", "PropertyChange", "ChildrenChanged", "TextChanged" };

// "StateChanged" as a reader names it: "state-changed".
QString dashed(const QString& member)
{
    QString out;
    for (const QChar c : member) {
        // The emptiness test keeps the leading capital from producing "-state-changed", which
        // would match none of the names compared below.
        if (c.isUpper() && !out.isEmpty())
            out += u'-';
        out += c.toLower();
    }
    return out;
}

// ATSPI_STATE_FOCUSED, a bit of the first word of a state set.
constexpr uint focusedBit = 1u << 12;

// Empty parts are left out so that no stray space appears: "Save" with an empty description gives
// "Save", and two empty parts give an empty text.
QString joined(const QStringList& parts)
{
    QStringList kept;
    for (const QString& part : parts) {
        if (!part.isEmpty())
            kept << part;
    }
    return kept.join(u' ');
}

} // namespace

// QDBusConnection has no default constructor, so bus_ starts under a name join() does not open,
// which leaves it disconnected until join() replaces it.
BusReaderEar::BusReaderEar(std::shared_ptr<ReaderState> state, std::chrono::milliseconds patience)
    : state_(std::move(state)), patience_(patience), bus_(QStringLiteral("kestrove-no-reader"))
{
}

QString BusReaderEar::join()
{
    // QtDBus hands back the existing connection when a name is used twice, so each joining reader
    // takes a number of its own, the first being kestrove-test-reader-1. The counter is atomic
    // because readers join on separate threads.
    static std::atomic<int> made = 0;
    // Accessibility traffic runs on a bus of its own, and the session bus is asked for its address
    // first.
    const QDBusMessage where = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
        QStringLiteral("GetAddress")));
    if (where.type() != QDBusMessage::ReplyMessage || where.arguments().isEmpty())
        return QStringLiteral("no accessibility bus: ") + where.errorMessage();
    bus_ = QDBusConnection::connectToBus(where.arguments().constFirst().toString(),
                                         QStringLiteral("kestrove-test-reader-%1").arg(++made));
    if (!bus_.isConnected())
        return QStringLiteral("not on the accessibility bus: ") + bus_.lastError().message();
    for (const char* member : signalsTaken) {
        // Empty service and path match the signal from whichever application and object sends it.
        // The slots are connected before the events are registered below, so that nothing sent in
        // answer to the registration is missed.
        if (!bus_.connect(QString(), QString(), atspiObjectEvents, QString::fromLatin1(member), this,
                          SLOT(arrived(QDBusMessage))))
            return QStringLiteral("cannot take ") + QString::fromLatin1(member);
    }
    for (const char* event : asked) {
        QDBusMessage call = QDBusMessage::createMethodCall(atspiRegistry, QStringLiteral("/org/a11y/atspi/registry"),
                                                           atspiRegistry, QStringLiteral("RegisterEvent"));
        call << QString::fromLatin1(event) << QStringList() << QString();
        // Joining does not use patience_: the registry gets up to 20 seconds for each event, and
        // the first refusal ends the join with its reason.
        const QDBusMessage reply = bus_.call(call, QDBus::Block, 20000);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return QStringLiteral("the registry did not take ") + QString::fromLatin1(event) + QStringLiteral(": ") + reply.errorMessage();
    }
    return QString();
}

// The name is taken before bus_ is overwritten, and bus_ is overwritten before the disconnect,
// because QtDBus keeps a connection open while a QDBusConnection still refers to it.
void BusReaderEar::leave()
{
    const QString name = bus_.name();
    bus_ = QDBusConnection(QStringLiteral("kestrove-no-reader"));
    QDBusConnection::disconnectFromBus(name);
}

// Blocks the reader's thread for at most patience_ and turns an error reply into nothing. Only
// NoReply, the error of a call that timed out, adds to unanswered; an error sent back promptly, as
// for an object that is gone, does not.
std::optional<QDBusMessage> BusReaderEar::ask(const QDBusMessage& call)
{
    const QDBusMessage reply = bus_.call(call, QDBus::Block, int(patience_.count()));
    if (reply.type() == QDBusMessage::ReplyMessage)
        return reply;
    if (reply.errorName() == u"org.freedesktop.DBus.Error.NoReply")
        ++state_->unanswered;
    return std::nullopt;
}

// Makes up to four calls, one after another, and gives up at the first that fails. The result is
// therefore complete or absent, and a silent application costs one wait instead of four. An empty
// sender, as when the reader has no place yet, returns nothing without touching the bus.
std::optional<ReadObject> BusReaderEar::read(const QString& sender, const QString& path)
{
    if (sender.isEmpty())
        return std::nullopt;
    const auto property = [&](const char* name) -> std::optional<QString> {
        QDBusMessage call = QDBusMessage::createMethodCall(sender, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Get"));
        call << atspiAccessible << QString::fromLatin1(name);
        const std::optional<QDBusMessage> reply = ask(call);
        if (!reply || reply->arguments().isEmpty())
            return std::nullopt;
        // Properties.Get wraps its value in a variant, so the text has to be unwrapped once before
        // it can be read.
        return reply->arguments().constFirst().value<QDBusVariant>().variant().toString();
    };
    const auto method = [&](const char* name) -> std::optional<QDBusMessage> {
        const std::optional<QDBusMessage> reply
            = ask(QDBusMessage::createMethodCall(sender, path, atspiAccessible, QString::fromLatin1(name)));
        if (!reply || reply->arguments().isEmpty())
            return std::nullopt;
        return reply;
    };
    const std::optional<QDBusMessage> role = method("GetRoleName");
    if (!role)
        return std::nullopt;
    const std::optional<QDBusMessage> state = method("GetState");
    if (!state)
        return std::nullopt;
    const std::optional<QString> name = property("Name");
    if (!name)
        return std::nullopt;
    const std::optional<QString> description = property("Description");
    if (!description)
        return std::nullopt;
    ReadObject read;
    read.role = role->arguments().constFirst().toString();
    read.name = *name;
    read.description = *description;
    const QList<uint> states = qdbus_cast<QList<uint>>(state->arguments().constFirst());
    // The state set comes as a list of 32-bit words. A first word of 0x1100 has bit 12 (0x1000)
    // set and counts as focused; an empty list counts as not focused.
    read.focused = !states.isEmpty() && (states.constFirst() & focusedBit) != 0;
    return read;
}

// Climbs from the object's parent upwards, so the object itself is not considered. A level costs
// up to five calls, one for the parent and four in read(), and a failure on the way ends the climb
// with nothing. A dialog with neither name nor description gives an empty text, which is still
// distinct from no dialog.
std::optional<QString> BusReaderEar::dialogAround(const QString& sender, const QString& path)
{
    QString at = path;
    // The bound ends the climb if the parents form a loop.
    for (int depth = 0; depth < 64; ++depth) {
        QDBusMessage call = QDBusMessage::createMethodCall(sender, at, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                           QStringLiteral("Get"));
        call << atspiAccessible << QStringLiteral("Parent");
        const std::optional<QDBusMessage> reply = ask(call);
        if (!reply || reply->arguments().isEmpty())
            return std::nullopt;
        const QDBusArgument parent = reply->arguments().constFirst().value<QDBusVariant>().variant().value<QDBusArgument>();
        QString service;
        QDBusObjectPath parentPath;
        parent.beginStructure();
        // The parent is a pair of service and path. The service is taken out because it comes
        // first; the climb goes on asking the same sender.
        parent >> service >> parentPath;
        parent.endStructure();
        // An empty path, an object that is its own parent or a path ending in /null marks the top
        // of the tree.
        if (parentPath.path().isEmpty() || parentPath.path() == at || parentPath.path().endsWith(u"/null"))
            return std::nullopt;
        at = parentPath.path();
        const std::optional<ReadObject> above = read(sender, at);
        if (!above)
            return std::nullopt;
        if (above->role == u"dialog")
            return joined({ above->name, above->description });
    }
    return std::nullopt;
}

// Compares whole names in the form arrived() builds them. Focus changes are not listed, so a flood
// does not throw them away.
bool BusReaderEar::spareable(const QString& event)
{
    static const QStringList kinds = {
        QStringLiteral("object:text-changed:delete"),
        QStringLiteral("object:text-changed:insert"),
        QStringLiteral("object:text-attributes-changed"),
        QStringLiteral("object:children-changed:add"),
        QStringLiteral("object:property-change:accessible-name"),
        QStringLiteral("object:property-change:accessible-description"),
        QStringLiteral("object:state-changed:showing"),
        QStringLiteral("object:state-changed:sensitive"),
    };
    return kinds.contains(event);
}

// Takes the state's mutex, which is not recursive, so callers must not hold it already. That is
// why prune() and next() test this before they lock.
bool BusReaderEar::atPlace(const Queued& message) const
{
    const QMutexLocker lock(&state_->mutex);
    return message.sender == state_->placeSender && message.path == state_->placePath;
}

void BusReaderEar::arrived(const QDBusMessage& message)
{
    if (state_->leaving)
        return;
    {
        const QMutexLocker lock(&state_->mutex);
        ++state_->received;
        state_->lastSender = message.service();
    }
    ++taken_;
    const QList<QVariant> arguments = message.arguments();
    if (arguments.size() < 4) {
        // This message does not enter the queue, so it counts as through at once; otherwise a mark
        // set after it would wait for a message that next() will not see.
        ++through_;
        return;
    }
    Queued queued;
    // A StateChanged signal whose first argument is "focused" becomes
    // "object:state-changed:focused".
    queued.event = QStringLiteral("object:") + dashed(message.member()) + u':' + arguments.at(0).toString();
    queued.detail1 = arguments.at(1).toInt();
    // The words, when the message carries words; an object it names instead is no text.
    const QVariant data = arguments.at(3).value<QDBusVariant>().variant();
    queued.words = data.userType() == QMetaType::QString ? data.toString() : QString();
    queued.sender = message.service();
    queued.path = message.path();

    // The size is tested before the new message joins: with 51 waiting a gained focus prunes the
    // queue, with 50 it does not.
    if (queue_.size() > 50 && focusGained(queued))
        prune();
    queue_.push_back(queued);
    schedule();
}

bool BusReaderEar::focusGained(const Queued& message)
{
    return message.event == u"object:state-changed:focused" && message.detail1 == 1;
}

// Rebuilds the queue in its old order without the spareable messages. The place is still the old
// one here, since handle() moves it only when the focus message is read, so messages about the old
// place survive. Each one thrown out counts as through, or marks behind it would not come due.
void BusReaderEar::prune()
{
    std::deque<Queued> kept;
    for (const Queued& waiting : queue_) {
        if (spareable(waiting.event) && !atPlace(waiting)) {
            const QMutexLocker lock(&state_->mutex);
            state_->dropped << waiting.event + u' ' + waiting.path;
            ++through_;
        } else {
            kept.push_back(waiting);
        }
    }
    queue_ = std::move(kept);
}

// However many messages arrive in one turn, a single call of next() is pending. The queued
// connection lets signals already posted to this thread be queued before it runs.
void BusReaderEar::schedule()
{
    if (scheduled_)
        return;
    scheduled_ = true;
    QMetaObject::invokeMethod(this, &BusReaderEar::next, Qt::QueuedConnection);
}

void BusReaderEar::next()
{
    // Cleared first, so that the schedule() at the end can post the next turn.
    scheduled_ = false;
    bool held = false;
    {
        const QMutexLocker lock(&state_->mutex);
        // Copied out so that the lock is gone before handle() blocks: the test's thread takes the
        // same mutex while it waits, and it is the one that has to answer.
        held = state_->held;
    }
    if (!held && !queue_.empty() && !state_->leaving) {
        const Queued message = queue_.front();
        queue_.pop_front();
        // The size no longer includes the message just taken: of 52 waiting, the first leaves 51
        // and is thrown away if spareable; of 51, it leaves 50 and is read.
        if (queue_.size() > 50 && spareable(message.event) && !atPlace(message)) {
            const QMutexLocker lock(&state_->mutex);
            state_->dropped << message.event + u' ' + message.path;
        } else {
            // A new place in a flood: what a reader can do without goes, so the place comes first.
            if (queue_.size() > 50 && focusGained(message))
                prune();
            handle(message);
        }
        ++through_;
    }
    // Whoever waits for the reader to be through what came before.
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        if (through_ >= it->first) {
            // The callback is moved out and its entry erased before it runs. It must not call
            // whenThrough() itself, since growing waiting_ would invalidate the iterator.
            const auto done = std::move(it->second);
            it = waiting_.erase(it);
            done();
        } else {
            ++it;
        }
    }
    // While held, next() does not post itself again, which would only spin; release() starts it
    // afresh.
    if (!held && !queue_.empty())
        schedule();
}

void BusReaderEar::release()
{
    {
        const QMutexLocker lock(&state_->mutex);
        state_->held = false;
    }
    schedule();
}

// The mark is the value of taken_ now: with 7 taken and 5 through, done runs once two more are
// through. The turn is scheduled even when the queue is empty, so a mark already due is still
// honoured.
void BusReaderEar::whenThrough(std::function<void()> done)
{
    waiting_.emplace_back(taken_, std::move(done));
    schedule();
}

void BusReaderEar::handle(const Queued& message)
{
    const QString& event = message.event;
    const QString& sender = message.sender;
    const QString& path = message.path;
    if (event == u"object:state-changed:focused" && message.detail1 == 1) {
        // Told again that its place has the focus, a reader has nothing new to say.
        if (atPlace(message))
            return;
        const std::optional<ReadObject> object = read(sender, path);
        // If the object did not answer, the reader keeps its former place and says nothing.
        if (object) {
            const QMutexLocker lock(&state_->mutex);
            state_->placeSender = sender;
            state_->placePath = path;
            state_->said << joined({ object->name, object->description });
        }
    } else if (event.startsWith(u"object:property-change:accessible-")) {
        const QMutexLocker lock(&state_->mutex);
        if (sender == state_->placeSender && path == state_->placePath && !message.words.isEmpty())
            state_->said << message.words;
    } else if (event == u"object:state-changed:showing" && message.detail1 == 1) {
        // The message does not tell the object's role, so each showing object is read to find out
        // whether it is a notification.
        const std::optional<ReadObject> object = read(sender, path);
        if (object && object->role == u"notification") {
            // Asked before the lock is taken, because the climb blocks on the bus.
            const std::optional<QString> dialog = dialogAround(sender, path);
            const QMutexLocker lock(&state_->mutex);
            state_->said << (dialog ? joined({ *dialog, object->name }) : object->name);
        }
    }
}

BusReader::BusReader(std::chrono::milliseconds patience) : state_(std::make_shared<ReaderState>())
{
    // Made without a parent, because moveToThread() refuses an object that has one; the destructor
    // deletes it.
    ear_ = new BusReaderEar(state_, patience);
    ear_->moveToThread(&thread_);
    thread_.start();
    // Joining asks only the bus and its registry, never this process's event loop.
    QMetaObject::invokeMethod(ear_, "join", Qt::BlockingQueuedConnection, Q_RETURN_ARG(QString, error_));
}

BusReader::~BusReader()
{
    // The reader may be waiting for this thread to answer it: answer while it leaves.
    state_->leaving = true;
    // Shared with the posted call, so the flag still exists if the wait below ends before the
    // reader has left.
    const auto left = std::make_shared<std::atomic<bool>>(false);
    QMetaObject::invokeMethod(ear_, [ear = ear_, left] {
        ear->leave();
        *left = true;
    }, Qt::QueuedConnection);
    waitUntil([&] { return left->load(); });
    thread_.quit();
    thread_.wait();
    // Deleted only after the thread has ended, when nothing can run on the object any more.
    delete ear_;
}

// Returns at once, without a poke, when a message came earlier. The last round may overrun the
// bound by up to 250 ms.
bool BusReader::heard(const std::function<void()>& poke, std::chrono::milliseconds bound)
{
    const auto received = [&] {
        const QMutexLocker lock(&state_->mutex);
        return state_->received > 0;
    };
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!received() && std::chrono::steady_clock::now() < until) {
        poke();
        waitUntil(received, std::chrono::milliseconds(250));
    }
    return received();
}

QStringList BusReader::said() const
{
    const QMutexLocker lock(&state_->mutex);
    return state_->said;
}

bool BusReader::says(const QString& words, std::chrono::milliseconds bound)
{
    // Matches a whole phrase: "Save" is not found in "Save Stores the file".
    return waitUntil([&] { return said().contains(words); }, bound);
}

bool BusReader::caughtUp(std::chrono::milliseconds bound)
{
    QString sender;
    {
        const QMutexLocker lock(&state_->mutex);
        sender = state_->lastSender;
    }
    if (sender.isEmpty())
        return false;
    // The messages sent before the answer are in the reader's queue once the answer is in: a mark
    // queued then is taken after them, and done once the reader has read or dropped them.
    const auto done = std::make_shared<std::atomic<bool>>(false);
    // The read holds up the reader's thread while earlier signals are posted to it, and the mark
    // is posted only afterwards, so it lands behind them. What the read returns does not matter.
    QMetaObject::invokeMethod(ear_, [ear = ear_, done, sender] {
        ear->read(sender, QStringLiteral("/org/a11y/atspi/accessible/root"));
        QMetaObject::invokeMethod(ear, [ear, done] { ear->whenThrough([done] { *done = true; }); }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
    return waitUntil([&] { return done->load(); }, bound);
}

std::optional<ReadObject> BusReader::place()
{
    QString sender;
    QString path;
    {
        const QMutexLocker lock(&state_->mutex);
        sender = state_->placeSender;
        path = state_->placePath;
    }
    // Read on the reader's thread while this one answers.
    struct Asked {
        std::atomic<bool> done = false;
        std::optional<ReadObject> read;
    };
    // Shared because the wait may end while the reader is still working and will write here later.
    // The result is stored before done is set, so this thread sees it complete.
    const auto asked = std::make_shared<Asked>();
    QMetaObject::invokeMethod(ear_, [ear = ear_, asked, sender, path] {
        asked->read = ear->read(sender, path);
        asked->done = true;
    }, Qt::QueuedConnection);
    if (!waitUntil([&] { return asked->done.load(); }, std::chrono::seconds(60)))
        return std::nullopt;
    return asked->read;
}

void BusReader::forget()
{
    // received is left alone, so heard() and taken() still count what came before.
    const QMutexLocker lock(&state_->mutex);
    state_->said.clear();
    state_->dropped.clear();
}

QStringList BusReader::dropped() const
{
    const QMutexLocker lock(&state_->mutex);
    return state_->dropped;
}

int BusReader::taken() const
{
    const QMutexLocker lock(&state_->mutex);
    return state_->received;
}

// Takes effect at the next turn of next(); a message already being handled is finished first.
void BusReader::hold()
{
    const QMutexLocker lock(&state_->mutex);
    state_->held = true;
}

// Returns without waiting, and held stays set until the reader's thread gets to the second call.
// With no sender yet, the read returns at once and the release still follows.
void BusReader::release()
{
    QString sender;
    {
        const QMutexLocker lock(&state_->mutex);
        sender = state_->lastSender;
    }
    // As in caughtUp: what was sent before the answer is queued before the reader goes on.
    QMetaObject::invokeMethod(ear_, [ear = ear_, sender] {
        ear->read(sender, QStringLiteral("/org/a11y/atspi/accessible/root"));
        QMetaObject::invokeMethod(ear, [ear] { ear->release(); }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

} // namespace kestrove::test
