#pragma once

#include "support/error.h"

#include <QJsonDocument>
#include <QMetaType>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QProcess;

namespace kestrove {

// The one owner of the local language-model engine: installs it and its model from the download
// bucket, starts it as a child process on the loopback interface, waits for it to answer, stops it,
// and publishes the set-up stage. Lives on the main thread. A set-up outlives an object ended in its
// middle only to stop quietly at its next step.
class LocalRuntime final : public QObject {
    Q_OBJECT

public:
    class Stage {
    public:
        enum class Kind { fetchingEngine, fetchingBrain, failed, waiting, starting, ready };

        Stage() = default; // waiting
        static Stage fetchingEngine(double fraction) { return { Kind::fetchingEngine, fraction, {} }; }
        static Stage fetchingBrain(double fraction) { return { Kind::fetchingBrain, fraction, {} }; }
        static Stage failed(QString message) { return { Kind::failed, 0, std::move(message) }; }
        static Stage waiting() { return {}; }
        static Stage starting() { return { Kind::starting, 0, {} }; }
        static Stage ready() { return { Kind::ready, 0, {} }; }

        Kind kind() const { return kind_; }
        QString headline() const;
        std::optional<QString> detail() const;
        std::optional<double> fraction() const;
        bool isReady() const { return kind_ == Kind::ready; }
        bool isSettled() const { return kind_ == Kind::ready || kind_ == Kind::failed; }

        bool operator==(const Stage& other) const;

    private:
        Stage(Kind kind, double fraction, QString message)
            : kind_(kind), fraction_(fraction), message_(std::move(message))
        {
        }

        Kind kind_ = Kind::waiting;
        double fraction_ = 0;
        QString message_;
    };

    // Why the engine's set-up stopped; carries its own user text.
    class Trouble : public Error {
    public:
        enum class Kind { refused, unpack, silent };

        static Trouble refused(QString message) { return { Kind::refused, std::move(message) }; }
        static Trouble unpack() { return { Kind::unpack, {} }; }
        static Trouble silent() { return { Kind::silent, {} }; }

        Kind kind() const { return kind_; }

    private:
        Trouble(Kind kind, QString message);
        Kind kind_;
    };

    // Where the runtime finds its bucket, engine and tools; the shared instance uses defaults().
    struct Settings {
        QUrl library; // the download bucket's base address; empty when this build has none
        QByteArray engineSha256; // hex SHA-256 the engine package must match before it is unpacked
        quint16 port = 11987; // the engine's loopback port
        QString folder; // the engine folder
        QString tar = QStringLiteral("/usr/bin/tar");
        std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep; // the wait between probes
        std::chrono::milliseconds stopGrace { 5000 }; // from the terminate request to the kill

        // The build's settings, the data root's "Engine" folder and real waits.
        static Settings defaults();
    };

    Q_PROPERTY(kestrove::LocalRuntime::Stage stage READ stage NOTIFY stageChanged)

    explicit LocalRuntime(Settings settings, QObject* parent = nullptr);
    ~LocalRuntime() override; // ends a child that is still running

    static LocalRuntime& shared();
    static QUrl host(); // the engine address the application's model clients use
    static QString modelName();

    Stage stage() const { return stage_; }

    // Starts the set-up unless it is running or has succeeded. Returns at once.
    void start();
    // Ends the engine this object started, if any: terminate, then kill after a short grace.
    // Await it (at quit too) so the child is gone when it returns.
    QCoro::Task<> stop();

    // The address of this instance's engine.
    QUrl engineHost() const;
    QString binary() const; // the engine executable
    QString brains() const; // the engine's model store

Q_SIGNALS:
    void stageChanged(const kestrove::LocalRuntime::Stage& stage);

private:
    // Thrown by a set-up step that finds, after a wait, that this object has ended: the set-up
    // stops there without touching it. Not an std::exception, so no failure handler takes it.
    struct Gone { };
    using Alive = QPointer<LocalRuntime>;
    static void checkAlive(const Alive& self);

    void setStage(const Stage& stage);

    QCoro::Task<> run();
    QCoro::Task<bool> answers() const;
    QCoro::Task<bool> hasBrain() const;
    QCoro::Task<> launch();

    QCoro::Task<> ensureEngine();
    QCoro::Task<> ensureBrain();

    // GET of a JSON answer; throws when no answer came or it is not JSON.
    static QCoro::Task<QJsonDocument> fetchJSON(QNetworkRequest request, QString what);

    QString file(const QString& name) const;
    QUrl bucketFile(const QString& name) const;

    Settings settings_;
    Stage stage_;
    std::unique_ptr<QProcess> engine_;
    bool work_ = false; // a set-up task runs or has succeeded
};

} // namespace kestrove

Q_DECLARE_METATYPE(kestrove::LocalRuntime::Stage)
