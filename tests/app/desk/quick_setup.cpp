// One controller on the fakes for the desk's QML tests, and a fixture to set the desk up and read
// back what the views asked of the controller; and a fixture of fresh controllers for the tests of
// the visits' results.

#include "../controller/controller_test_crm.h"
#include "fresh_controller.h"

#include "audio/customer_bench.h"
#include "boards/vas_watch.h"
#include "pipeline/processed_session.h"
#include "pipeline/session_queue.h"
#include "pipeline/session_worker.h"
#include "support/data_root.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqml.h>

#include <memory>
#include <utility>

namespace kestrove::test {

namespace {

class DeskFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* session READ session CONSTANT)

public:
    DeskFixture()
    {
        fresh_.fakes(false);
        fresh_.make();
    }

    QObject* session() const { return &fresh_.session(); }

    // Every test starts at an empty desk with nothing typed and no deal.
    Q_INVOKABLE void reset()
    {
        CustomerBench& bench = bench_();
        while (!bench.customers().isEmpty())
            bench.finish(bench.customers().constFirst().id);
        DeskState& desk = *fresh_.session().desk();
        desk.setCurrentDeal(std::nullopt);
        desk.setCheckIn(std::nullopt);
        desk.setLiveReference(QString());
        desk.setManualEntry(QString());
        desk.setState(AppState::idle());
        fresh_.session().readiness()->setSetupProblem(std::nullopt);
        filing(0, 0, false, 0, QString());
        fresh_.session().filing()->setShowingUnplaced(false);
        fresh_.takeOpened();
    }

    // Starts customers on the bench directly, each with its reference (empty: none).
    Q_INVOKABLE void start(const QStringList& references)
    {
        for (const QString& reference : references)
            bench_().start(reference.isEmpty() ? std::nullopt : std::optional<QString>(reference), false);
    }

    Q_INVOKABLE int customers() { return int(bench_().customers().size()); }
    // The references of the customers in bench order ("" for none), and which is current.
    Q_INVOKABLE QStringList references()
    {
        QStringList list;
        for (const ActiveCustomer& customer : bench_().customers())
            list << customer.reference.value_or(QString());
        return list;
    }
    Q_INVOKABLE QList<bool> walkUps()
    {
        QList<bool> list;
        for (const ActiveCustomer& customer : bench_().customers())
            list << customer.isWalkUp;
        return list;
    }
    Q_INVOKABLE int current()
    {
        const QList<ActiveCustomer>& customers = bench_().customers();
        for (qsizetype i = 0; i < customers.size(); ++i) {
            if (customers.at(i).id == bench_().currentID())
                return int(i);
        }
        return -1;
    }

    // The desk's deal: "<reference> - <customer>" with a car, its listing and its hub, paid for
    // by `finance` ("inHouse", "own", "cash" or "" for not known).
    Q_INVOKABLE void showDeal(const QString& name, const QString& listing, const QString& finance)
    {
        HubSpotDeal deal(QStringLiteral("9001"), name, QStringLiteral("Test drive"), std::nullopt, false, std::nullopt,
            HubSpotDeal::Vehicle(QStringLiteral("Mazda"), QStringLiteral("CX-5 Maxx Sport"), QStringLiteral("2021"),
                std::nullopt, listing.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl(listing)),
                QStringLiteral("Moorooka"), std::nullopt),
            std::nullopt);
        DealExtras& extras = deal.extras;
        using Kind = DealExtras::Finance::Kind;
        if (finance == QStringLiteral("inHouse")) {
            extras.finance.kind = Kind::inHouse;
            extras.finance.lender = QStringLiteral("Plenti");
            extras.finance.repayment = 142;
            extras.finance.frequency = QStringLiteral("Weekly");
            extras.finance.status = QStringLiteral("Approved");
            extras.bundleName = QStringLiteral("Protect Plus");
            extras.total = 2149.9;
        } else if (finance == QStringLiteral("own")) {
            extras.finance.kind = Kind::bringYourOwn;
            extras.finance.lender = QStringLiteral("NAB");
            extras.notSoldReason = QStringLiteral("Has cover through work");
        } else if (finance == QStringLiteral("cash")) {
            extras.finance.kind = Kind::cash;
            extras.bundleName = QStringLiteral("Tint & Protect");
        }
        fresh_.session().desk()->setCurrentDeal(deal);
    }

    Q_INVOKABLE void checkIn(const QString& text) { fresh_.session().desk()->setCheckIn(text); }
    Q_INVOKABLE void setupProblem(const QString& text) { fresh_.session().readiness()->setSetupProblem(text); }
    Q_INVOKABLE void fail(const QString& message)
    {
        fresh_.session().desk()->setState(AppState::failed(message));
    }
    Q_INVOKABLE void pause() { bench_().pause(); }

    // What the desk holds: the two typed texts, the desk's state ("idle", "recording" or
    // "failed") with its failure message, and the deal in hand as the record page hands it on.
    Q_INVOKABLE QString liveReference() const { return fresh_.session().desk()->liveReference(); }
    Q_INVOKABLE void setLiveReference(const QString& text) { fresh_.session().desk()->setLiveReference(text); }
    Q_INVOKABLE QString manualEntry() const { return fresh_.session().desk()->manualEntry(); }
    Q_INVOKABLE void setManualEntry(const QString& text) { fresh_.session().desk()->setManualEntry(text); }
    Q_INVOKABLE QString deskState() const
    {
        const AppState& state = fresh_.session().desk()->state();
        return state.isFailed() ? QStringLiteral("failed") : state.isRecording() ? QStringLiteral("recording")
                                                                                 : QStringLiteral("idle");
    }
    Q_INVOKABLE QString failure() const { return fresh_.session().desk()->state().message(); }
    Q_INVOKABLE QVariant currentDeal() const { return fresh_.session().desk()->currentDealValue(); }

    // The filing so far: visits filed, the queue, and as many visits needing their deal.
    Q_INVOKABLE void filing(int filed, int waiting, bool working, int confirmations, const QString& last)
    {
        FilingState& filing = *fresh_.session().filing();
        filing.setFiledToday(filed);
        filing.setQueue({ waiting, working, 0, 0 });
        std::vector<PendingConfirmation> pending;
        pending.resize(std::size_t(confirmations));
        for (PendingConfirmation& confirmation : pending)
            confirmation.id = QUuid::createUuid();
        filing.setConfirmations(std::move(pending));
        filing.setLastFiledName(last.isEmpty() ? std::nullopt : std::optional<QString>(last));
    }

    // Visits that did not file, as the worker reports them; and whether the sheet of the visits
    // that need the rep is open.
    Q_INVOKABLE void failed(int count) { fresh_.session().filing()->setQueue({ 0, false, 0, count }); }
    // Visits put back to wait, as the worker reports them with their reasons.
    Q_INVOKABLE void waitingFor(int count, const QStringList& reasons)
    {
        fresh_.session().filing()->setQueue({ count, false, 0, 0, reasons });
    }
    Q_INVOKABLE bool showingUnplaced() const { return fresh_.session().filing()->showingUnplaced(); }

    // The addresses handed to the desktop, in order.
    Q_INVOKABLE QStringList opened() const { return fresh_.opened(); }

private:
    CustomerBench& bench_() { return *fresh_.session().desk()->bench(); }

    FreshController fresh_;
};

using fakes::FakeHubSpot;

// A controller on fresh fakes for each test of the visits' results, with the visits, cards and
// queue entries put in front of the screens.
class ResultsFixture : public QObject {
    Q_OBJECT
    // The needs-a-deal cards as the record page hands them to the confirm cards.
    Q_PROPERTY(QVariantList confirmations READ confirmations NOTIFY confirmationsChanged)

public:
    ~ResultsFixture() override { release(); }

    // A controller on fresh fakes, the one the fixture's other calls act on. `crm` is how the CRM's
    // deal search answers: "nothing" (no deal), "failing" (500), "one" (the deal AB1234), or
    // "held" (the deal AB1234, once answerSearches() lets it). Without `account` the build names no
    // CRM account, so there are no record links.
    Q_INVOKABLE QObject* make(
        bool connected, const QString& crm = QStringLiteral("nothing"), bool account = true)
    {
        release();
        ControllerFixture& fixture = fresh_.fakes(connected);
        if (!account)
            fixture.addresses.hubspotPortal.clear();
        const fakes::Answer one = FakeHubSpot::searchAnswer(
            { FakeHubSpot::record("101", QJsonObject { { "dealname", "AB1234 - Mia Chen" } }) });
        if (crm == QLatin1String("failing")) {
            fixture.hubspot.script("POST", FakeHubSpot::dealSearch, FakeHubSpot::error(500, "Internal error."));
        } else if (crm == QLatin1String("held")) {
            gate_ = std::make_shared<AnswerGate>();
            fixture.hubspot.handle("POST", FakeHubSpot::dealSearch, [gate = gate_, one](const fakes::RecordedRequest&) {
                gate->wait();
                return one;
            });
        } else {
            fixture.hubspot.script(
                "POST", FakeHubSpot::dealSearch, crm == QLatin1String("one") ? one : FakeHubSpot::searchAnswer({}));
        }
        SessionViewModel& session = fresh_.make();
        connect(session.filing(), &FilingState::confirmationsChanged, this, &ResultsFixture::confirmationsChanged);
        return &session;
    }

    QVariantList confirmations() const
    {
        return fresh_.fixture() ? fresh_.session().filing()->confirmationsValue() : QVariantList();
    }

    // The narratives of the filed cards, newest first.
    Q_INVOKABLE QStringList filedNarratives()
    {
        QStringList narratives;
        for (const RecentlyFiled& filed : session().filing()->recentlyFiled())
            narratives << filed.summary.narrative.value_or(QString());
        return narratives;
    }

    // The unplaced sheet is open; the screens open and close it through the controller.
    Q_INVOKABLE bool showingUnplaced() { return session().filing()->showingUnplaced(); }
    Q_INVOKABLE void showUnplaced() { session().filing()->setShowingUnplaced(true); }

    // The CRM account id of the controller's web links.
    Q_INVOKABLE QString portalID() { return session().portalID(); }

    // Lets the held deal searches answer, and waits until the controller has their answers.
    Q_INVOKABLE void answerSearches()
    {
        if (gate_)
            gate_->open();
        ControllerFixture::waitUntil([] { return !requestsRunning(); });
        ControllerFixture::settle();
    }

    // Ends the controller and its fakes.
    Q_INVOKABLE void release()
    {
        if (gate_)
            gate_->open();
        gate_.reset();
        fresh_.release();
    }

    // A visit in the queue, waiting for its deal (so the worker leaves it alone) or failed, with a
    // recording of `bytes` bytes (none for -1); `minutesAgo` before now. Returns its id.
    Q_INVOKABLE QString queue(const QString& state, int minutesAgo, int bytes)
    {
        QueuedSession visit;
        visit.id = QUuid::createUuid();
        const QString file = DataRoot::file(QStringLiteral("Recordings/visit-%1.m4a").arg(visit.id.toString(QUuid::WithoutBraces)));
        QDir().mkpath(QFileInfo(file).path());
        if (bytes >= 0) {
            QFile recording(file);
            if (recording.open(QIODevice::WriteOnly))
                recording.write(QByteArray(bytes, '\0'));
        }
        visit.recordingURL = QUrl::fromLocalFile(file);
        visit.recordedAt = QDateTime::currentDateTime().addSecs(-60 * qint64(minutesAgo));
        visit.state = state == QLatin1String("failed") ? QueuedSession::State::failed
                                                       : QueuedSession::State::needsConfirmation;
        if (state == QLatin1String("failed")) {
            visit.detail = QStringLiteral("Couldn't write this one up.");
            visit.attempts = SessionWorker::maximumAttempts; // spent them all
        }
        session().queueStore().add(visit);
        return visit.id.toString(QUuid::WithoutBraces);
    }

    // Two visits recorded at one instant, in queue order; their ids.
    Q_INVOKABLE QStringList queueTwins()
    {
        const QString first = queue(QStringLiteral("needsConfirmation"), 5, 8000);
        const QString second = queue(QStringLiteral("needsConfirmation"), 5, 16000);
        // Put the second's instant on the first's.
        std::vector<QueuedSession> all = session().queueStore().all();
        QDateTime instant;
        for (const QueuedSession& entry : all)
            if (entry.id == QUuid(first))
                instant = entry.recordedAt;
        QueuedSession twin;
        for (const QueuedSession& entry : all)
            if (entry.id == QUuid(second))
                twin = entry;
        session().queueStore().discard(twin.id);
        twin.recordedAt = instant;
        session().queueStore().add(twin);
        return { first, second };
    }

    // The visit ends at the desk: queued, and its commitments sheet opens (after any open).
    Q_INVOKABLE QString endVisit(const QString& promise, const QVariantList& build)
    {
        const QString id = queue(QStringLiteral("needsConfirmation"), 0, 8000);
        Commitments commitments;
        commitments.id = QUuid(id);
        commitments.promise = promise;
        commitments.lines = BuildState::startingWorksheet();
        for (const QVariant& line : build) {
            const QVariantMap map = line.toMap();
            commitments.fromTheBuild.push_back({ map.value("label").toString(), map.value("amount").toDouble(), false });
        }
        session().build()->openSheet(std::move(commitments));
        return id;
    }

    // The commitments sheet showing: its visit's id, its promise and its outcome (undefined for
    // none); undefined while no sheet shows.
    Q_INVOKABLE QVariant confirming()
    {
        const std::optional<Commitments>& showing = session().build()->confirming();
        if (!showing)
            return {};
        return QVariantMap { { "id", showing->id.toString(QUuid::WithoutBraces) }, { "promise", showing->promise },
            { "outcome", showing->outcome ? QVariant(showing->outcome->text()) : QVariant() } };
    }

    // Processing could not settle the visit's deal: a needs-a-deal card, with `candidates` deals.
    Q_INVOKABLE QString needsDeal(int candidates)
    {
        const QString id = queue(QStringLiteral("needsConfirmation"), 3, 8000);
        std::vector<HubSpotDeal> deals;
        for (int i = 0; i < candidates; ++i)
            deals.emplace_back(QString::number(201 + i), QStringLiteral("CD%1 - Sam Ng").arg(4401 + i), std::nullopt,
                QStringLiteral("Test drive booked"), false, std::nullopt, std::nullopt, std::nullopt);
        QueuedSession visit;
        for (const QueuedSession& entry : session().queueStore().all())
            if (entry.id == QUuid(id))
                visit = entry;
        Q_EMIT session().worker().needsDeal(visit, ProcessedSession {}, deals, QStringLiteral("Two deals match the name."));
        ControllerFixture::settle();
        return id;
    }

    // What the queue holds for a visit: promise, outcome, how many worksheet lines, its deal, its
    // state and attempts; an empty map when it is not in the queue.
    Q_INVOKABLE QVariantMap queued(const QString& id)
    {
        for (const QueuedSession& entry : session().queueStore().all()) {
            if (entry.id != QUuid(id))
                continue;
            return { { "promise", entry.salesPromise ? QVariant(*entry.salesPromise) : QVariant() },
                { "outcome", entry.outcome ? QVariant(entry.outcome->text()) : QVariant() },
                { "lines", entry.worksheet ? int(entry.worksheet->size()) : 0 },
                { "dealID", entry.dealID ? QVariant(*entry.dealID) : QVariant() },
                { "state", QueuedSession::text(entry.state) }, { "attempts", entry.attempts } };
        }
        return {};
    }

    // A visit filed on the deal AB1234 for Mia Chen, put at the top of the filed cards; the entry.
    Q_INVOKABLE QVariant filed(const QVariant& narrative, const QVariant& outcome)
    {
        SessionSummary summary;
        if (narrative.isValid())
            summary.narrative = narrative.toString();
        if (outcome.isValid())
            summary.outcome = outcome.toString();
        const HubSpotDeal deal(QStringLiteral("101"), QStringLiteral("AB1234 - Mia Chen"), std::nullopt, std::nullopt,
            false, std::nullopt, std::nullopt, std::nullopt);
        const RecentlyFiled entry(QUuid::createUuid(), deal, std::move(summary));
        std::vector<RecentlyFiled> all = session().filing()->recentlyFiled();
        all.insert(all.begin(), entry);
        session().filing()->setRecentlyFiled(std::move(all));
        return QVariant::fromValue(entry);
    }

    // A value-added loss on the deal 101 (AB1234): the whole deal cancelled, or its tyre cover.
    Q_INVOKABLE QVariant loss(bool wholeDeal, const QVariant& customer) const
    {
        VASWatch::Loss loss;
        loss.id = QStringLiteral("101-tyre");
        loss.kind = wholeDeal ? VASWatch::Loss::Kind::wholeDeal : VASWatch::Loss::Kind::product;
        loss.dealID = QStringLiteral("101");
        loss.reference = QStringLiteral("AB1234");
        if (customer.isValid())
            loss.customer = customer.toString();
        loss.vehicle = QStringLiteral("2021 Toyota Corolla");
        loss.product = QStringLiteral("Tyre & rim");
        loss.margin = 300;
        return QVariant::fromValue(LossRecord(loss));
    }

    // The addresses handed to the browser since the last call.
    Q_INVOKABLE QStringList opened() { return fresh_.takeOpened(); }

    Q_INVOKABLE bool recordingExists(const QString& id) const
    {
        return QFile::exists(
            DataRoot::file(QStringLiteral("Recordings/visit-%1.m4a").arg(QUuid(id).toString(QUuid::WithoutBraces))));
    }

    Q_INVOKABLE int searches() const
    {
        return fresh_.fixture() ? fresh_.fixture()->hubspot.count("POST", FakeHubSpot::dealSearch) : 0;
    }

private:
    SessionViewModel& session() { return fresh_.session(); }

    FreshController fresh_;
    std::shared_ptr<AnswerGate> gate_; // holds the deal searches of a "held" CRM

Q_SIGNALS:
    void confirmationsChanged();
};

} // namespace

void quickSetup(QQmlEngine&)
{
    // One fixture per engine, gone with it: the controller ends its work while the application
    // object is still there.
    static const bool registered = [] {
        qmlRegisterSingletonType<DeskFixture>("Kestrove.TestFixtures", 1, 0, "DeskFixture",
            [](QQmlEngine*, QJSEngine*) -> QObject* { return new DeskFixture; });
        qmlRegisterSingletonType<ResultsFixture>("Kestrove.TestFixtures", 1, 0, "ResultsFixture",
            [](QQmlEngine*, QJSEngine*) -> QObject* { return new ResultsFixture; });
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace kestrove::test

#include "quick_setup.moc"
