#include "audio/audio_decoder.h"
#include "audio/session_recorder.h"
#include "synthetic_input.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <unistd.h>

using namespace kestrove;
using namespace kestrove::test;

namespace {

// The child's folder; set only in the child that the crash test starts.
constexpr const char* kChildFolder = "KESTROVE_RECORDER_CRASH_FOLDER";

// Runs only as the crash test's child: records synthetic sound, says after each second how many
// seconds it has handed to the recorder, and after five waits to be killed (or for its parent
// to go away).
TEST(RecorderCrashChild, RecordsUntilKilled)
{
    const char* folder = std::getenv(kChildFolder);
    if (!folder)
        GTEST_SKIP() << "runs as the child of RecorderCrash only";
    auto synthetic = std::make_unique<SyntheticInput>(CaptureFormat { 48000, 1 });
    SyntheticInput* input = synthetic.get();
    SessionRecorder recorder(QString::fromLocal8Bit(folder), 45, std::move(synthetic));
    recorder.start();
    qint64 pushed = 0;
    for (int second = 1; second <= 5; ++second) {
        while (pushed < second * 48000) {
            input->push(sineBuffer(4096, 48000, 0.5, 1, pushed));
            pushed += 4096;
        }
        std::printf("recorded %d\n", second);
        std::fflush(stdout);
    }
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    std::_Exit(3);
}

TEST(RecorderCrash, AKilledRecordingKeepsAllButTheLastSecond)
{
    const QString folder = QDir(dataRoot()).filePath(QStringLiteral("Recordings"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildFolder), folder);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=RecorderCrashChild.RecordsUntilKilled") });
    ASSERT_TRUE(child.waitForStarted());

    // Kill it as soon as it has recorded five seconds, however long that took.
    QByteArray said;
    while (!said.contains("recorded 5\n")) {
        ASSERT_TRUE(child.waitForReadyRead(120000)) << "the child said only: " << said.toStdString()
                                                    << child.readAllStandardError().toStdString();
        said += child.readAllStandardOutput();
    }
    ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), SIGKILL), 0);
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    const QStringList stints = QDir(folder).entryList({ QStringLiteral("session-*.m4a") }, QDir::Files);
    ASSERT_EQ(stints.size(), 1);
    const qint64 frames = decodedFrames(QDir(folder).filePath(stints.first()));
    EXPECT_GE(frames, 4 * 48000);
    EXPECT_LE(frames, 5 * 48000);
}

} // namespace
