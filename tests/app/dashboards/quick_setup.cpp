// A controller on fresh fakes for each of the dashboards' QML tests, with the CRM's answers and
// what the screens asked of it in reach of the test: the dashboard's fixture and the pay screens'.

#include "../controller/controller_test_crm.h"
#include "crm_reads.h"
#include "dashboard_fixtures.h"
#include "fresh_controller.h"

#include "audio/customer_bench.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QtQml/qqml.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

namespace kestrove::test {

namespace {

using fakes::Answer;
using fakes::FakeHubSpot;
using fakes::RecordedRequest;

class DashboardFixture : public QObject {
    Q_OBJECT

public:
    ~DashboardFixture() override { release(); }

    // A controller on fresh fakes for the rep "Sam Lee" (owner 11), connected to the CRM unless
    // `connected` is false. The CRM's day reads answer with what dayAnswers() says.
    // Without `account` the build names no CRM account, so there are no record links.
    Q_INVOKABLE QObject* make(bool connected = true, bool account = true)
    {
        release();
        ControllerFixture& fixture = fresh_.fakes(connected);
        if (!account)
            fixture.addresses.hubspotPortal.clear();
        fixture.keychain->put(QStringLiteral("owner-id"), QStringLiteral("11"));
        fixture.keychain->put(QStringLiteral("rep-name"), QStringLiteral("Sam Lee"));
        fixture.keychain->put(QStringLiteral("seat-key"), QStringLiteral("seat-key-1"));
        auto shared = state_;
        fixture.hubspot.handle("POST", FakeHubSpot::dealSearch, [shared](const RecordedRequest& request) {
            const QString kind = kindOf(request);
            if (kind == QLatin1String("floor"))
                return FakeHubSpot::searchAnswer(shared->waiting());
            if (kind != QLatin1String("day"))
                return FakeHubSpot::searchAnswer({});
            return shared->day();
        });
        SessionViewModel& session = fresh_.make();
        fixture.hubspot.clearRequests();
        return &session;
    }

    Q_INVOKABLE void release()
    {
        state_->openGate();
        fresh_.release();
        state_ = std::make_shared<Shared>();
    }

    // What the CRM was asked, in order: "followUps", "site", "floor", "day", or method and path.
    Q_INVOKABLE QStringList asked() const
    {
        QStringList kinds;
        if (fresh_.fixture())
            for (const RecordedRequest& request : fresh_.fixture()->hubspot.requests())
                kinds << kindOf(request);
        return kinds;
    }
    Q_INVOKABLE int count(const QString& kind) const { return int(asked().count(kind)); }
    Q_INVOKABLE void forget()
    {
        if (fresh_.fixture())
            fresh_.fixture()->hubspot.clearRequests();
    }
    Q_INVOKABLE int greetings() const
    {
        return fresh_.fixture() ? fresh_.fixture()->backend.count("POST", QStringLiteral("rest/v1/rpc/greet")) : 0;
    }

    // The day reads: `first` answers the next read, which waits until openGate() when `held`;
    // every later read answers `later`. Each answer is a list of "REF - Customer" names, or
    // a number for that CRM error status.
    Q_INVOKABLE void dayAnswers(const QVariant& first, bool held, const QVariant& later)
    {
        state_->setDay(answerOf(first), held, answerOf(later));
    }
    Q_INVOKABLE void openGate() { state_->openGate(); }

    // Customers waiting on the floor: [{ id, name, minutes (since check-in, before now), state }].
    Q_INVOKABLE void floor(const QVariantList& people)
    {
        QList<QJsonObject> records;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const QVariant& entry : people) {
            const QVariantMap person = entry.toMap();
            QJsonObject properties { { "dealname", person.value("name").toString() },
                { "test_drive_status", "Checked-In" },
                { "check_inwalk_in_date",
                    now.addSecs(-60 * person.value("minutes").toLongLong()).toString(Qt::ISODateWithMs) } };
            if (person.contains("state"))
                properties.insert("td_address", "1 Logan Rd, Woolloongabba " + person.value("state").toString() + " 4102");
            records << FakeHubSpot::record(person.value("id").toString(), properties);
        }
        state_->setWaiting(records);
    }

    // The follow-ups held, one contact a name, as if read.
    Q_INVOKABLE void followUps(const QStringList& names)
    {
        std::vector<FollowUp> people;
        for (const QString& name : names)
            people.push_back({ QStringLiteral("c%1").arg(people.size() + 1), name, {}, {}, {}, {}, {} });
        fresh_.fixture()->session->floor()->setFollowUps(people, int(people.size()));
    }

    // Starts a customer on the desk's bench, so the recorder records.
    Q_INVOKABLE void startRecording()
    {
        fresh_.fixture()->session->bench().start(QStringLiteral("ZZZ999"), true);
    }
    // The recordings folder cannot be made: no customer can start.
    Q_INVOKABLE bool blockRecordings()
    {
        QFile blocker(QDir(fresh_.fixture()->session->support()).filePath(QStringLiteral("Recordings")));
        return blocker.open(QIODevice::WriteOnly);
    }
    Q_INVOKABLE int customers() const { return fresh_.fixture() ? int(fresh_.fixture()->session->bench().customers().size()) : 0; }
    Q_INVOKABLE QStringList references() const
    {
        QStringList list;
        if (fresh_.fixture())
            for (const ActiveCustomer& customer : fresh_.fixture()->session->bench().customers())
                list << customer.reference.value_or(QString());
        return list;
    }

    // Lets the controller's waits (the floor watch's 30 s) end now.
    Q_INVOKABLE int waits() const { return fresh_.fixture() ? fresh_.fixture()->sleeps.waiting() : 0; }
    Q_INVOKABLE void wake()
    {
        if (fresh_.fixture())
            fresh_.fixture()->sleeps.wakeAll();
    }

    Q_INVOKABLE QStringList opened() { return fresh_.takeOpened(); }

    // The showroom kept on this computer for the rep; empty for none.
    Q_INVOKABLE QString chosenSite() const
    {
        return fresh_.fixture() ? fresh_.fixture()->session->chosenSite().value_or(QString()) : QString();
    }
    // A day's bookings are being read.
    Q_INVOKABLE bool dayLoading() const { return fresh_.fixture() && fresh_.fixture()->session->floor()->dayLoading(); }
    // The rep's site, empty for none.
    Q_INVOKABLE QString mySite() const
    {
        return fresh_.fixture() ? fresh_.fixture()->session->floor()->mySite().value_or(QString()) : QString();
    }
    // Another rep is selling: the owner id is written as the rep picker writes it.
    Q_INVOKABLE void chooseRep(const QString& ownerID) { fresh_.fixture()->session->settings()->setOwnerID(ownerID); }
    // The desk: whether the recorder records, and the reference typed for the next customer.
    Q_INVOKABLE bool isRecording() const
    {
        return fresh_.fixture() && fresh_.fixture()->session->desk()->recorder()->isRecording();
    }
    Q_INVOKABLE QString manualEntry() const
    {
        return fresh_.fixture() ? fresh_.fixture()->session->desk()->manualEntry() : QString();
    }

private:
    struct DayAnswer {
        QStringList names;
        int status = 0;
    };
    static DayAnswer answerOf(const QVariant& value)
    {
        if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::Double)
            return { {}, value.toInt() };
        return { value.toStringList(), 0 };
    }

    // What the fake's thread reads and the test writes.
    class Shared {
    public:
        void setDay(DayAnswer first, bool held, DayAnswer later)
        {
            std::lock_guard<std::mutex> lock(lock_);
            first_ = std::move(first);
            later_ = std::move(later);
            held_ = held;
            reads_ = 0;
        }
        void setWaiting(QList<QJsonObject> records)
        {
            std::lock_guard<std::mutex> lock(lock_);
            waiting_ = std::move(records);
        }
        QList<QJsonObject> waiting()
        {
            std::lock_guard<std::mutex> lock(lock_);
            return waiting_;
        }
        Answer day()
        {
            DayAnswer answer;
            bool wait = false;
            {
                std::lock_guard<std::mutex> lock(lock_);
                const bool first = reads_++ == 0;
                answer = first ? first_ : later_;
                wait = first && held_;
            }
            if (wait)
                gate_.wait();
            if (answer.status)
                return FakeHubSpot::error(answer.status, QStringLiteral("Internal error."));
            QList<QJsonObject> records;
            int id = 0;
            for (const QString& name : answer.names)
                records << FakeHubSpot::record(QStringLiteral("b%1").arg(++id), QJsonObject { { "dealname", name } });
            return FakeHubSpot::searchAnswer(records);
        }
        void openGate() { gate_.open(); }

    private:
        std::mutex lock_;
        DayAnswer first_;
        DayAnswer later_;
        bool held_ = false;
        int reads_ = 0;
        QList<QJsonObject> waiting_;
        AnswerGate gate_;
    };

    std::shared_ptr<Shared> state_ = std::make_shared<Shared>();
    FreshController fresh_;
};

class PayFixture : public QObject {
    Q_OBJECT
public:
    ~PayFixture() override { release(); }

    // A controller on fresh fakes, with a CRM key and the rep `owner` (empty: none chosen). The
    // CRM's deal searches find one sold deal, or fail with `failing`.
    Q_INVOKABLE QObject* make(const QString& owner, bool failing = false)
    {
        ControllerFixture& fixture = fresh_.fakes(true);
        if (!owner.isEmpty()) {
            fixture.keychain->put(QStringLiteral("owner-id"), owner);
            fixture.keychain->put(QStringLiteral("rep-name"), QStringLiteral("Ava Brooks"));
        }
        if (failing)
            fixture.hubspot.script("POST", FakeHubSpot::dealSearch, FakeHubSpot::error(500, "Internal error."));
        else
            fixture.hubspot.script("POST", FakeHubSpot::dealSearch,
                FakeHubSpot::searchAnswer({ FakeHubSpot::record("101",
                    QJsonObject { { "dealname", "AB1234 - Mia Chen" }, { "amount", "24990" } }) }));
        return &fresh_.make();
    }

    // Ends the controller and its fakes.
    Q_INVOKABLE void release() { fresh_.release(); }

    // The month's sold deals read from the CRM so far: the deal searches of up to 100 deals (the
    // scoreboard's counts and the drill-downs ask for fewer).
    Q_INVOKABLE int payReads() const
    {
        if (!fresh_.fixture())
            return 0;
        int reads = 0;
        for (const RecordedRequest& request : fresh_.fixture()->hubspot.requests("POST", FakeHubSpot::dealSearch)) {
            if (QJsonDocument::fromJson(request.body).object().value("limit").toInt() == 100)
                ++reads;
        }
        return reads;
    }

    // Whether a request to the fakes still waits for its answer (a read of several pages asks
    // again as each page comes).
    Q_INVOKABLE bool asking() const { return requestsRunning(); }
    // The pay statement is being read.
    Q_INVOKABLE bool payLoading() const { return fresh_.fixture() && fresh_.fixture()->session->pay()->payLoading(); }

    // Who is selling, as the rep picker writes it.
    Q_INVOKABLE QString ownerID() const { return fresh_.session().settings()->ownerID(); }
    Q_INVOKABLE QString repName() const { return fresh_.session().settings()->repName(); }
    Q_INVOKABLE void chooseRep(const QString& ownerID) { fresh_.session().settings()->setOwnerID(ownerID); }
    // The CRM account id of the controller's web links.
    Q_INVOKABLE QString portalID() const { return fresh_.session().portalID(); }

    // The scoreboard's drill-down as the content view hands it to its sheet, undefined while none
    // is open; its title and whether its deals are loading.
    Q_INVOKABLE QVariant drilldown() const { return fresh_.session().pay()->drilldownValue(); }
    Q_INVOKABLE QString drilldownTitle() const
    {
        const std::optional<Drilldown>& open = fresh_.session().pay()->drilldown();
        return open ? open->title : QString();
    }
    Q_INVOKABLE bool drilldownLoading() const
    {
        const std::optional<Drilldown>& open = fresh_.session().pay()->drilldown();
        return open && open->loading;
    }

    // A statement of two deals, each with a working, in place of the controller's.
    Q_INVOKABLE void twoDeals() { fresh_.fixture()->session->pay()->setPay(test::twoDeals()); }

    // The rep's figures: sold today and cancelled this month.
    Q_INVOKABLE void score(int soldToday, int cancelledThisMonth)
    {
        RepScore score;
        score.soldToday = soldToday;
        score.cancelledThisMonth = cancelledThisMonth;
        fresh_.fixture()->session->pay()->setScore(score);
    }

    // The CRM's sales people, by name ("" for none).
    Q_INVOKABLE void people(const QStringList& names)
    {
        std::vector<SalesPerson> people;
        int id = 11;
        for (const QString& name : names)
            people.emplace_back(QString::number(id++), name,
                QStringLiteral("%1@dealer.com.au").arg(name.section(u' ', 0, 0).toLower()));
        fresh_.fixture()->session->readiness()->setSalesPeople(std::move(people));
    }

    // Signs a seat of the tier ("recorder", "bridgetop" or "manager") in, or out for "".
    Q_INVOKABLE void seat(const QString& tier)
    {
        if (tier.isEmpty()) {
            fresh_.fixture()->signOut();
            return;
        }
        SeatSession::Holder holder;
        holder.name = QStringLiteral("Ava Brooks");
        holder.email = QStringLiteral("ava@dealer.com.au");
        holder.workspace = QStringLiteral("Dealer");
        holder.plan = SeatSession::Holder::tierFromRaw(tier).value_or(SeatSession::Tier::recorder);
        fresh_.fixture()->signIn(holder);
    }

    // The addresses handed to the browser since the last call.
    Q_INVOKABLE QStringList opened() { return fresh_.takeOpened(); }

private:
    FreshController fresh_;
};

} // namespace

void quickSetup(QQmlEngine&)
{
    static const bool registered = [] {
        qmlRegisterSingletonType<DashboardFixture>("Kestrove.TestFixtures", 1, 0, "DashboardFixture",
            [](QQmlEngine*, QJSEngine*) -> QObject* { return new DashboardFixture; });
        qmlRegisterSingletonType<PayFixture>("Kestrove.TestFixtures", 1, 0, "PayFixture",
            [](QQmlEngine*, QJSEngine*) -> QObject* { return new PayFixture; });
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace kestrove::test

#include "quick_setup.moc"
