// Kestrove's start and its rest: the time from starting the program to the window's first frame,
// signed in against the stage, and the program's processor use over quiet stretches: on the record
// page (ready, nobody recording), on the dashboard, and with the window put away. Each measured
// start is a process of its own (this program with --child, which runs the application as the
// program does), in a throw-away home, on the session bus and display it is given (bench/run gives
// a private bus with its own keyring, and a virtual display).
//
//   app_start_bench [--runs N] [--idle SECONDS] [--cores N]

#include "application.h"
#include "app_modules.h"
#include "bench_report.h"
#include "stage.h"
#include "tool_web.h"

#include "accounts/keychain.h"
#include "accounts/seat_session.h"
#include "accounts/secret_service_keychain.h"
#include "support/service_addresses.h"
#include "support/stored_json.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include <sys/resource.h>

using namespace kestrove;

namespace {

double processorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& value) { return double(value.tv_sec) + double(value.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// The quiet stretches, in order: what each puts on screen is done to the window just before it.
struct Rest {
    const char* name; // in the child's report
    QString measure; // in the table
    double target; // share of one core
};
const std::vector<Rest>& rests()
{
    static const std::vector<Rest> all {
        { "record", QStringLiteral("at rest on the record page (ready, nobody recording)"), 0.05 },
        { "dashboard", QStringLiteral("at rest on the dashboard"), 0.01 },
        { "minimised", QStringLiteral("at rest with the window minimised"), 0.01 },
    };
    return all;
}

QObject* contentView(QQuickWindow& window)
{
    QObject* gate = window.findChild<QObject*>(QStringLiteral("gate"));
    return gate ? gate->findChild<QObject*>(QStringLiteral("contentView")) : nullptr;
}

// Puts the window away. A virtual display without a window manager does not minimise a window: it
// is then unmapped, as a window manager does with a minimised one.
void putAway(QQuickWindow& window)
{
    window.showMinimized();
    QTimer::singleShot(1000, &window, [&window] {
        if (window.isExposed()) {
            std::fprintf(stderr, "No window manager minimised the window: it is hidden instead.\n");
            window.hide();
        }
    });
}

// Measures the rests from `index` on, each `idle` seconds after a settling pause, then quits as on
// SIGTERM.
void rest(QQuickWindow& window, int idle, std::size_t index)
{
    if (index == rests().size()) {
        ::raise(SIGTERM);
        return;
    }
    const std::string name = rests()[index].name;
    if (name == "dashboard") {
        if (QObject* view = contentView(window))
            view->setProperty("tool", QStringLiteral("dashboard"));
    } else if (name == "minimised") {
        putAway(window);
    }
    // The start-up tasks and the page's loads settle first; then the rest.
    QTimer::singleShot(5000, &window, [&window, idle, index, name] {
        const double before = processorSeconds();
        QTimer::singleShot(idle * 1000, &window, [&window, idle, index, name, before] {
            say(QStringLiteral("idle-%1 %2").arg(QString::fromStdString(name)).arg(processorSeconds() - before, 0, 'f', 4));
            rest(window, idle, index + 1);
        });
    });
}

// The measured start: the application as the program runs it. It reports its first frame
// ("first-frame signed-in" or "first-frame signed-out"), then, when `idle` is given, its processor
// use over each rest ("idle-<rest> <seconds of processor time>"), and quits as on SIGTERM.
int child(int argc, char** argv)
{
    linkApplicationModules();
    prepareWebTools();
    QGuiApplication application(argc, argv);
    QString problem;
    const std::optional<ServiceAddresses> addresses
        = ServiceAddresses::read(qEnvironmentVariable("KESTROVE_SERVICES"), &problem);
    if (!addresses) {
        std::fprintf(stderr, "%s\n", qPrintable(problem));
        return 1;
    }
    ServiceAddresses::setCurrent(*addresses);
    const int idle = bench::option(argc, argv, "--idle", 0);

    ApplicationHooks hooks;
    hooks.windowMade = [idle](QQuickWindow& window) {
        auto first = std::make_shared<QMetaObject::Connection>();
        *first = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&window, first, idle] {
            QObject::disconnect(*first);
            say(contentView(window) ? QStringLiteral("first-frame signed-in") : QStringLiteral("first-frame signed-out"));
            if (idle <= 0) {
                ::raise(SIGTERM);
                return;
            }
            rest(window, idle, 0);
        });
    };
    return runApplication(application, std::move(hooks));
}

// One start of the child; the seconds to its first frame, or none when it failed.
std::optional<double> start(
    const QProcessEnvironment& environment, const QString& home, int idle, std::map<QString, double>* idleCpu)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(home);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--child"), QStringLiteral("--idle"), QString::number(idle) });
    std::optional<double> firstFrame;
    QByteArray output;
    const QDeadlineTimer deadline(std::chrono::seconds(qint64(rests().size()) * (idle + 10) + 120));
    while (process.state() != QProcess::NotRunning || process.bytesAvailable()) {
        if (deadline.hasExpired()) {
            process.kill();
            process.waitForFinished();
            return std::nullopt;
        }
        process.waitForReadyRead(100);
        output += process.readAllStandardOutput();
        if (!firstFrame && output.contains("first-frame ")) {
            firstFrame = double(clock.nsecsElapsed()) / 1e9;
            if (!output.contains("first-frame signed-in")) {
                std::fprintf(stderr, "The first frame was not the signed-in window.\n");
                process.kill();
                process.waitForFinished();
                return std::nullopt;
            }
        }
        if (process.state() == QProcess::NotRunning)
            break;
    }
    for (const QByteArray& line : output.split('\n')) {
        if (line.startsWith("idle-") && idleCpu) {
            const QList<QByteArray> words = line.mid(5).split(' ');
            if (words.size() == 2)
                (*idleCpu)[QString::fromLatin1(words[0])] = words[1].toDouble();
        }
    }
    return firstFrame;
}

QCoro::Task<bool> storeSeatKey(QString key)
{
    SecretServiceKeychainStore store;
    co_return co_await store.write(Keychain::seatKey, key);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0)
        return child(argc, argv);

    QCoreApplication application(argc, argv);
    const int runs = bench::option(argc, argv, "--runs", 3);
    const int idle = bench::option(argc, argv, "--idle", 60);
    const int cores = bench::useProcessors(bench::option(argc, argv, "--cores", 2)); // the children's too

    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral("share/Kestrove"));
    stage::Stage stage({ home.filePath(QStringLiteral("stage")), data });

    // Signed in as the manager seat, its holder known from an earlier run, as on a rep's desk.
    if (!QCoro::waitFor(storeSeatKey(stage.seatKey(stage::Stage::managerEmail)))) {
        std::fprintf(stderr, "The keychain refused the seat key: run this inside a session bus with a keyring.\n");
        return 1;
    }
    const stage::StageBackend::Seat seat = *stage.backend().seat(stage::Stage::managerEmail);
    const SeatSession::Holder holder { seat.name, seat.email, stage::StageBackend::workspace, seat.ownerID,
        SeatSession::Tier::manager };
    QSettings(home.filePath(QStringLiteral("config/Kestrove/Kestrove.conf")), QSettings::IniFormat)
        .setValue(SeatSession::holderSetting, StoredJson::serialize(holder.toJson()));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& variable : stage.environment())
        environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("share")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    const QString runtime = home.filePath(QStringLiteral("run"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);

    // The first start installs the engine and fills the caches; it is not counted.
    if (!start(environment, home.path(), 0, nullptr)) {
        std::fprintf(stderr, "Kestrove did not start.\n");
        return 1;
    }
    std::vector<double> firstFrames;
    for (int run = 0; run < runs; ++run) {
        if (const auto seconds = start(environment, home.path(), 0, nullptr))
            firstFrames.push_back(*seconds);
    }
    std::map<QString, double> idleCpu;
    start(environment, home.path(), idle, &idleCpu);

    const double firstFrame = bench::median(firstFrames);
    bench::row(QStringLiteral("start to first frame, signed in (%1 cores)").arg(cores),
        firstFrames.empty() ? QStringLiteral("failed") : bench::secondsText(firstFrame), QStringLiteral("< 1 s"),
        !firstFrames.empty() && firstFrame < 1.0);
    for (const Rest& rest : rests()) {
        const auto found = idleCpu.find(QString::fromLatin1(rest.name));
        const double share = found == idleCpu.end() ? -1 : found->second / idle;
        bench::row(QStringLiteral("%1, %2 s (%3 cores)").arg(rest.measure).arg(idle).arg(cores),
            share < 0 ? QStringLiteral("failed") : QStringLiteral("%1 % of one core").arg(share * 100, 0, 'f', 2),
            QStringLiteral("< %1 % of one core").arg(rest.target * 100), share >= 0 && share < rest.target);
    }
    return 0;
}
