#include "audio/aac_writer.h"
#include "pipeline/desk_recovery.h"
#include "audio_fixture.h"
#include "synthetic_input.h"
#include "test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <optional>

using namespace kestrove;
using namespace kestrove::test;

namespace {

QString recordings()
{
    return QDir(dataRoot()).filePath(QStringLiteral("Recordings"));
}

// A stint as a kill leaves it: written as the recorder writes, and never finished.
QString killedStint(const QString& name, double seconds)
{
    const QString path = QDir(recordings()).filePath(name);
    AacWriter writer(path, AacWriter::Settings { 48000, 1, 64000, true });
    const std::vector<float> samples = sineBuffer(static_cast<qint64>(seconds * 48000), 48000, 0.5);
    if (!samples.empty())
        writer.writeMono(samples.data(), static_cast<qint64>(samples.size()));
    return path;
}

QueuedSession entry(const QString& recording, std::optional<QStringList> sources = std::nullopt)
{
    QueuedSession session;
    session.id = QUuid::createUuid();
    session.recordingURL = QUrl::fromLocalFile(recording);
    if (sources) {
        std::vector<QUrl> urls;
        for (const QString& source : *sources)
            urls.push_back(QUrl::fromLocalFile(source));
        session.sourceRecordings = std::move(urls);
    }
    return session;
}

TEST(DeskRecovery, QueuesEachCustomerWithAudioThatNoQueuedVisitHoldsAStintOf)
{
    QDir().mkpath(recordings());
    std::map<QString, QString> stint;
    for (const char* name : { "session-a1", "session-a2", "session-b1", "session-c1", "session-c2", "session-d1",
             "session-e1", "session-f1" }) {
        AudioFixture tone;
        tone.sounds = { Sound::tone(1, 440, -12) };
        stint[QString::fromLatin1(name)] = writeAudio(QStringLiteral("Recordings/%1.m4a").arg(QLatin1String(name)), tone);
    }
    stint["killed"] = killedStint(QStringLiteral("session-killed.m4a"), 2);
    stint["killed early"] = killedStint(QStringLiteral("session-early.m4a"), 0);
    stint["empty"] = QDir(recordings()).filePath(QStringLiteral("session-empty.m4a"));
    QFile(stint["empty"]).open(QIODevice::WriteOnly);
    stint["missing"] = QDir(recordings()).filePath(QStringLiteral("session-missing.m4a"));

    const std::vector<QueuedSession> queue {
        // A joined visit, a single stint, and a visit joined only in part (its other stints are no one's).
        entry(QDir(recordings()).filePath(QStringLiteral("visit-A.m4a")), QStringList { stint["session-a1"], stint["session-a2"] }),
        entry(stint["session-b1"]),
        entry(stint["session-c1"], QStringList { stint["session-c1"] }),
    };
    struct Case {
        const char* name;
        QStringList stints;
        bool queued;
    };
    const Case cases[] = {
        { "joined and queued", { stint["session-a1"], stint["session-a2"] }, false },
        { "queued as its one stint", { stint["session-b1"] }, false },
        { "queued as the first part of a failed join", { stint["session-c1"], stint["session-c2"] }, false },
        { "not queued", { stint["session-d1"], stint["session-e1"] }, true },
        { "not queued, its last stint killed while recording", { stint["session-f1"], stint["killed"] }, true },
        { "killed while recording its only stint", { stint["killed"] }, true },
        { "nothing recorded but a stint killed before its first fragment", { stint["killed early"] }, false },
        { "nothing readable", { stint["empty"], stint["missing"] }, false },
        { "one stint with audio among unreadable ones", { stint["empty"], stint["session-e1"], stint["missing"] },
            true },
        { "no stint", {}, false },
    };
    QList<ActiveCustomer> leftOver;
    QList<ActiveCustomer> expected;
    for (const Case& row : cases) {
        ActiveCustomer customer;
        customer.id = QUuid::createUuid();
        customer.reference = QString::fromLatin1(row.name);
        customer.recordings = row.stints;
        leftOver.append(customer);
        if (row.queued)
            expected.append(customer);
    }

    const QList<ActiveCustomer> found = DeskRecovery::unqueued(leftOver, queue);
    QStringList foundNames;
    for (const ActiveCustomer& customer : found)
        foundNames << *customer.reference;
    QStringList expectedNames;
    for (const ActiveCustomer& customer : expected)
        expectedNames << *customer.reference;
    EXPECT_EQ(foundNames, expectedNames);
    // Unchanged, stints and all: the join keeps what reads of each.
    EXPECT_TRUE(found == expected);
}

} // namespace
