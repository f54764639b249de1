/*
 * Sets up a session controller for tests on top of fakes for the backend, the CRM service, the
 * engine, speech, audio input, clock and sleep. The constructor starts the fakes and builds the
 * services that lean on them, and make() then hands these to a SessionViewModel through
 * environment(). The controller's timed waits park in ManualSleep until a test wakes them, while
 * waitUntil() and settle() turn Qt's event loop so that network answers and tasks move on. The
 * controller holds plain pointers into the fixture, so it has to go first. Further helpers sign a
 * seat in, record a tone and script the answers for a visit.
 */
#include "controller_fixture.h"

#include "synthetic_input.h"
#include "test_support.h"

#include "pipeline/session_queue.h"
#include "pipeline/session_worker.h"
#include "support/data_root.h"
#include "support/network.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDeadlineTimer>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace kestrove::test {
namespace {

// The failure is thrown inside the coroutine, so it reaches whoever awaits the task and not the
// caller that creates it. The attempt is counted either way.
QCoro::Task<> prepareSpeech(FixtureSpeech* speech, std::optional<QString> failure)
{
    ++speech->prepared;
    if (failure)
        throw Error(*failure);
    co_return;
}

// Finishes without suspending, so a wait through it takes no time.
QCoro::Task<> noWait(std::chrono::milliseconds)
{
    co_return;
}

// Replies are children of the manager that made them. Finished ones may linger there until
// deleted, so the test is whether one still runs, not whether one exists.
bool requestsRunning()
{
    const QList<QNetworkReply*> replies = Network::manager().findChildren<QNetworkReply*>();
    return std::any_of(replies.begin(), replies.end(), [](const QNetworkReply* reply) { return reply->isRunning(); });
}

} // namespace

// MARK: ManualSleep

class ManualSleep::Wait {
public:
    Wait(ManualSleep* owner, QObject* lifetime) : owner_(owner), lifetime_(lifetime) { }
    // Without a lifetime object the wait is over at once, since park() needs one to connect to.
    bool await_ready() const noexcept { return !lifetime_; }
    void await_suspend(std::coroutine_handle<> waiter) { owner_->park(waiter, lifetime_); }
    void await_resume() const noexcept { }

private:
    ManualSleep* owner_;
    QObject* lifetime_;
};

// The duration is recorded and announced but not timed. The signal goes out before the waiter is
// parked, so a slot that calls wakeAll() directly from it does not wake this sleep.
QCoro::Task<> ManualSleep::sleep(std::chrono::milliseconds duration, QObject* lifetime)
{
    asked_.push_back(duration);
    Q_EMIT asleep(duration);
    Wait wait(this, lifetime);
    co_await wait;
}

void ManualSleep::park(std::coroutine_handle<> waiter, QObject* lifetime)
{
    const int id = next_++;
    waiting_.emplace(id, waiter);
    // When the lifetime object is destroyed the waiter is resumed, so its coroutine is not left
    // suspended for good. The connection holds an id instead of the handle: if wakeAll() came
    // first, the id is no longer found and nothing is resumed twice.
    connect(lifetime, &QObject::destroyed, this, [this, id] { resume(id); });
}

void ManualSleep::resume(int id)
{
    const auto found = waiting_.find(id);
    if (found == waiting_.end())
        return;
    const std::coroutine_handle<> waiter = found->second;
    // Erased before resuming, because the coroutine may sleep again at once and change the map.
    waiting_.erase(found);
    waiter.resume();
}

void ManualSleep::wakeAll()
{
    // The map is emptied first, so a coroutine that sleeps again on waking is parked for the next
    // call and does not keep this loop going.
    const std::map<int, std::coroutine_handle<>> woken = std::exchange(waiting_, {});
    for (const auto& [id, waiter] : woken)
        waiter.resume();
}

// MARK: ControllerFixture

ControllerFixture::ControllerFixture()
{
    await(Keychain::open(keychain));
    EXPECT_TRUE(engine.start());
    engine.installModel(LocalRuntime::modelName());

    addresses = ServiceAddresses::compiled();
    addresses.backendHome = backend.base();
    addresses.backendKey = fakes::FakeBackend::clientKey;
    addresses.hubspotApi = hubspot.base();
    addresses.hubspotPortal = QStringLiteral("7000001");
    // The fake engine's own port; the runtime below is built from it.
    addresses.enginePort = quint16(engine.host().port());

    const Backend toBackend(addresses.backendHome, addresses.backendKey);
    seat = std::make_unique<SeatSession>(
        toBackend, std::make_unique<QSettings>(QStringLiteral("Kestrove"), QStringLiteral("Kestrove")));
    team = std::make_unique<Team>(toBackend, seat.get());
    runtime = std::make_unique<LocalRuntime>(runtimeSettings(addresses.enginePort));
    crm = std::make_unique<CRM>(addresses.backendHome);
    // The clock stands still at this moment. environment() reads the member at each call, so a
    // test that changes it moves the running controller's time as well.
    now = QDateTime(QDate(2025, 3, 14), QTime(10, 0));
}

ControllerFixture::~ControllerFixture()
{
    // The controller first: its waits end with it, and it leans on everything else here. Then
    // what it left under way (a read, a borrow) ends while the fakes still answer, so that no task
    // is left waiting for an answer that never comes.
    session.reset();
    waitUntil([] { return !requestsRunning(); });
    settle();
}

LocalRuntime::Settings ControllerFixture::runtimeSettings(quint16 port) const
{
    LocalRuntime::Settings settings;
    settings.port = port;
    settings.folder = DataRoot::file(QStringLiteral("Engine"));
    // The runtime's waits pass at once and do not go through ManualSleep, so a test need not wake
    // them.
    settings.sleep = noWait;
    return settings;
}

SessionViewModel::Environment ControllerFixture::environment()
{
    SessionViewModel::Environment environment;
    environment.dataFolder = DataRoot::path();
    environment.seat = seat.get();
    environment.team = team.get();
    environment.runtime = runtime.get();
    environment.crm = crm.get();
    environment.addresses = addresses;
    environment.now = [this] { return now; };
    environment.sleep
        = [this](std::chrono::milliseconds duration, QObject* lifetime) { return sleeps.sleep(duration, lifetime); };
    // Shared, because a std::function may be copied and the copies must count together. The first
    // call gets deskSpeech, the second and later ones processorSpeech; a new environment starts
    // again at the desk.
    auto made = std::make_shared<int>(0);
    environment.makeSpeech = [this, made] {
        FixtureSpeech* speech = (*made)++ == 0 ? &deskSpeech : &processorSpeech;
        // speechFailure is read when the speech is prepared, not here, so a test may still set it
        // after this call.
        return SessionViewModel::Speech { speech->transcriber,
            [this, speech] { return prepareSpeech(speech, speechFailure); } };
    };
    environment.makeInput = [this]() -> std::unique_ptr<AudioInput> {
        if (makeInput)
            return makeInput();
        auto made = std::make_unique<SyntheticInput>();
        // A borrowed pointer to an input the controller owns, of use only while that input lives.
        // It is not set when the test supplies makeInput.
        input = made.get();
        return made;
    };
    environment.join = join;
    return environment;
}

SessionViewModel& ControllerFixture::make()
{
    // Items put straight into the store since are read as well.
    await(Keychain::flushed());
    await(Keychain::open(keychain));
    session = std::make_unique<SessionViewModel>(environment());
    // Cleared before the signal is connected, so working tells only of this controller. With the
    // session as context, the connection ends with it.
    working = false;
    QObject::connect(session.get(), &SessionViewModel::working, session.get(), [this] { working = true; });
    // Filed visits are archived in the test's data root, not in the Documents folder.
    session->worker().setArchiveRoot(DataRoot::file(QStringLiteral("Kestrove Sessions")));
    // The fixture owns it: a QML test handed it from an invokable must not let the collector
    // delete it under the fixture.
    QJSEngine::setObjectOwnership(session.get(), QJSEngine::CppOwnership);
    return *session;
}

// Builds the backend's answer from the holder, leaving out the optional fields it lacks, and
// refreshes the seat against it. The answer and the key must both be in place before the refresh,
// which is then expected to give back the same holder.
void ControllerFixture::signIn(const SeatSession::Holder& holder, const QString& seatKey)
{
    QJsonObject answer { { "found", true }, { "workspace", holder.workspace },
        { "plan", SeatSession::Holder::rawText(holder.plan) } };
    if (holder.name)
        answer.insert("name", *holder.name);
    if (holder.email)
        answer.insert("email", *holder.email);
    if (holder.hubSpotOwnerID)
        answer.insert("hubspot_owner_id", *holder.hubSpotOwnerID);
    backend.script("POST", fakes::FakeBackend::mySeat, fakes::Answer::json(answer));
    Keychain::set(seatKey, Keychain::seatKey);
    await(seat->refresh());
    EXPECT_EQ(seat->state(), SeatSession::State::allowed(holder));
}

void ControllerFixture::signOut()
{
    seat->signOut();
}

// Writes one second of a 440 Hz tone as a mono 16-bit WAV file at 16 kHz, creating the folder if
// needed.
bool writeTone(const QString& path)
{
    constexpr qint32 rate = 16000;
    constexpr qint32 samples = rate;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    // Raw bytes, because streaming a C string into QDataStream would put its length in front.
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes: 36 of header and 32000 of samples make 32036,
    // for a file of 32044.
    out << qint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    // A 16-byte format chunk: PCM, one channel, the sample rate, 32000 bytes a second, 2 bytes a
    // frame, 16 bits a sample.
    out << qint32(16) << qint16(1) << qint16(1) << rate << qint32(rate * 2) << qint16(2) << qint16(16);
    out.writeRawData("data", 4);
    out << qint32(samples * 2);
    for (qint32 i = 0; i < samples; ++i)
        out << qint16(std::lround(8000 * std::sin(2 * std::numbers::pi * 440 * i / rate)));
    return out.status() == QDataStream::Ok;
}

// The recording is written before the visit is queued, so a failed write leaves no entry without
// its sound. The path is fixed: a second visit overwrites the first one's file and both point to
// it.
std::optional<QueuedSession> queueAToneVisit(const QString& dealID)
{
    const QString recording = DataRoot::file(QStringLiteral("Recordings/visit.wav"));
    QueuedSession visit;
    visit.id = QUuid::createUuid();
    visit.recordingURL = QUrl::fromLocalFile(recording);
    visit.recordedAt = QDateTime::currentDateTimeUtc();
    visit.dealID = dealID;
    if (!writeTone(recording) || !SessionQueue(DataRoot::path()).add(visit))
        return std::nullopt;
    return visit;
}

void ControllerFixture::hearAVisit()
{
    const auto reply = [](const char* phrase, const char* content) {
        return QJsonObject { { "contains", phrase }, { "content", content } };
    };
    // The byPrompt entries pair a phrase with the content to answer, so the phrases have to stay
    // in step with the wording of the prompts.
    engine.setScript(QJsonObject { { "chat", QJsonArray { QJsonObject { { "content", "{}" } } } },
        { "byPrompt",
            QJsonArray { reply("Do three things.",
                             R"({"account": "Jo drove the white Hilux.", "customer_names": ["Jo"],
                                 "vehicle_of_interest": "White Hilux", "needs": [], "outcome": "Thinking it over"})"),
                reply("You write the record of a showroom visit",
                    R"({"outcome": "Thinking it over", "write_up": "Jo drove the white Hilux."})"),
                reply("You are checking one sentence", R"({"supported": true})") } } });
    Transcript heard;
    heard.segments = { { 0, 4, QStringLiteral("So you drove the white Hilux this morning, how did it feel?") },
        { 4.5, 9, QStringLiteral("Really good, quiet and comfortable. We will think it over.") } };
    // The transcript goes to processorSpeech alone, the one environment() hands out from the
    // second makeSpeech() on; the desk's transcriber gets none.
    for (int visit = 0; visit < 10; ++visit)
        processorSpeech.transcriber->answer(heard);
}

// The condition is tested before the deadline, so one that already holds passes without turning
// the loop. Running out of time records a failure but does not stop the test, so callers still
// have to look at the result.
bool ControllerFixture::waitUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired()) {
            ADD_FAILURE() << "waited 20 s in vain";
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

// Waits both for the working signal and for the worker to stop draining, since an idle worker may
// simply not have begun. working is not cleared here, so a second call on the same controller
// rests on the drain alone.
bool ControllerFixture::untilWorked()
{
    const bool worked = waitUntil([this] { return working && !session->worker().isDraining(); });
    settle(); // the drain's last report reaches the controller a turn later
    return worked;
}

// Does not wait for events still to come, and the fixed number of rounds ends it even if tasks
// keep scheduling others.
void ControllerFixture::settle()
{
    // Tasks scheduled now may schedule more; a few rounds let such chains run out.
    for (int round = 0; round < 10; ++round)
        QCoreApplication::processEvents();
}

} // namespace kestrove::test
