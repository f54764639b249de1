// A controller on the fakes for the main window's QML tests, with the seat session it watches.

#include "controller_fixture.h"
#include "kestrove_app.h"
#include "synthetic_input.h"

#include "audio/session_recorder.h"
#include "boards/vas_watch.h"
#include "pipeline/session_queue.h"
#include "pipeline/session_worker.h"

#include <QQmlEngine>
#include <QtQml/qqml.h>

#include <memory>

namespace kestrove::test {

namespace {

class ShellFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* session READ session CONSTANT)
    Q_PROPERTY(QObject* seatSession READ seatSession CONSTANT)

public:
    ShellFixture()
    {
        fixture_.make();
        KestroveApp::Options options;
        options.keychain = fixture_.keychain;
        options.seatSession = fixture_.seat.get();
        options.tasks = QList<StartupTasks::Entry> {};
        SessionViewModel* made = fixture_.session.get();
        options.makeController = [made](QObject*) { return made; };
        app_ = std::make_unique<KestroveApp>(options);
    }

    ~ShellFixture() override
    {
        // A visit the worker holds for its transcription goes on, so nothing waits past the test.
        fixture_.processorSpeech.transcriber->release();
        ControllerFixture::waitUntil([&] { return !fixture_.session->worker().isDraining(); });
    }

    QObject* session() const { return fixture_.session.get(); }
    QObject* seatSession() const { return fixture_.seat.get(); }

    // Signs a seat of this tier in ("recorder", "bridgetop" or "manager"); the seat session
    // publishes it before this returns.
    Q_INVOKABLE void signInAs(const QString& plan)
    {
        SeatSession::Holder holder;
        holder.name = QStringLiteral("Sam");
        holder.workspace = QStringLiteral("Northside");
        holder.plan = SeatSession::Holder::tier(plan);
        fixture_.signIn(holder);
    }
    // Opens a drill-down as the scoreboard does.
    Q_INVOKABLE void openDrilldown()
    {
        Drilldown drilldown;
        drilldown.id = QUuid::createUuid();
        drilldown.title = QStringLiteral("Sold this month");
        fixture_.session->pay()->setDrilldown(drilldown);
    }
    // A drill-down is open, as the controller holds it.
    Q_INVOKABLE bool drilldownOpen() const { return fixture_.session->pay()->drilldown().has_value(); }
    // The CRM account id of the controller's web links.
    Q_INVOKABLE QString portalID() const { return fixture_.session->portalID(); }
    // The id of the visit whose commitments sheet shows; undefined while none shows.
    Q_INVOKABLE QVariant confirmingID() const
    {
        const std::optional<Commitments>& showing = fixture_.session->build()->confirming();
        return showing ? QVariant::fromValue(showing->id) : QVariant();
    }
    // The desk's current deal, as a check-in's answer sets it: one with this appointment id
    // (empty: no deal).
    Q_INVOKABLE void setDeal(const QString& appointmentID)
    {
        if (appointmentID.isEmpty()) {
            fixture_.session->desk()->setCurrentDeal(std::nullopt);
            return;
        }
        fixture_.session->desk()->setCurrentDeal(HubSpotDeal(QStringLiteral("101"), QStringLiteral("AB1234 - Mia Chen"),
            std::nullopt, std::nullopt, false, std::nullopt, std::nullopt, appointmentID));
    }
    // The value-added losses the watch holds up: `count` of them, on deals 101 onwards.
    Q_INVOKABLE void setLosses(int count)
    {
        std::vector<VASWatch::Loss> losses;
        for (int i = 0; i < count; ++i) {
            VASWatch::Loss loss;
            loss.dealID = QString::number(101 + i);
            loss.id = loss.dealID + QStringLiteral("-tyre");
            loss.kind = VASWatch::Loss::Kind::product;
            loss.reference = QStringLiteral("AB%1").arg(1234 + i);
            loss.product = QStringLiteral("Tyre & rim");
            loss.margin = 300;
            losses.push_back(loss);
        }
        fixture_.session->pay()->setVasLosses(std::move(losses));
    }
    // `count` visits filed, as filing reports them, and nothing else waiting on the rep (an earlier
    // test's visit may have come back needing a deal).
    Q_INVOKABLE void fileVisits(int count)
    {
        std::vector<RecentlyFiled> filed;
        for (int i = 0; i < count; ++i) {
            RecentlyFiled visit;
            visit.id = QUuid::createUuid();
            filed.push_back(visit);
        }
        ControllerFixture::waitUntil([&] { return !fixture_.session->worker().isDraining(); });
        ControllerFixture::settle();
        fixture_.session->filing()->setConfirmations({});
        fixture_.session->filing()->setRecentlyFiled(filed);
        fixture_.session->filing()->setFiledToday(count);
    }

    // A customer recorded for a few seconds, then finished as the record button does: the visit is
    // queued and its commitments sheet opens.
    Q_INVOKABLE bool finishAVisit()
    {
        const std::size_t before = fixture_.session->queueStore().all().size();
        if (!fixture_.session->addCustomer(QString(), false))
            return false;
        for (int i = 0; i < 3; ++i) {
            fixture_.input->push(sineBuffer(4096, 48000, 0.5, 1, spoken_));
            spoken_ += 4096;
        }
        fixture_.session->toggleRecording();
        return ControllerFixture::waitUntil([&] { return fixture_.session->queueStore().all().size() > before; });
    }
    // A promise typed on the commitments sheet showing.
    Q_INVOKABLE void typePromise(const QString& promise) { fixture_.session->build()->setConfirmingPromise(promise); }
    // The sales promise of a queued visit (its id), as the queue holds it; undefined while it has none.
    Q_INVOKABLE QVariant promiseOf(const QVariant& id) const
    {
        for (const QueuedSession& queued : fixture_.session->queueStore().all())
            if (queued.id == id.value<QUuid>() && queued.salesPromise)
                return *queued.salesPromise;
        return {};
    }
    // The sales promise of the last visit queued, as the queue holds it.
    Q_INVOKABLE QString queuedPromise() const
    {
        const std::vector<QueuedSession> queued = fixture_.session->queueStore().all();
        return queued.empty() ? QString() : queued.back().salesPromise.value_or(QString());
    }

private:
    ControllerFixture fixture_;
    qint64 spoken_ = 0;
    std::unique_ptr<KestroveApp> app_;
};

} // namespace

void quickSetup(QQmlEngine&)
{
    // One fixture per engine, owned by it: it goes with the engine, while the application object
    // its network and engine need still stands.
    static const bool registered = [] {
        qmlRegisterSingletonType<ShellFixture>("Kestrove.TestFixtures", 1, 0, "ShellFixture",
            [](QQmlEngine*, QJSEngine*) -> QObject* { return new ShellFixture; });
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace kestrove::test

#include "quick_setup.moc"
