#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

class QSocketNotifier;

namespace kestrove {

// How Kestrove ends. Closing the window, Ctrl+Q and the signals SIGTERM, SIGINT and SIGHUP all
// run one sequence: processing stops (nothing new starts, the visit in hand goes back to the
// queue), every commitments sheet still open is committed as its dismissal would, the windows go
// (the rep has nothing left to do in them), the customers still at the desk are finished (their
// stints joined and queued, so they file at the next start), the local engine is stopped, the
// update facility is closed, the keychain's last writes reach the store and the stopped processing
// has ended; then the event loop is left. One deadline, from the request on, bounds every step: a
// step still running then is left as a kill would leave it, which the next start makes good. A
// request while the sequence runs is ignored.
class AppDelegate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application owns its delegate.")
    Q_PROPERTY(bool quitting READ quitting NOTIFY quittingChanged)

public:
    using Step = std::function<QCoro::Task<>()>;
    struct Steps {
        // Run first, so that nothing the later steps do starts processing again; awaited last,
        // within the deadline.
        Step stopWork;
        Step commitSheets;
        // Once the sheets are committed: the rest of the quit runs without a window.
        std::function<void()> hideWindows;
        Step finishCustomers;
        Step stopEngine;
        Step closeUpdates;
        Step flushKeychain;
        std::function<void()> leave; // leaves the event loop
        // From the request: bounds every step above together.
        std::chrono::milliseconds deadline = std::chrono::seconds(10);

        // The engine of LocalRuntime::shared(), every window of the application hidden,
        // Keychain::flushed() and QCoreApplication::exit(0); no sheets to commit, no customers to
        // finish.
        static Steps defaults();
    };

    explicit AppDelegate(Steps steps, QObject* parent = nullptr);
    ~AppDelegate() override;

    bool quitting() const { return quitting_; }
    // When the sequence must be over: forever until it starts. What the process still has running
    // after the event loop is left gets until then too.
    QDeadlineTimer leaveBy() const { return leaveBy_; }
    // The deadline left the event loop while a step still ran. What that step had in hand is left
    // as a kill would leave it: the process must end without letting go of the data folder.
    bool cutShort() const { return cutShort_; }

    // Starts the quit sequence, unless it runs already.
    Q_INVOKABLE void quit();

    // Quits on SIGTERM, SIGINT and SIGHUP, read through a self-pipe: a handler may only write a
    // byte, the sequence itself runs on the main thread. For one delegate per process.
    bool catchSignals();

    // The customers step, when the controller exists (it is made after the delegate).
    void setFinishCustomers(Step step) { steps_.finishCustomers = std::move(step); }
    void setStopWork(Step step) { steps_.stopWork = std::move(step); }

Q_SIGNALS:
    void quittingChanged();

private:
    QCoro::Task<> sequence();
    void leave();
    void deadlinePassed();

    Steps steps_;
    QDeadlineTimer leaveBy_ { QDeadlineTimer::Forever };
    bool quitting_ = false;
    bool left_ = false;
    bool cutShort_ = false;
    QSocketNotifier* signals_ = nullptr;
};

} // namespace kestrove
