#pragma once

// A whole controller on fakes, for the controller's tests and the screens' tests:
//
//     test::ControllerFixture fixture;            // the fakes, an empty keychain open, nothing built
//     SessionViewModel& session = fixture.make(); // the controller on them
//
// Before make(), a test may put keychain items (fixture.keychain->put(...)), user defaults,
// answers of the fakes, or another local engine (fixture.runtime). The controller's waits go to
// fixture.sleeps, which ends them only when the test says so; its clock is fixture.now.

#include "session_view_model.h"

#include "accounts/keychain.h"
#include "accounts/seat_session.h"
#include "accounts/team.h"
#include "fake_backend.h"
#include "fake_engine_process.h"
#include "fake_hubspot.h"
#include "hubspot/crm.h"
#include "intelligence/local_runtime.h"
#include "pipeline/session_queue.h"
#include "scripted_transcriber.h"
#include "synthetic_input.h"
#include "test_support.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <coroutine>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace kestrove::test {

// The controller's sleep, under the test's control: every wait is recorded and lasts until
// wakeAll(), or until its lifetime object goes.
class ManualSleep : public QObject {
    Q_OBJECT
public:
    QCoro::Task<> sleep(std::chrono::milliseconds duration, QObject* lifetime);

    // Every wait asked for so far, in order, and how many are waiting now.
    const std::vector<std::chrono::milliseconds>& asked() const { return asked_; }
    int waiting() const { return int(waiting_.size()); }
    // Ends every wait now.
    void wakeAll();

Q_SIGNALS:
    void asleep(std::chrono::milliseconds duration);

private:
    class Wait;
    void park(std::coroutine_handle<> waiter, QObject* lifetime);
    void resume(int id);

    std::vector<std::chrono::milliseconds> asked_;
    std::map<int, std::coroutine_handle<>> waiting_;
    int next_ = 0;
};

// Writes one second of a 440 Hz tone as 16-bit mono WAV at `path`: a recording the worker can
// analyse and trim, so that a visit reaches its transcription.
bool writeTone(const QString& path);

// A visit recorded now on one second of tone (Recordings/visit.wav of the data root) for
// `dealID`, added to the queue on disk; nothing when it could not be written.
std::optional<QueuedSession> queueAToneVisit(const QString& dealID);

// A transcriber that plays the speech engine: scripted answers, and a model that prepares or
// fails as the fixture says.
class FixtureSpeech {
public:
    std::shared_ptr<ScriptedTranscriber> transcriber = std::make_shared<ScriptedTranscriber>();
    int prepared = 0; // preparations asked for
};

class ControllerFixture {
public:
    ControllerFixture();
    ~ControllerFixture();
    ControllerFixture(const ControllerFixture&) = delete;
    ControllerFixture& operator=(const ControllerFixture&) = delete;

    // Reads the keychain afresh from `keychain` and builds the controller; once per fixture.
    SessionViewModel& make();
    // Turns the event loop until the controller made works and the worker's first drain has ended
    // and reported, so that a report a test sends is not overtaken by the worker's own.
    bool untilWorked();
    // What make() builds the controller with.
    SessionViewModel::Environment environment();

    // Settings of a local engine on `port` that answers its probes at once and has no download
    // bucket (so a set-up that must download fails with a plain message).
    LocalRuntime::Settings runtimeSettings(quint16 port) const;

    // Signs `holder` in on the seat session through the fake backend, with `seatKey` in the
    // keychain; the seat publishes the holder before this returns.
    void signIn(const SeatSession::Holder& holder, const QString& seatKey = QStringLiteral("seat-key-1"));
    void signOut();

    // Visits that process for real: the processor hears a short talk about a white Hilux, and the
    // engine answers the note writer's questions about it.
    void hearAVisit();

    // Turns the event loop until `done` holds; false (and a test failure) after 20 s.
    static bool waitUntil(const std::function<bool()>& done);
    // Lets every task already scheduled on the event loop run.
    static void settle();

    fakes::FakeHubSpot hubspot;
    fakes::FakeBackend backend;
    FakeEngine engine; // started, with the local engine's model installed
    ServiceAddresses addresses; // the fakes' addresses
    std::shared_ptr<MemoryKeychainStore> keychain = std::make_shared<MemoryKeychainStore>();
    std::unique_ptr<SeatSession> seat;
    std::unique_ptr<Team> team;
    std::unique_ptr<LocalRuntime> runtime; // on the fake engine
    std::unique_ptr<CRM> crm; // borrows from the fake backend
    QDateTime now; // the controller's clock
    bool working = false; // the controller made has begun its work
    ManualSleep sleeps;
    // The desk's transcriber, then the processor's.
    FixtureSpeech deskSpeech;
    FixtureSpeech processorSpeech;
    // When set, preparing the speech model fails with this text.
    std::optional<QString> speechFailure;
    // The recorder's input, owned by the recorder: push() feeds it sound (once make() has run).
    SyntheticInput* input = nullptr;
    // When set, what makes the recorder's input instead (a microphone); `input` then stays null.
    std::function<std::unique_ptr<AudioInput>()> makeInput;
    // When set, what joins a customer's stints instead of the real joiner.
    std::function<QCoro::Task<QString>(QStringList stints, QString target)> join;

    std::unique_ptr<SessionViewModel> session;
};

} // namespace kestrove::test
