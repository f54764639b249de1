#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

namespace kestrove::test {

// The fake engine executable (tests/fakes/fake_engine) run as a real child process on a free
// 127.0.0.1 port, with its own model store, script and request record in a temporary folder.
class FakeEngine {
public:
    FakeEngine();
    ~FakeEngine(); // ends the child

    static QString executable();

    // The script the engine follows (see fake_engine.cpp); may be changed while it runs.
    void setScript(const QJsonObject& script);
    // Puts a manifest for "registry/namespace/model:tag" into the model store.
    void installModel(const QString& name);

    // Starts the engine and waits until it listens; false when it did not come up.
    bool start();
    QUrl host() const { return host_; }

    // Every "request" event the engine recorded so far, and its "listening" event.
    QList<QJsonObject> requests() const;
    QJsonObject listening() const;

    QString modelsFolder() const { return folder_.filePath(QStringLiteral("models")); }
    QString scriptFile() const { return folder_.filePath(QStringLiteral("script.json")); }
    QString recordFile() const { return folder_.filePath(QStringLiteral("record.jsonl")); }

    // All recorded events of a record file, in order.
    static QList<QJsonObject> events(const QString& recordFile);

private:
    QTemporaryDir folder_;
    QProcess process_;
    QUrl host_;
};

} // namespace kestrove::test
