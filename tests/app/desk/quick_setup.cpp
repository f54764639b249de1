// One controller on the fakes for the desk's QML tests, and a stage to set the desk up and read
// back what the views asked of the controller.

#include "controller_fixture.h"
#include "links.h"

#include "audio/customer_bench.h"
#include "support/data_root.h"

#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQml/qqml.h>

namespace kestrove::test {

namespace {

// The stored files of the stage's controller, in a folder of its own rather than the user's
// (another test program may be running at the same time).
class TemporaryRoot {
public:
    TemporaryRoot() { DataRoot::setPath(folder_.path()); }
    ~TemporaryRoot() { DataRoot::reset(); }

private:
    QTemporaryDir folder_;
};

class DeskStage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* session READ session CONSTANT)

public:
    DeskStage()
    {
        fixture_.make();
        ControllerFixture::settle();
        Links::setOpener([this](const QUrl& url) {
            opened_ << url.toString();
            return true;
        });
    }

    QObject* session() const { return fixture_.session.get(); }

    // Every test starts at an empty desk with nothing typed and no deal.
    Q_INVOKABLE void reset()
    {
        CustomerBench& bench = bench_();
        while (!bench.customers().isEmpty())
            bench.finish(bench.customers().constFirst().id);
        DeskState& desk = *fixture_.session->desk();
        desk.setCurrentDeal(std::nullopt);
        desk.setCheckIn(std::nullopt);
        desk.setLiveReference(QString());
        desk.setManualEntry(QString());
        desk.setState(AppState::idle());
        fixture_.session->readiness()->setSetupProblem(std::nullopt);
        filing(0, 0, false, 0, QString());
        opened_.clear();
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
        fixture_.session->desk()->setCurrentDeal(deal);
    }

    Q_INVOKABLE void checkIn(const QString& text) { fixture_.session->desk()->setCheckIn(text); }
    Q_INVOKABLE void setupProblem(const QString& text) { fixture_.session->readiness()->setSetupProblem(text); }
    Q_INVOKABLE void fail(const QString& message)
    {
        fixture_.session->desk()->setState(AppState::failed(message));
    }
    Q_INVOKABLE void pause() { bench_().pause(); }
    // The filing so far: visits filed, the queue, and as many visits needing their deal.
    Q_INVOKABLE void filing(int filed, int waiting, bool working, int confirmations, const QString& last)
    {
        FilingState& filing = *fixture_.session->filing();
        filing.setFiledToday(filed);
        filing.setQueue({ waiting, working, 0, 0 });
        std::vector<PendingConfirmation> pending;
        pending.resize(std::size_t(confirmations));
        for (PendingConfirmation& confirmation : pending)
            confirmation.id = QUuid::createUuid();
        filing.setConfirmations(std::move(pending));
        filing.setLastFiledName(last.isEmpty() ? std::nullopt : std::optional<QString>(last));
    }

    // The addresses handed to the desktop, in order.
    Q_INVOKABLE QStringList opened() const { return opened_; }

private:
    CustomerBench& bench_() { return *fixture_.session->desk()->bench(); }

    TemporaryRoot root_;
    ControllerFixture fixture_;
    QStringList opened_;
};

} // namespace

void quickSetup(QQmlEngine&)
{
    // One stage per engine, gone with it: the controller ends its work while the application
    // object is still there.
    static const bool registered = [] {
        qmlRegisterSingletonType<DeskStage>(
            "Kestrove.TestStage", 1, 0, "DeskStage", [](QQmlEngine*, QJSEngine*) -> QObject* { return new DeskStage; });
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace kestrove::test

#include "quick_setup.moc"
