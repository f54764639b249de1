#include "fake_bucket.h"
#include "fake_engine_process.h"
#include "intelligence/local_runtime.h"
#include "support/background.h"
#include "support/network.h"

#include "test_support.h"
#include "unused_port.h"
#include "wait_until.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <gtest/gtest.h>

#include <csignal>

#include <unistd.h>

namespace kestrove {
namespace {

using namespace std::chrono_literals;
using Stage = LocalRuntime::Stage;

// Stage on its own

TEST(Stage, TextsAndFlags)
{
    struct Row {
        Stage stage;
        QString headline;
        std::optional<QString> detail;
        std::optional<double> fraction;
        bool ready;
        bool settled;
    };
    const Row rows[] = {
        { Stage::fetchingEngine(0.25), "Setting up Kestrove", "Downloading the engine", 0.25, false, false },
        { Stage::fetchingBrain(0.5), "Setting up Kestrove", "Downloading the model — this happens once", 0.5, false,
            false },
        { Stage::failed("Disk full"), "Setup didn't finish", "Disk full", std::nullopt, false, true },
        { Stage::waiting(), "Checking", std::nullopt, std::nullopt, false, false },
        { Stage::starting(), "Starting up", std::nullopt, std::nullopt, false, false },
        { Stage::ready(), "Ready", std::nullopt, std::nullopt, true, true },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.stage.headline(), row.headline);
        EXPECT_EQ(row.stage.detail(), row.detail) << row.headline.toStdString();
        EXPECT_EQ(row.stage.fraction(), row.fraction) << row.headline.toStdString();
        EXPECT_EQ(row.stage.isReady(), row.ready);
        EXPECT_EQ(row.stage.isSettled(), row.settled);
    }
    EXPECT_EQ(Stage(), Stage::waiting());
    EXPECT_EQ(Stage::fetchingBrain(0.5), Stage::fetchingBrain(0.5));
    EXPECT_NE(Stage::fetchingBrain(0.5), Stage::fetchingBrain(0.51));
    EXPECT_NE(Stage::fetchingBrain(0.5), Stage::fetchingEngine(0.5));
    EXPECT_NE(Stage::failed("a"), Stage::failed("b"));
}

TEST(Stage, TroubleTexts)
{
    EXPECT_EQ(
        LocalRuntime::Trouble::unpack().userText(), QStringLiteral("The engine download was damaged. Try again."));
    EXPECT_EQ(LocalRuntime::Trouble::silent().userText(), QStringLiteral("The engine didn't start. Restart Kestrove."));
    EXPECT_EQ(LocalRuntime::Trouble::refused("The model did not install.").userText(),
        QStringLiteral("The model did not install."));
}

// The whole road against the fake bucket and the fake engine

const QString kManifest = QStringLiteral("models/manifests/kestrove.local/kestrove/brain/1");

bool alive(qint64 pid)
{
    return ::kill(pid_t(pid), 0) == 0;
}

// Runs tar in a folder to make a fixture archive at `output`.
QByteArray tarball(const QString& folder, const QString& output, const QStringList& arguments)
{
    QProcess tar;
    tar.setWorkingDirectory(folder);
    tar.start(QStringLiteral("/usr/bin/tar"), arguments);
    tar.waitForFinished();
    EXPECT_EQ(tar.exitCode(), 0) << tar.readAllStandardError().toStdString();
    return test::readFile(output);
}

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class Road : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("KESTROVE_FAKE_ENGINE_RECORD", record().toLocal8Bit());
        qputenv("KESTROVE_FAKE_ENGINE_SCRIPT", script().toLocal8Bit());
        qputenv("KESTROVE_HUBSPOT_TOKEN", "pat-na1-secret");
        port = fakes::unusedPort();
        folder = test::dataRoot() + QStringLiteral("/Engine");
        setEnginePackage(enginePackage());
        publishBrain(2);
    }

    void TearDown() override
    {
        qunsetenv("KESTROVE_FAKE_ENGINE_RECORD");
        qunsetenv("KESTROVE_FAKE_ENGINE_SCRIPT");
        qunsetenv("KESTROVE_HUBSPOT_TOKEN");
    }

    QString record() const { return work.filePath(QStringLiteral("record.jsonl")); }
    QString script() const { return work.filePath(QStringLiteral("script.json")); }
    void setScript(const QJsonObject& object) { writeFile(script(), QJsonDocument(object).toJson()); }

    // The fake engine packed as the engine download from <root>/pkg. `members` gives the tar
    // arguments after the archive name (by default the engine and its "lib" folder); `arrange` may
    // put more into the root first.
    QByteArray enginePackage(const QStringList& members = { "kestrove-engine", "lib" },
        const std::function<void(const QString& root)>& arrange = {}, const QString& mode = "-czf") const
    {
        QTemporaryDir root;
        const QString package = root.filePath(QStringLiteral("pkg"));
        QDir().mkpath(package);
        EXPECT_TRUE(QFile::copy(test::FakeEngine::executable(), package + QStringLiteral("/kestrove-engine")));
        writeFile(package + QStringLiteral("/lib/README"), "engine libraries");
        // Bytes that do not compress, so the package spans many of the bucket's chunks whatever
        // size the fake engine has in this build.
        writeFile(package + QStringLiteral("/lib/weights.bin"), randomBytes(1024 * 1024));
        if (arrange)
            arrange(root.path());
        const QString output = root.filePath(QStringLiteral("out.tgz"));
        return tarball(package, output, QStringList { mode, output } + members);
    }

    void setEnginePackage(const QByteArray& package)
    {
        bucket.put(QStringLiteral("engine-1.tgz"), package);
        engineSha256 = QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex();
    }

    // The model archive: the manifest and a blob of random bytes, split into `parts` pieces.
    void publishBrain(int parts, qint64 extraBytes = 0)
    {
        QTemporaryDir staging;
        const QString blob = staging.filePath(QStringLiteral("models/blobs/sha256-0a1b"));
        writeFile(blob, randomBytes(600 * 1024));
        // A second name for the blob, as a model store may hold: the archive carries a hard link.
        EXPECT_EQ(::link(QFile::encodeName(blob).constData(),
                      QFile::encodeName(staging.filePath(QStringLiteral("models/blobs/sha256-alias"))).constData()),
            0);
        writeFile(staging.filePath(kManifest), R"({"schemaVersion": 2})");
        brain = tarball(staging.path(), staging.filePath(QStringLiteral("out.tar")),
            { QStringLiteral("-cf"), staging.filePath(QStringLiteral("out.tar")), QStringLiteral("models") });

        QJsonArray names;
        const qsizetype size = (brain.size() + parts - 1) / parts;
        for (int i = 0; i < parts; ++i) {
            const QString name = QStringLiteral("brain-1.part%1").arg(i);
            bucket.put(name, brain.mid(i * size, size));
            names.append(name);
        }
        listing = { { "parts", names }, { "bytes", double(brain.size() + extraBytes) } };
        bucket.put(QStringLiteral("brain-1.json"), QJsonDocument(listing).toJson());
    }

    // What an earlier run left installed: the engine with its marker, and the model.
    void install()
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(test::FakeEngine::executable(), folder + QStringLiteral("/kestrove-engine")));
        writeFile(folder + QStringLiteral("/engine.version"), "1\n");
        writeFile(folder + QLatin1Char('/') + kManifest, "{}");
    }

    LocalRuntime::Settings settings()
    {
        LocalRuntime::Settings made;
        made.library = bucket.base();
        made.engineSha256 = engineSha256;
        made.port = port;
        made.folder = folder;
        made.stopGrace = 2s;
        // Probe waits are recorded; they last until the launched engine reports the awaited event
        // (a few real milliseconds), so probes do not race the child's start.
        made.sleep = [this](std::chrono::milliseconds wait) -> QCoro::Task<> {
            waits.push_back(wait);
            for (int i = 0; !waitFor.isEmpty() && i < 1000 && events(waitFor).isEmpty(); ++i)
                co_await QCoro::sleepFor(10ms);
        };
        return made;
    }

    // Starts the set-up and collects every stage until a settled one.
    std::vector<Stage> startAndSettle(LocalRuntime& runtime)
    {
        std::vector<Stage> stages;
        QEventLoop loop;
        QObject::connect(&runtime, &LocalRuntime::stageChanged, &loop, [&](const Stage& stage) {
            stages.push_back(stage);
            if (stage.isSettled())
                loop.quit();
        });
        QTimer::singleShot(60s, &loop, [&] {
            ADD_FAILURE() << "the set-up did not settle";
            loop.quit();
        });
        runtime.start();
        if (stages.empty() || !stages.back().isSettled())
            loop.exec();
        return stages;
    }

    QList<QJsonObject> events(const QString& kind) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject& event : test::FakeEngine::events(record())) {
            if (event.value("event") == kind)
                found.append(event);
        }
        return found;
    }
    QJsonObject listening() const
    {
        const auto found = events(QStringLiteral("listening"));
        return found.isEmpty() ? QJsonObject() : found.last();
    }

    bool engineAnswers()
    {
        const auto answer = test::await(Network::send(
            Network::request(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), "api/tags", 3000), "GET"));
        return answer.arrived();
    }

    bool exists(const QString& name) const { return QFileInfo::exists(folder + QLatin1Char('/') + name); }

    QTemporaryDir work;
    test::FakeBucket bucket;
    QByteArray engineSha256;
    QByteArray brain;
    QJsonObject listing;
    quint16 port = 0;
    QString folder;
    std::vector<std::chrono::milliseconds> waits;
    QString waitFor = QStringLiteral("listening"); // the engine's event that ends a probe wait
};

TEST_F(Road, FreshInstallDownloadsUnpacksLaunchesAndStops)
{
    bucket.setPace(40ms);
    LocalRuntime runtime(settings());
    EXPECT_EQ(runtime.stage(), Stage::waiting());
    const std::vector<Stage> stages = startAndSettle(runtime);

    ASSERT_FALSE(stages.empty());
    ASSERT_EQ(stages.back(), Stage::ready()) << stages.back().detail().value_or("").toStdString();
    ASSERT_GE(stages.size(), 4u);
    EXPECT_EQ(stages.front(), Stage::fetchingEngine(0));
    EXPECT_EQ(stages[stages.size() - 2], Stage::starting());
    // The engine's fraction rises in steps of more than 0.005; no fraction passes 1. (The model's
    // may fall back: while a piece downloads it counts as 250 MiB, far more than these pieces.)
    std::optional<Stage> previous;
    int engineSteps = 0;
    int brainSteps = 0;
    bool brainStarted = false;
    for (const Stage& stage : stages) {
        if (stage.kind() == Stage::Kind::fetchingEngine) {
            EXPECT_FALSE(brainStarted);
            ++engineSteps;
        }
        if (stage.kind() == Stage::Kind::fetchingBrain) {
            if (!brainStarted) {
                EXPECT_EQ(stage, Stage::fetchingBrain(0));
            }
            brainStarted = true;
            ++brainSteps;
        }
        if (stage.fraction()) {
            EXPECT_LE(*stage.fraction(), 1.0);
        }
        if (previous && previous->kind() == Stage::Kind::fetchingEngine
            && stage.kind() == Stage::Kind::fetchingEngine) {
            EXPECT_GT(*stage.fraction(), *previous->fraction() + 0.005);
        }
        previous = stage;
    }
    EXPECT_GT(engineSteps, 2) << "the engine download reported no progress on its way";
    EXPECT_GE(brainSteps, 5) << "start, each piece on its way and once joined";
    EXPECT_EQ(stages[stages.size() - 3], Stage::fetchingBrain(1.0));

    EXPECT_EQ(
        bucket.requested(), QStringList({ "/engine-1.tgz", "/brain-1.json", "/brain-1.part0", "/brain-1.part1" }));
    EXPECT_EQ(test::readFile(folder + QStringLiteral("/engine.version")), QByteArray("1"));
    EXPECT_TRUE(QFileInfo(runtime.binary()).isExecutable());
    EXPECT_TRUE(exists(QStringLiteral("lib/README")));
    EXPECT_TRUE(exists(kManifest));
    for (const char* leftover : { "engine.tgz", "staging", "brain.tar", "part" })
        EXPECT_FALSE(exists(QString::fromLatin1(leftover))) << leftover;

    // The engine was started as the engine is meant to be, without the CRM token.
    const QJsonObject started = listening();
    EXPECT_EQ(started.value("arguments").toArray(), QJsonArray { "serve" });
    const QJsonObject environment = started.value("environment").toObject();
    EXPECT_EQ(environment.value("OLLAMA_HOST").toString(), QStringLiteral("127.0.0.1:%1").arg(port));
    EXPECT_EQ(environment.value("OLLAMA_MODELS").toString(), runtime.brains());
    EXPECT_EQ(environment.value("OLLAMA_KEEP_ALIVE").toString(), QStringLiteral("20m"));
    EXPECT_FALSE(started.value("hasHubSpotToken").toBool());
    for (const auto wait : waits)
        EXPECT_EQ(wait, 500ms);

    // After ready, start() does nothing.
    int changes = 0;
    QObject::connect(&runtime, &LocalRuntime::stageChanged, [&] { ++changes; });
    runtime.start();
    EXPECT_EQ(changes, 0);

    const qint64 pid = events("started").last().value("pid").toInteger();
    EXPECT_TRUE(alive(pid));
    test::await(runtime.stop());
    EXPECT_FALSE(alive(pid));
    EXPECT_FALSE(engineAnswers());
    test::await(runtime.stop()); // a second stop has nothing left to do
}

TEST_F(Road, TheArchivesAreReadAlikeInTheUsersLanguage)
{
    // tar names a hard link in the user's language ("Verknüpfung zu"); the model archive holds one.
    const QByteArray oldAll = qgetenv("LC_ALL");
    const QByteArray oldLanguage = qgetenv("LANGUAGE");
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LANGUAGE", "de");
    LocalRuntime runtime(settings());
    const Stage last = startAndSettle(runtime).back();
    qputenv("LC_ALL", oldAll);
    qputenv("LANGUAGE", oldLanguage);
    if (oldAll.isNull())
        qunsetenv("LC_ALL");
    if (oldLanguage.isNull())
        qunsetenv("LANGUAGE");

    EXPECT_EQ(last, Stage::ready()) << last.detail().value_or("").toStdString();
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("/models/blobs/sha256-alias")).size(), 600 * 1024);
    test::await(runtime.stop());
}

TEST_F(Road, AnInstalledEngineIsOnlyLaunched)
{
    install();
    LocalRuntime runtime(settings());
    const std::vector<Stage> stages = startAndSettle(runtime);
    EXPECT_EQ(stages, std::vector<Stage>({ Stage::starting(), Stage::ready() }));
    EXPECT_TRUE(bucket.requested().isEmpty());
    test::await(runtime.stop());
}

TEST_F(Road, AnEngineThatAlreadyAnswersWithTheModelIsUsedAsItIs)
{
    test::FakeEngine running;
    running.installModel(LocalRuntime::modelName() + QStringLiteral("-q4"));
    ASSERT_TRUE(running.start());
    port = quint16(running.host().port());

    LocalRuntime runtime(settings());
    EXPECT_EQ(startAndSettle(runtime), std::vector<Stage> { Stage::ready() });
    EXPECT_TRUE(bucket.requested().isEmpty());
    EXPECT_TRUE(events("started").isEmpty()) << "no engine of its own";
    test::await(runtime.stop());
    EXPECT_TRUE(engineAnswers()) << "stop() leaves an engine it did not start alone";
}

TEST_F(Road, ABuildWithoutABucketSaysSo)
{
    LocalRuntime::Settings without = settings();
    without.library = QUrl();
    LocalRuntime runtime(without);
    EXPECT_EQ(startAndSettle(runtime).back(), Stage::failed("No engine download address is set for this build."));
}

TEST_F(Road, ATarToolThatCannotRunFailsWithTheSystemsText)
{
    LocalRuntime::Settings broken = settings();
    broken.tar = test::dataRoot() + QStringLiteral("/no-such-tar");
    LocalRuntime runtime(broken);
    const Stage last = startAndSettle(runtime).back();
    EXPECT_EQ(last.kind(), Stage::Kind::failed);
    EXPECT_TRUE(last.detail()->contains(QStringLiteral("No such file"))) << last.detail()->toStdString();
    EXPECT_FALSE(exists("engine.version"));
}

TEST_F(Road, DamagedEngineDownloadsAreNeitherUnpackedNorRun)
{
    const QString outside = work.filePath(QStringLiteral("outside"));
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString failure;
    };
    const QString damaged = QStringLiteral("The engine download was damaged. Try again.");
    const Case cases[] = {
        { "not the pinned package",
            [&] {
                QByteArray package = enginePackage();
                const QByteArray pinned = QCryptographicHash::hash(package, QCryptographicHash::Sha256).toHex();
                package[package.size() / 2] = char(package[package.size() / 2] ^ 0x55);
                setEnginePackage(package);
                engineSha256 = pinned;
            },
            damaged },
        { "a member climbing out",
            [&] {
                setEnginePackage(enginePackage({ "-P", "kestrove-engine", "../escaped" },
                    [&](const QString& root) { writeFile(root + QStringLiteral("/escaped"), "x"); }));
            },
            damaged },
        { "an absolute member",
            [&] {
                setEnginePackage(enginePackage(
                    { "-P", "kestrove-engine", outside }, [&](const QString&) { writeFile(outside, "x"); }));
                QFile::remove(outside);
            },
            damaged },
        { "a link pointing outside",
            [&] {
                setEnginePackage(enginePackage({ "kestrove-engine", "models" }, [&](const QString& root) {
                    QFile::link(QStringLiteral("../../.."), root + QStringLiteral("/pkg/models"));
                }));
            },
            damaged },
        { "no engine inside", [&] { setEnginePackage(enginePackage({ "lib" })); }, damaged },
        { "not an archive", [&] { setEnginePackage("<html>AccessDenied</html>"); }, damaged },
        { "an error page", [&] { bucket.fail("engine-1.tgz", 403, "<html>AccessDenied</html>"); }, QString() },
        { "no checksum pinned", [&] { engineSha256.clear(); }, "No engine checksum is set for this build." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        setEnginePackage(enginePackage());
        c.arrange();
        LocalRuntime runtime(settings());
        const Stage last = startAndSettle(runtime).back();
        EXPECT_EQ(last.kind(), Stage::Kind::failed);
        if (!c.failure.isEmpty()) {
            EXPECT_EQ(last.detail(), c.failure);
        }
        EXPECT_FALSE(exists("engine.version"));
        EXPECT_FALSE(QFileInfo::exists(outside));
        EXPECT_FALSE(exists("escaped"));
        EXPECT_FALSE(exists("models"));
        EXPECT_TRUE(events("started").isEmpty()) << "nothing was run";
        bucket.fail("engine-1.tgz", 0);
    }
}

TEST_F(Road, DamagedModelDownloadsFailAndLeaveNoArchive)
{
    install();
    QFile::remove(folder + QLatin1Char('/') + kManifest);
    const QString damaged = QStringLiteral("The model download was damaged. Try again.");
    const QString unreadable = QStringLiteral("The model listing could not be read.");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString failure; // empty: the network's own text
    };
    const Case cases[] = {
        { "a damaged piece",
            [&] {
                QByteArray piece = brain.left(brain.size() / 2 + 1);
                piece.replace(0, 512, QByteArray(512, 'x'));
                bucket.put("brain-1.part0", piece);
            },
            damaged },
        { "pieces short of the listing's bytes", [&] { publishBrain(2, 1); }, damaged },
        { "pieces beyond the listing's bytes", [&] { publishBrain(3, -100); }, damaged },
        { "no pieces", [&] { bucket.put("brain-1.json", R"({"parts": [], "bytes": 10})"); }, damaged },
        { "a missing piece", [&] { bucket.fail("brain-1.part1", 404, "<Error>NoSuchKey</Error>"); }, QString() },
        { "bytes zero", [&] { bucket.put("brain-1.json", R"({"parts": ["a"], "bytes": 0})"); }, unreadable },
        { "bytes negative", [&] { bucket.put("brain-1.json", R"({"parts": ["a"], "bytes": -5})"); }, unreadable },
        { "bytes as text", [&] { bucket.put("brain-1.json", R"({"parts": ["a"], "bytes": "10"})"); }, unreadable },
        { "a part that is a number", [&] { bucket.put("brain-1.json", R"({"parts": [1], "bytes": 10})"); },
            unreadable },
        { "a part that climbs", [&] { bucket.put("brain-1.json", R"({"parts": ["../engine-1.tgz"], "bytes": 10})"); },
            unreadable },
        { "a listing that is an array", [&] { bucket.put("brain-1.json", "[1, 2]"); }, unreadable },
        { "a listing that is not JSON", [&] { bucket.put("brain-1.json", "<html>oops</html>"); },
            "The model listing is not JSON" },
        { "a model archive that reaches past the model store",
            [&] {
                QTemporaryDir staging;
                writeFile(staging.filePath(kManifest), "{}");
                writeFile(staging.filePath(QStringLiteral("kestrove-engine")), "#!/bin/sh\nexit 0\n");
                const QByteArray archive = tarball(staging.path(), staging.filePath("out.tar"),
                    { "-cf", staging.filePath("out.tar"), "models", "kestrove-engine" });
                bucket.put("brain-1.part0", archive);
                bucket.put("brain-1.json",
                    QStringLiteral(R"({"parts": ["brain-1.part0"], "bytes": %1})").arg(archive.size()).toUtf8());
            },
            damaged },
        { "a model archive that gives the engine a second name",
            [&] {
                // The engine's own member is taken out again, so the hard link names the engine
                // already in the folder.
                QTemporaryDir staging;
                writeFile(staging.filePath(kManifest), "{}");
                writeFile(staging.filePath(QStringLiteral("kestrove-engine")), "#!/bin/sh\nexit 0\n");
                EXPECT_EQ(::link(QFile::encodeName(staging.filePath("kestrove-engine")).constData(),
                              QFile::encodeName(staging.filePath("models/x")).constData()),
                    0);
                const QString out = staging.filePath("out.tar");
                tarball(staging.path(), out, { "-cf", out, "kestrove-engine", "models" });
                const QByteArray archive = tarball(staging.path(), out, { "--delete", "-f", out, "kestrove-engine" });
                bucket.put("brain-1.part0", archive);
                bucket.put("brain-1.json",
                    QStringLiteral(R"({"parts": ["brain-1.part0"], "bytes": %1})").arg(archive.size()).toUtf8());
            },
            damaged },
        { "an unsafe model archive",
            [&] {
                QTemporaryDir staging;
                QFile::link(QStringLiteral("/etc"), staging.filePath(QStringLiteral("models")));
                const QByteArray unsafe = tarball(
                    staging.path(), staging.filePath("out.tar"), { "-cf", staging.filePath("out.tar"), "models" });
                bucket.put("brain-1.part0", unsafe);
                bucket.put("brain-1.json",
                    QStringLiteral(R"({"parts": ["brain-1.part0"], "bytes": %1})").arg(unsafe.size()).toUtf8());
            },
            damaged },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        publishBrain(2);
        c.arrange();
        LocalRuntime runtime(settings());
        const std::vector<Stage> stages = startAndSettle(runtime);
        EXPECT_EQ(stages.front(), Stage::fetchingBrain(0)) << "the engine was in place";
        const Stage last = stages.back();
        EXPECT_EQ(last.kind(), Stage::Kind::failed);
        if (!c.failure.isEmpty()) {
            EXPECT_TRUE(last.detail()->startsWith(c.failure)) << last.detail()->toStdString();
        }
        EXPECT_FALSE(exists("brain.tar"));
        EXPECT_FALSE(exists("part"));
        EXPECT_FALSE(exists(kManifest));
        EXPECT_FALSE(QFileInfo(folder + QStringLiteral("/models")).isSymLink());
        EXPECT_EQ(test::readFile(runtime.binary()), test::readFile(test::FakeEngine::executable()));
        EXPECT_EQ(QFileInfo(runtime.binary()).size(), QFileInfo(test::FakeEngine::executable()).size());
        EXPECT_FALSE(exists(QStringLiteral("models/x")));
        EXPECT_TRUE(events("started").isEmpty());
        bucket.fail("brain-1.part1", 0);
    }
}

TEST_F(Road, AModelStillMissingAfterTheLaunchFailsAndARetryReplacesTheEngine)
{
    install();
    setScript({ { "tags", QJsonObject { { "status", 200 }, { "body", R"({"models": []})" } } } });
    LocalRuntime runtime(settings());
    EXPECT_EQ(startAndSettle(runtime),
        std::vector<Stage>({ Stage::starting(), Stage::failed("The model did not install.") }));
    ASSERT_EQ(events("started").size(), 1);
    const qint64 first = events("started").first().value("pid").toInteger();
    EXPECT_TRUE(alive(first)) << "a launched engine that answers is kept";

    // The retry finds the engine answering without the model, so it launches again: the earlier
    // child must make way, or the new one could not have the port.
    QFile::remove(record());
    EXPECT_EQ(startAndSettle(runtime),
        std::vector<Stage>({ Stage::starting(), Stage::failed("The model did not install.") }));
    EXPECT_FALSE(alive(first));
    ASSERT_EQ(events("listening").size(), 1) << "the second engine got the port";
    test::await(runtime.stop());
}

TEST_F(Road, AnEngineThatNeverAnswersIsEndedAfterFortyProbes)
{
    install();
    setScript({ { "startDelayMs", 600000 } });
    waitFor = QStringLiteral("started"); // so that the child is surely there to be ended
    LocalRuntime runtime(settings());
    const std::vector<Stage> stages = startAndSettle(runtime);
    EXPECT_EQ(
        stages, std::vector<Stage>({ Stage::starting(), Stage::failed("The engine didn't start. Restart Kestrove.") }));
    EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>(40, 500ms));
    ASSERT_EQ(events("started").size(), 1);
    EXPECT_FALSE(alive(events("started").first().value("pid").toInteger()));

    // A failed set-up can be started again; it shows the old failure until its first new stage.
    std::vector<Stage> seen;
    QObject::connect(&runtime, &LocalRuntime::stageChanged, [&](const Stage& stage) { seen.push_back(stage); });
    setScript({});
    waitFor = QStringLiteral("listening");
    EXPECT_EQ(startAndSettle(runtime).back(), Stage::ready());
    EXPECT_EQ(seen.front(), Stage::starting());
    test::await(runtime.stop());
}

TEST_F(Road, StopKillsAnEngineThatIgnoresTheTerminateRequest)
{
    install();
    setScript({ { "ignoreTerminate", true } });
    LocalRuntime::Settings impatient = settings();
    impatient.stopGrace = 200ms;
    LocalRuntime runtime(impatient);
    ASSERT_EQ(startAndSettle(runtime).back(), Stage::ready());
    const qint64 pid = events("started").first().value("pid").toInteger();
    test::await(runtime.stop());
    EXPECT_FALSE(alive(pid));
}

TEST_F(Road, StartingTwiceRunsOneSetUp)
{
    LocalRuntime runtime(settings());
    runtime.start();
    EXPECT_EQ(startAndSettle(runtime).back(), Stage::ready());
    EXPECT_EQ(bucket.requested().count("/engine-1.tgz"), 1);
    EXPECT_EQ(events("started").size(), 1);
    test::await(runtime.stop());
}

TEST_F(Road, ARuntimeEndedDuringItsSetUpIsNotTouchedWhenTheSetUpResumes)
{
    bucket.hold(QStringLiteral("engine-1.tgz"));
    auto runtime = std::make_unique<LocalRuntime>(settings());
    runtime->start();
    ASSERT_TRUE(test::waitUntil([&] { return bucket.requested().contains(QStringLiteral("/engine-1.tgz")); }));
    EXPECT_EQ(runtime->stage(), Stage::fetchingEngine(0));

    runtime.reset();
    bucket.release();
    // The package arrives (reporting progress), the set-up resumes after it, and the digest it
    // would take next on the background pool gets its answer delivered.
    ASSERT_TRUE(test::waitUntil([&] { return exists(QStringLiteral("engine.tgz")); }));
    backgroundPool().waitForDone();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();

    // It stopped there: nothing unpacked and nothing more fetched.
    EXPECT_FALSE(exists(QStringLiteral("kestrove-engine")));
    EXPECT_EQ(bucket.requested(), QStringList({ "/engine-1.tgz" }));
}

TEST_F(Road, DownloadsWithoutALengthReportNoProgressUntilTheyEnd)
{
    bucket.sendWithoutLength(true);
    LocalRuntime runtime(settings());
    const std::vector<Stage> stages = startAndSettle(runtime);
    ASSERT_EQ(stages.back(), Stage::ready());
    std::vector<Stage> fetching;
    std::copy_if(stages.begin(), stages.end(), std::back_inserter(fetching),
        [](const Stage& stage) { return stage.fraction().has_value(); });
    const double half = double((brain.size() + 1) / 2) / double(brain.size());
    EXPECT_EQ(fetching,
        std::vector<Stage>({ Stage::fetchingEngine(0), Stage::fetchingBrain(0), Stage::fetchingBrain(half),
            Stage::fetchingBrain(1.0) }));
    test::await(runtime.stop());
}

TEST_F(Road, AnEngineThatCannotBeStartedFailsWithTheSystemsText)
{
    install();
    writeFile(folder + QStringLiteral("/kestrove-engine"), "not a program");
    QFile::setPermissions(folder + QStringLiteral("/kestrove-engine"), QFile::ReadOwner | QFile::ExeOwner);
    LocalRuntime runtime(settings());
    const std::vector<Stage> stages = startAndSettle(runtime);
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_EQ(stages.back().kind(), Stage::Kind::failed);
    EXPECT_TRUE(stages.back().detail()->contains(QStringLiteral("Exec format error")))
        << stages.back().detail()->toStdString();
}

} // namespace
} // namespace kestrove
