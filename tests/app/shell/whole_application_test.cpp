// The whole application in this process, against the stage: signed in by handing the browser's
// callback link to a second start of the program, a visit recorded from the PulseAudio sine
// source and filed on the demo deal, then quit with nothing left running. Runs on a virtual
// display inside a private session bus with its own keyring (the real Secret Service).

#include "kestrove_app.h"
#include "session_view_model.h"
#include "shell_test_support.h"
#include "single_instance.h"
#include "stage.h"

#include "accounts/keychain.h"
#include "accounts/seat_session.h"
#include "app_modules.h"
#include "audio/customer_bench.h"
#include "audio/microphone_input.h"
#include "audio/session_recorder.h"
#include "fake_engine_process.h"
#include "keyboard_focus.h"
#include "support/data_root.h"
#include "test_support.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace kestrove {
namespace {

using stage::Stage;

// The desktop's web browser: records what it is asked to open.
class Browser : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& address) { opened << address; }
};

bool alive(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// The engine processes the stage's engine started, by the process ids it recorded.
QList<qint64> enginePids(const Stage& stage)
{
    QList<qint64> pids;
    for (const QJsonObject& event : test::FakeEngine::events(stage.engineRecord())) {
        if (event.value("event").toString() == u"started")
            pids << qint64(event.value("pid").toDouble());
    }
    return pids;
}

class WholeApplication : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
        sine = qgetenv("KESTROVE_TEST_SINE_SOURCE");
        if (sine.isEmpty())
            GTEST_SKIP() << "no PulseAudio sine source (scripts/test provides one)";
        stage = std::make_unique<Stage>(
            Stage::Options { QDir(test::dataRoot()).filePath(QStringLiteral("stage")), DataRoot::path() });
        // Set before the shared seat session, engine and CRM broker are first used: they keep the
        // addresses they were made with.
        ServiceAddresses::setCurrent(stage->services());
        for (const QString& variable : stage->environment())
            qputenv(variable.section(u'=', 0, 0).toLocal8Bit(), variable.section(u'=', 1).toLocal8Bit());

        KestroveApp::Options options;
        options.quit.leave = [this] { left = true; };
        options.makeController = [this](QObject* parent) {
            SessionViewModel::Environment environment;
            environment.makeInput = [this] { return std::make_unique<MicrophoneInput>(sine); };
            return new SessionViewModel(environment, parent);
        };
        app = std::make_unique<KestroveApp>(options);
        ASSERT_EQ(instance.claim({}), SingleInstance::Outcome::first) << instance.problem().toStdString();
        QObject::connect(&instance, &SingleInstance::received, app.get(), &KestroveApp::takeFromLaterStart);
        ASSERT_TRUE(app->delegate()->catchSignals());

        test::await(app->prepare());
        importApplicationModules(engine);
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Kestrove/Shell/Main.qml")));
        ASSERT_EQ(engine.rootObjects().size(), 1);
        window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        ASSERT_TRUE(window);
    }

    // A sheet of the main window: a window of its own.
    QQuickWindow* sheetNamed(const QString& name) const
    {
        for (QQuickWindow* candidate : window->findChildren<QQuickWindow*>()) {
            if (candidate->objectName() == name)
                return candidate;
        }
        return nullptr;
    }

    // The item named `name` under `root`, wherever loaders and repeaters put it.
    static QQuickItem* find(QQuickItem* root, const QString& name)
    {
        if (!root)
            return nullptr;
        if (root->objectName() == name)
            return root;
        for (QQuickItem* child : root->childItems()) {
            if (QQuickItem* found = find(child, name))
                return found;
        }
        return nullptr;
    }
    QQuickItem* find(const QString& name) const { return find(window->contentItem(), name); }

    // Keys typed into the window's focused item.
    static void type(QQuickWindow* window, const QString& text)
    {
        for (const QChar character : text)
            QTest::keyClick(window, character.toLatin1());
    }

    QQuickItem* contentView() const { return find(QStringLiteral("contentView")); }

    // A second start of the program with `arguments`; its exit code.
    int secondStart(const QStringList& arguments) const
    {
        QProcess second;
        // Off screen, as the hand-over needs none: should it wait long enough to show its notice on
        // the virtual display, the software OpenGL driver would leave its one-time blocks to the
        // leak check at the program's exit (the tests' own main covers them, the program's not).
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.remove(QStringLiteral("DISPLAY"));
        second.setProcessEnvironment(environment);
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(test::kestroveProgram(), arguments);
        if (!test::waitUntil([&] { return second.state() == QProcess::NotRunning; }))
            return -1;
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }

    // Signs in as the stage's rep: "Continue with Google" reached with Tab and pressed with Space, the address it opens approved
    // in the stage's backend as the browser page would, and the callback link handed over by a
    // second start of the program, as the desktop does for a kestrove:// link.
    void signIn()
    {
        QQuickItem* button = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            button = find(QStringLiteral("googleButton"));
            return button && window->isExposed() && button->isVisible() && button->width() > 0;
        }));
        ASSERT_TRUE(test::activate(window));
        ASSERT_TRUE(test::tabTo(window, button));
        QTest::keyClick(window, Qt::Key_Space);
        ASSERT_TRUE(test::waitUntil([&] { return !browser.opened.isEmpty(); }));
        ASSERT_EQ(browser.opened.size(), 1);
        const QUrl callback = stage->backend().approve(browser.opened.front(), Stage::repEmail);
        EXPECT_EQ(secondStart({ callback.toString() }), 0);
        ASSERT_TRUE(test::waitUntil([&] { return contentView() != nullptr; }));
        EXPECT_EQ(stage->backend().verifiedExchanges(), 1) << "the code went back with its PKCE verifier";
        EXPECT_EQ(stage->backend().refusedExchanges(), 0);
    }

    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    Browser browser;
    QByteArray sine;
    std::unique_ptr<Stage> stage;
    SingleInstance instance;
    std::unique_ptr<KestroveApp> app;
    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
    bool left = false;
};

TEST_F(WholeApplication, SignsInRecordsFilesAndQuitsCleanly)
{
    // The start-up tasks run from the window's first frame, signed in or not: the floor is warmed
    // and the value-added watch goes round until quit.
    ASSERT_TRUE(test::waitUntil([&] { return window->isExposed(); }));
    SessionViewModel* session = app->session();
    EXPECT_TRUE(test::waitUntil([&] { return session->pay()->watchingVAS; }));
    EXPECT_TRUE(test::waitUntil([&] { return session->floor()->floorRead.has_value(); }));

    signIn();
    // The engine the start-up tasks set up from the stage's bucket.
    ASSERT_TRUE(test::waitUntil([&] { return LocalRuntime::shared().stage().isSettled(); }, std::chrono::minutes(3)));
    EXPECT_TRUE(LocalRuntime::shared().stage().isReady());
    ASSERT_FALSE(enginePids(*stage).isEmpty());

    // From the keyboard alone: the demo deal's reference typed into the record panel, a few seconds
    // recorded from the sine source with its record button, then stopped with it.
    QQuickItem* entry = nullptr;
    QQuickItem* record = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        entry = find(QStringLiteral("manualEntry"));
        record = find(QStringLiteral("recordButton"));
        return entry && record && entry->isVisible() && entry->width() > 0 && record->width() > 0;
    }));
    ASSERT_TRUE(test::activate(window));
    ASSERT_TRUE(test::tabTo(window, entry));
    type(window, Stage::demoReference);
    ASSERT_TRUE(test::waitUntil([&] { return session->desk()->manualEntry() == Stage::demoReference; }));
    ASSERT_TRUE(test::tabTo(window, record));
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return session->recorder().isRecording() && session->recorder().elapsed() >= 3; }));
    ASSERT_EQ(window->activeFocusItem(), record);
    QTest::keyClick(window, Qt::Key_Space);

    // The commitments sheet: "Sold" chosen with its key, 1 (the outcome tiles take no keyboard
    // focus), a promise typed in the field Tab reaches, then Escape, which commits them.
    QQuickWindow* sheet = sheetNamed("commitmentsSheet");
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(test::waitUntil([&] { return sheet->isExposed() && session->build()->confirming(); }));
    ASSERT_TRUE(test::activate(sheet));
    QQuickItem* sold = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        sold = find(sheet->contentItem(), QStringLiteral("tile-sold"));
        return sold && sold->width() > 0;
    }));
    QTest::keyClick(sheet, Qt::Key_1);
    ASSERT_TRUE(test::waitUntil([&] { return sold->property("chosen").toBool(); }));
    auto* promise = find(sheet->contentItem(), QStringLiteral("promise"));
    ASSERT_TRUE(promise);
    ASSERT_TRUE(test::tabTo(sheet, promise));
    type(sheet, QStringLiteral("Tint and mats before Saturday"));
    ASSERT_TRUE(test::waitUntil([&] {
        return session->build()->confirming() && session->build()->confirming()->promise == u"Tint and mats before Saturday";
    }));
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->isVisible(); }));
    EXPECT_FALSE(session->build()->confirming());

    // Filed: the note with the promise on top, the audio and the transcript, the disposition.
    ASSERT_TRUE(test::waitUntil([&] { return !stage->crm().notesOn(Stage::demoDeal).empty(); }, std::chrono::minutes(3)));
    const auto note = stage->crm().notesOn(Stage::demoDeal).front();
    const QString body = note.properties.value("hs_note_body").toString();
    EXPECT_TRUE(body.left(200).contains(QStringLiteral("Tint and mats before Saturday"))) << body.toStdString();
    EXPECT_EQ(note.properties.value("hs_attachment_ids").toString().split(u';', Qt::SkipEmptyParts).size(), 2)
        << "the audio and the transcript";
    ASSERT_TRUE(test::waitUntil([&] {
        const auto deal = stage->crm().dealProperties(Stage::demoDeal);
        return deal && deal->value("marketplace___follow_up_disposition").toString() == u"Deposit paid";
    }));
    // The filed card shows, in its place under the desk: until its column has placed it and it has
    // moved in, it lies over the record button.
    QQuickItem* filed = nullptr;
    const bool placed = test::waitUntil([&] {
        filed = find(QStringLiteral("filedCard"));
        return filed && filed->opacity() == 1
            && filed->mapToScene(QPointF(0, 0)).y() > record->mapToScene(QPointF(0, record->height())).y();
    });
    ASSERT_TRUE(filed);
    ASSERT_TRUE(placed) << "the filed card at " << filed->mapToScene(QPointF(0, 0)).y() << " with opacity "
                        << filed->opacity() << ", the record button's foot at "
                        << record->mapToScene(QPointF(0, record->height())).y();

    // A visit recorded without a reference waits for the rep: the header's pill, reached with Tab
    // and pressed with Space, opens the sheet of those waiting, where the reference is typed into
    // the visit's row and "File" pressed, all from the keyboard.
    ASSERT_TRUE(session->desk()->manualEntry().isEmpty());
    ASSERT_TRUE(test::activate(window));
    ASSERT_TRUE(test::tabTo(window, record));
    QTest::keyClick(window, Qt::Key_Space);
    // Long enough, and with the tone heard: under load the input's first buffer can come late, and
    // a recording with none has no audio to file.
    ASSERT_TRUE(test::waitUntil([&] {
        return session->recorder().isRecording() && session->recorder().elapsed() >= 3
            && session->recorder().level() > SessionRecorder::kQuietLevel;
    }));
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return sheet->isExposed() && session->build()->confirming(); }));
    ASSERT_TRUE(test::activate(sheet));
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !sheet->isVisible(); }));
    QQuickItem* pill = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        pill = find(QStringLiteral("queuePill"));
        return pill && pill->isVisible() && pill->isEnabled() && pill->width() > 0;
    }, std::chrono::minutes(3)));
    ASSERT_TRUE(test::activate(window));
    ASSERT_TRUE(test::tabTo(window, pill));
    QTest::keyClick(window, Qt::Key_Space);
    QQuickWindow* unplaced = sheetNamed("unplacedSheet");
    ASSERT_TRUE(unplaced);
    ASSERT_TRUE(test::waitUntil([&] { return unplaced->isExposed(); }));
    QQuickItem* reference = nullptr;
    QQuickItem* file = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        reference = find(unplaced->contentItem(), QStringLiteral("reference"));
        file = find(unplaced->contentItem(), QStringLiteral("file"));
        return reference && file && reference->isVisible() && reference->width() > 0;
    })) << "the visits waiting: "
        << QJsonDocument(QJsonArray::fromVariantList(session->filing()->unplacedValue())).toJson().toStdString();
    ASSERT_TRUE(test::activate(unplaced));
    ASSERT_TRUE(test::tabTo(unplaced, reference));
    type(unplaced, Stage::demoReference);
    QTest::keyClick(unplaced, Qt::Key_Tab);
    ASSERT_EQ(unplaced->activeFocusItem(), file);
    QTest::keyClick(unplaced, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return stage->crm().notesOn(Stage::demoDeal).size() == 2; }, std::chrono::minutes(3)));
    QTest::keyClick(unplaced, Qt::Key_Escape);
    ASSERT_TRUE(test::waitUntil([&] { return !unplaced->isVisible(); }));

    // A customer still recording at quit is queued by the quit sequence, and the engine stops.
    ASSERT_TRUE(session->desk()->manualEntry().isEmpty());
    ASSERT_TRUE(test::activate(window));
    ASSERT_TRUE(test::tabTo(window, record));
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(test::waitUntil([&] { return session->recorder().isRecording() && session->recorder().elapsed() >= 1; }))
        << "the desk: " << session->desk()->state().message().toStdString();
    ::raise(SIGTERM);
    ASSERT_TRUE(test::waitUntil([&] { return left; }));
    EXPECT_FALSE(window->isVisible()) << "the window stayed through the quit";
    for (const qint64 pid : enginePids(*stage))
        EXPECT_FALSE(alive(pid)) << pid;
    QFile queue(QDir(DataRoot::path()).filePath(QStringLiteral("queue.json")));
    ASSERT_TRUE(queue.open(QIODevice::ReadOnly));
    const QByteArray stored = queue.readAll();
    EXPECT_EQ(QJsonDocument::fromJson(stored).array().size(), 3)
        << "the two visits filed and the one recording at quit: " << stored.toStdString();
}

} // namespace
} // namespace kestrove

#include "whole_application_test.moc"
