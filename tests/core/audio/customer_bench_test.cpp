#include "audio/customer_bench.h"
#include "audio/desk_record.h"
#include "audio/session_recorder.h"
#include "synthetic_input.h"
#include "test_support.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

using namespace kestrove;
using namespace kestrove::test;

namespace {

class BenchTest : public ::testing::Test {
public:
    QDateTime clock { QDate(2025, 3, 1), QTime(4, 5, 6), QTimeZone::utc() };
    SyntheticInput* input = nullptr;
    std::unique_ptr<SessionRecorder> recorder;
    std::unique_ptr<CustomerBench> bench;
    std::map<char, QUuid> ids; // customers by letter

    void SetUp() override
    {
        auto synthetic = std::make_unique<SyntheticInput>();
        input = synthetic.get();
        recorder = std::make_unique<SessionRecorder>(
            dataRoot() + QStringLiteral("/Recordings"), 45, std::move(synthetic), [this] { return clock; });
        bench = std::make_unique<CustomerBench>(*recorder, [this] { return clock; });
    }

    void start(char letter) { ids[letter] = bench->start(QString(QChar(letter)), false).id; }

    // Lets `seconds` pass on the clock, with the recorder's quarter-second refresh.
    void wait(double seconds)
    {
        clock = clock.addMSecs(static_cast<qint64>(seconds * 1000));
        recorder->tick();
    }

    std::optional<ActiveCustomer> customer(char letter) const
    {
        for (const ActiveCustomer& customer : bench->customers()) {
            if (customer.id == ids.at(letter))
                return customer;
        }
        return std::nullopt;
    }

    char letterOf(const QUuid& id) const
    {
        for (const auto& [letter, known] : ids) {
            if (known == id)
                return letter;
        }
        return id.isNull() ? '-' : '?';
    }
};

using Step = std::function<void(BenchTest&)>;

struct Transition {
    const char* name;
    Step from; // brings an empty bench into the starting state
    Step operation;
    char current; // '-' for none
    char paused;
    std::map<char, int> recordings; // stints booked per customer still on the bench
};

Step starting(char letter)
{
    return [letter](BenchTest& t) { t.start(letter); };
}

Step steps(std::initializer_list<Step> list)
{
    return [all = std::vector<Step>(list)](BenchTest& t) {
        for (const Step& step : all)
            step(t);
    };
}

const Step pausing = [](BenchTest& t) { t.bench->pause(); };
const Step unpausing = [](BenchTest& t) { t.bench->unpause(); };

Step switchingTo(char letter)
{
    return [letter](BenchTest& t) { t.bench->switchTo(t.ids.count(letter) ? t.ids.at(letter) : QUuid::createUuid()); };
}

Step finishing(char letter)
{
    return [letter](BenchTest& t) { t.bench->finish(t.ids.at(letter)); };
}

class BenchTransition : public BenchTest, public ::testing::WithParamInterface<Transition> { };

TEST_P(BenchTransition, MovesBetweenIdleRecordingAndPaused)
{
    const Transition& row = GetParam();
    row.from(*this);
    row.operation(*this);
    EXPECT_EQ(letterOf(bench->currentID()), row.current);
    EXPECT_EQ(letterOf(bench->pausedID()), row.paused);
    EXPECT_EQ(bench->current().has_value(), row.current != '-');
    EXPECT_EQ(bench->paused().has_value(), row.paused != '-');
    // The recorder records exactly while a customer is current.
    EXPECT_EQ(recorder->isRecording(), row.current != '-');
    EXPECT_EQ(bench->isRecording(), row.current != '-');
    std::map<char, int> booked;
    for (const ActiveCustomer& customer : bench->customers()) {
        booked[letterOf(customer.id)] = static_cast<int>(customer.recordings.size());
        for (const QString& file : customer.recordings)
            EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    }
    EXPECT_EQ(booked, row.recordings);
}

INSTANTIATE_TEST_SUITE_P(StateTable, BenchTransition,
    ::testing::Values(
        Transition { "start_from_idle", [](BenchTest&) {}, starting('A'), 'A', '-', { { 'A', 0 } } },
        Transition { "start_while_recording", starting('A'), starting('B'), 'B', '-', { { 'A', 1 }, { 'B', 0 } } },
        Transition { "start_while_paused", steps({ starting('A'), pausing }), starting('B'), 'B', '-',
            { { 'A', 1 }, { 'B', 0 } } },
        Transition { "switch_to_the_current_customer", starting('A'), switchingTo('A'), 'A', '-', { { 'A', 0 } } },
        Transition { "switch_to_a_parked_customer", steps({ starting('A'), starting('B') }), switchingTo('A'), 'A', '-',
            { { 'A', 1 }, { 'B', 1 } } },
        Transition { "switch_to_nobody", starting('A'), switchingTo('Z'), '-', '-', { { 'A', 1 } } },
        Transition { "switch_while_paused", steps({ starting('A'), starting('B'), pausing }), switchingTo('A'), 'A', '-',
            { { 'A', 1 }, { 'B', 1 } } },
        Transition { "pause_while_recording", starting('A'), pausing, '-', 'A', { { 'A', 1 } } },
        Transition { "pause_while_idle", steps({ starting('A'), switchingTo('Z') }), pausing, '-', '-', { { 'A', 1 } } },
        Transition { "pause_while_paused", steps({ starting('A'), pausing }), pausing, '-', 'A', { { 'A', 1 } } },
        Transition { "unpause_while_paused", steps({ starting('A'), pausing }), unpausing, 'A', '-', { { 'A', 1 } } },
        Transition { "unpause_while_recording", starting('A'), unpausing, 'A', '-', { { 'A', 0 } } },
        Transition { "unpause_while_idle", steps({ starting('A'), switchingTo('Z') }), unpausing, '-', '-', { { 'A', 1 } } },
        Transition { "finish_the_current_customer", steps({ starting('A'), starting('B') }), finishing('B'), '-', '-',
            { { 'A', 1 } } },
        Transition { "finish_the_paused_customer", steps({ starting('A'), pausing }), finishing('A'), '-', '-', {} },
        Transition { "finish_a_parked_customer", steps({ starting('A'), starting('B') }), finishing('A'), 'B', '-',
            { { 'B', 0 } } },
        Transition { "finish_a_parked_customer_while_paused", steps({ starting('A'), starting('B'), pausing }),
            finishing('A'), '-', 'B', { { 'B', 1 } } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BenchTest, TalkTimeIsTheSumOfTheStintsAndFinishingHandsOverTheFilesInOrder)
{
    start('A');
    const QString firstStint = recorder->currentURL();
    wait(10);
    EXPECT_DOUBLE_EQ(bench->timeWithCurrent(), 10);
    start('B');
    wait(5);
    EXPECT_DOUBLE_EQ(bench->timeWithCurrent(), 5);
    EXPECT_DOUBLE_EQ(customer('A')->elapsed, 10);

    bench->switchTo(ids['A']);
    const QString secondStint = recorder->currentURL();
    wait(3);
    EXPECT_DOUBLE_EQ(bench->timeWithCurrent(), 13);
    EXPECT_DOUBLE_EQ(customer('B')->elapsed, 5);

    // Paused, the clock holds the paused customer's total.
    bench->pause();
    wait(100);
    EXPECT_DOUBLE_EQ(bench->timeWithCurrent(), 13);
    bench->unpause();
    const QString thirdStint = recorder->currentURL();
    wait(2);
    EXPECT_DOUBLE_EQ(bench->timeWithCurrent(), 15);

    // A customer finished while its stint runs takes that stint along.
    const std::optional<ActiveCustomer> finished = bench->finish(ids['A']);
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->recordings, QStringList({ firstStint, secondStint, thirdStint }));
    EXPECT_DOUBLE_EQ(finished->elapsed, 15);
    EXPECT_EQ(finished->reference, QStringLiteral("A"));
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(customer('A'));
    // Idle, the clock shows the recorder's last stint.
    EXPECT_DOUBLE_EQ(bench->timeWithCurrent(), 2);
}

TEST_F(BenchTest, ACustomerStartedWhenTheRecordingStopsLeavesEachCustomerItsOwnStints)
{
    start('A');
    const QString firstStint = recorder->currentURL();
    wait(4);
    // A screen that starts the next customer as soon as the recording stops.
    QObject::connect(bench.get(), &CustomerBench::isRecordingChanged, bench.get(), [this](bool recording) {
        if (!recording && !ids.count('B'))
            start('B');
    });
    const std::optional<ActiveCustomer> first = bench->finish(ids['A']);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->recordings, QStringList { firstStint });
    EXPECT_DOUBLE_EQ(first->elapsed, 4);

    EXPECT_EQ(letterOf(bench->currentID()), 'B');
    EXPECT_TRUE(recorder->isRecording());
    const QString secondStint = recorder->currentURL();
    EXPECT_NE(secondStint, firstStint);
    EXPECT_EQ(customer('B')->recordings, QStringList());
    wait(3);
    const std::optional<ActiveCustomer> second = bench->finish(ids['B']);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->recordings, QStringList { secondStint });
    EXPECT_DOUBLE_EQ(second->elapsed, 3);
}

TEST_F(BenchTest, FinishingACustomerWithoutRecordingsOrNotOnTheBenchGivesNothing)
{
    input->startFailure = QStringLiteral("the audio input could not be opened");
    EXPECT_THROW(start('A'), SessionRecorder::RecorderError);
    ASSERT_EQ(bench->customers().size(), 1);
    const QUuid withoutRecordings = bench->customers().front().id;
    input->startFailure.reset();
    start('B');
    EXPECT_EQ(bench->finish(withoutRecordings), std::nullopt);
    EXPECT_EQ(bench->finish(QUuid::createUuid()), std::nullopt);
    EXPECT_EQ(bench->customers().size(), 1);
    EXPECT_EQ(letterOf(bench->currentID()), 'B');
}

struct FailedStart {
    const char* name;
    Step from;
    Step operation;
    std::map<char, int> recordings;
};

class RecorderThatCannotStart : public BenchTest, public ::testing::WithParamInterface<FailedStart> { };

TEST_P(RecorderThatCannotStart, LeavesTheBenchIdleWithTheCurrentCustomerParked)
{
    const FailedStart& row = GetParam();
    row.from(*this);
    input->startFailure = QStringLiteral("the audio input could not be opened");
    try {
        row.operation(*this);
        FAIL() << "the operation did not fail";
    } catch (const SessionRecorder::RecorderError& error) {
        EXPECT_EQ(error.userText(), QStringLiteral("Could not start recording: the audio input could not be opened"));
    }
    EXPECT_TRUE(bench->currentID().isNull());
    EXPECT_TRUE(bench->pausedID().isNull());
    EXPECT_FALSE(recorder->isRecording());
    std::map<char, int> booked;
    for (const ActiveCustomer& customer : bench->customers())
        booked[letterOf(customer.id)] = static_cast<int>(customer.recordings.size());
    EXPECT_EQ(booked, row.recordings);
}

INSTANTIATE_TEST_SUITE_P(Operations, RecorderThatCannotStart,
    ::testing::Values(
        // The new customer ('?': its start never returned) stays on the bench without a stint.
        FailedStart { "start", starting('A'), starting('B'), { { 'A', 1 }, { '?', 0 } } },
        FailedStart { "switch", steps({ starting('A'), starting('B') }),
            [](BenchTest& t) { t.bench->switchTo(t.ids.at('A')); }, { { 'A', 1 }, { 'B', 1 } } },
        FailedStart { "unpause", steps({ starting('A'), pausing }), [](BenchTest& t) { t.bench->unpause(); },
            { { 'A', 1 } } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BenchTest, DealsAndReferencesAreStoredOnTheirCustomerOnly)
{
    start('A');
    start('B');
    const HubSpotDeal deal(QStringLiteral("901"), QStringLiteral("KX44 - Jane Citizen"), {}, {}, false, {}, {}, {});
    bench->setDeal(deal, ids['A']);
    bench->setReference(QStringLiteral("ZZ9"), ids['B']);
    bench->setDeal(deal, QUuid::createUuid());
    bench->setReference(QStringLiteral("nobody"), QUuid::createUuid());
    EXPECT_EQ(customer('A')->deal, deal);
    EXPECT_EQ(customer('A')->reference, QStringLiteral("A"));
    EXPECT_EQ(customer('B')->deal, std::nullopt);
    EXPECT_EQ(customer('B')->reference, QStringLiteral("ZZ9"));
    EXPECT_EQ(bench->customers().size(), 2);
}

// Every write of the desk record while customers come, switch, pause and go, the next customer
// started by a screen the moment a recording stops: each stint is in every write from the first
// that holds it until its customer is let go, so a kill at any moment finds it.
TEST_F(BenchTest, TheDeskRecordHoldsEveryStintFromItsStartUntilItsCustomerIsLetGo)
{
    std::vector<QList<ActiveCustomer>> writes;
    DeskRecord record(dataRoot() + QStringLiteral("/desk.json"), [&](const QString&, const QByteArray& bytes) {
        QList<ActiveCustomer> written;
        for (const QJsonValue& value : QJsonDocument::fromJson(bytes).array())
            written.append(ActiveCustomer::fromJson(value.toObject()));
        writes.push_back(written);
        return true;
    });
    bench->setRecord(&record);
    std::vector<std::pair<char, QString>> stints; // each stint as it starts, with its customer
    const auto started = [&](char letter) { stints.emplace_back(letter, recorder->currentURL()); };

    start('A');
    started('A');
    wait(2);
    start('B');
    started('B');
    wait(2);
    bench->switchTo(ids['A']);
    started('A');
    bench->pause();
    bench->unpause();
    started('A');
    const HubSpotDeal deal(QStringLiteral("901"), QStringLiteral("KX44 - Jane Citizen"), {}, {}, false, {}, {}, {});
    bench->setDeal(deal, ids['B']);
    QObject::connect(bench.get(), &CustomerBench::isRecordingChanged, bench.get(), [this](bool recording) {
        if (!recording && !ids.count('C'))
            start('C');
    });
    const std::optional<ActiveCustomer> a = bench->finish(ids['A']);
    started('C');
    ASSERT_TRUE(a);
    EXPECT_EQ(a->recordings, (QStringList { stints[0].second, stints[2].second, stints[3].second }));
    const size_t aLetGo = writes.size();
    record.forget(ids['A']);

    const auto holds = [&](const QList<ActiveCustomer>& written, char letter, const QString& stint) {
        return std::any_of(written.begin(), written.end(), [&](const ActiveCustomer& customer) {
            return customer.id == ids.at(letter) && customer.recordings.contains(stint);
        });
    };
    for (const auto& [letter, stint] : stints) {
        const auto first = std::find_if(
            writes.begin(), writes.end(), [&](const QList<ActiveCustomer>& written) { return holds(written, letter, stint); });
        ASSERT_NE(first, writes.end()) << letter << " " << stint.toStdString();
        const auto end = letter == 'A' ? writes.begin() + static_cast<std::ptrdiff_t>(aLetGo) : writes.end();
        for (auto written = first; written < end; ++written)
            EXPECT_TRUE(holds(*written, letter, stint))
                << letter << " " << stint.toStdString() << " missing from write " << (written - writes.begin());
    }
    // Let go, A is in no later write; B keeps its deal, and C's stint is there while it records.
    ASSERT_GT(writes.size(), aLetGo);
    for (auto written = writes.begin() + static_cast<std::ptrdiff_t>(aLetGo); written < writes.end(); ++written)
        EXPECT_FALSE(std::any_of(written->begin(), written->end(), [&](const ActiveCustomer& c) { return c.id == ids['A']; }));
    ASSERT_EQ(writes.back().size(), 2);
    EXPECT_EQ(writes.back()[0].deal, deal);
    EXPECT_EQ(writes.back()[1].recordings, QStringList { stints.back().second });
}

TEST_F(BenchTest, ACustomerFinishedWithoutRecordingsLeavesTheDeskRecordAtOnce)
{
    DeskRecord record(dataRoot() + QStringLiteral("/desk.json"));
    bench->setRecord(&record);
    input->startFailure = QStringLiteral("the audio input could not be opened");
    EXPECT_THROW(start('A'), SessionRecorder::RecorderError);
    EXPECT_EQ(record.customers().size(), 1);
    EXPECT_EQ(bench->finish(bench->customers().front().id), std::nullopt);
    EXPECT_TRUE(record.customers().isEmpty());
    EXPECT_TRUE(DeskRecord(record.path()).leftOver().isEmpty());
}

struct NameCase {
    std::optional<QString> dealName;
    std::optional<QString> reference;
    QString name;
};

class CustomerName : public ::testing::TestWithParam<NameCase> { };

TEST_P(CustomerName, ComesFromTheDealThenTheReference)
{
    const NameCase& row = GetParam();
    ActiveCustomer customer;
    customer.reference = row.reference;
    if (row.dealName)
        customer.deal = HubSpotDeal(QStringLiteral("1"), *row.dealName, {}, {}, false, {}, {}, {});
    EXPECT_EQ(customer.name(), row.name);
}

INSTANTIATE_TEST_SUITE_P(Customers, CustomerName,
    ::testing::Values(NameCase { QStringLiteral("kx44 - Jane Citizen"), QStringLiteral("other"), QStringLiteral("Jane Citizen") },
        NameCase { QStringLiteral("kx44 -  \tJane Citizen\t "), {}, QStringLiteral("Jane Citizen") },
        NameCase { QStringLiteral("kx44 - "), QStringLiteral("other"), QStringLiteral("KX44") },
        NameCase { QStringLiteral("kx44 - \t "), {}, QStringLiteral("KX44") },
        NameCase { QStringLiteral("kx44 - Jane\n"), {}, QStringLiteral("Jane\n") },
        NameCase { QStringLiteral("kx44"), {}, QStringLiteral("KX44") },
        NameCase { QStringLiteral(""), QStringLiteral("ab1"), QString() },
        NameCase { {}, QStringLiteral("ab1"), QStringLiteral("AB1") },
        NameCase { {}, QStringLiteral(""), QString() },
        NameCase { {}, {}, QStringLiteral("New customer") }));

} // namespace
