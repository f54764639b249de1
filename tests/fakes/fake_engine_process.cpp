/*
 * Runs the fake engine as a child process and talks to it through files in a temporary folder. The
 * test writes the script and the model manifests, the child appends JSON lines to the record file,
 * and the parent reads that file again on each query. The port comes back the same way: start()
 * polls the record for the "listening" event and builds the host address from it.
 */
#include "fake_engine_process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QThread>

namespace kestrove::test {

FakeEngine::FakeEngine()
{
    QDir(folder_.path()).mkpath(QStringLiteral("models"));
}

// Kills instead of asking to terminate, since a script can make the engine ignore that request.
// Waiting lets the child end before the members, its folder among them, are destroyed.
FakeEngine::~FakeEngine()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QString FakeEngine::executable()
{
    return QStringLiteral(KESTROVE_FAKE_ENGINE_PATH);
}

void FakeEngine::setScript(const QJsonObject& script)
{
    QFile file(scriptFile());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(script).toJson());
}

// The engine reads the model's name from the path alone, so the content does not matter. For
// example "reg/lib/tiny:1b" becomes manifests/reg/lib/tiny/1b.
void FakeEngine::installModel(const QString& name)
{
    QString path = name;
    path.replace(QLatin1Char(':'), QLatin1Char('/'));
    const QString manifest = modelsFolder() + QStringLiteral("/manifests/") + path;
    QDir().mkpath(QFileInfo(manifest).path());
    QFile file(manifest);
    if (file.open(QIODevice::WriteOnly))
        file.write("{}");
}

bool FakeEngine::start()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Port 0 lets the child take a free port, which is known only once it has recorded it.
    environment.insert(QStringLiteral("OLLAMA_HOST"), QStringLiteral("127.0.0.1:0"));
    environment.insert(QStringLiteral("OLLAMA_MODELS"), modelsFolder());
    environment.insert(QStringLiteral("KESTROVE_FAKE_ENGINE_SCRIPT"), scriptFile());
    environment.insert(QStringLiteral("KESTROVE_FAKE_ENGINE_RECORD"), recordFile());
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start(executable(), { QStringLiteral("serve") });
    // This shows only that the process was launched. It may still be far from listening, for
    // instance during a scripted start delay.
    if (!process_.waitForStarted(10000))
        return false;

    // Waiting for a real child to come up, not a timed pause: bounded, and usually a few ms.
    const QDeadlineTimer deadline(30000);
    // A child that exits early, as when it cannot bind, ends the loop without using up the
    // deadline.
    while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
        const QJsonObject event = listening();
        if (!event.isEmpty()) {
            host_ = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(event.value(QStringLiteral("port")).toInt()));
            return true;
        }
        QThread::msleep(5);
    }
    return false;
}

QList<QJsonObject> FakeEngine::events(const QString& recordFile)
{
    QList<QJsonObject> events;
    QFile file(recordFile);
    if (!file.open(QIODevice::ReadOnly))
        return events;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // A line read while only partly written does not parse and gives an empty object, which
        // matches no event name, so start() simply polls again.
        if (!line.trimmed().isEmpty())
            events.append(QJsonDocument::fromJson(line).object());
    }
    return events;
}

QList<QJsonObject> FakeEngine::requests() const
{
    QList<QJsonObject> found;
    for (const QJsonObject& event : events(recordFile())) {
        if (event.value(QStringLiteral("event")) == QStringLiteral("request"))
            found.append(event);
    }
    return found;
}

QJsonObject FakeEngine::listening() const
{
    for (const QJsonObject& event : events(recordFile())) {
        if (event.value(QStringLiteral("event")) == QStringLiteral("listening"))
            return event;
    }
    return {};
}

} // namespace kestrove::test
