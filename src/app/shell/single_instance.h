#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace kestrove {

// One running Kestrove per user. The first start listens on a local socket in the user's runtime
// folder (user-only access); a later start connects, hands over its arguments, waits until they
// are taken and leaves. The choice between listening and handing over is made under a lock file
// beside the socket, so two starts at the same moment end with one listener, and a socket left by
// a killed instance is removed once nobody answers on it. While it waits (for another start that is
// deciding, or for the instance's answer) the event loop turns, so that the start can say it waits.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Outcome {
        first, // this process listens now
        handedOff, // a running instance took the arguments: leave
        failed, // neither: problem() says why
    };

    // `socket` is a path; by default the user's runtime folder's "com.kestrove.Kestrove.socket".
    explicit SingleInstance(QString socket = defaultSocket(), QObject* parent = nullptr);
    ~SingleInstance() override;

    static QString defaultSocket();

    Outcome claim(const QStringList& arguments, std::chrono::milliseconds wait = std::chrono::seconds(10));
    QString problem() const { return problem_; }
    // Takes no more hand-overs, as the instance leaves: a start from then on becomes the instance
    // itself (and waits for the data folder), rather than handing its arguments to one going away.
    void stopListening();
    QString socket() const { return socket_; }

    // The most a hand-over may hold, so that a stray client cannot make the instance buffer without end.
    static constexpr qint64 maximumMessage = 64 * 1024;

Q_SIGNALS:
    // Arguments a later start handed over, on the main thread.
    void received(const QStringList& arguments);
    // The claim waits; `what` says for what, in the rep's words.
    void waiting(const QString& what);

private:
    enum class Handed { taken, nobody, noAnswer };
    Handed handOver(const QStringList& arguments, std::chrono::milliseconds wait);
    bool listen();
    void serve(QLocalSocket* client);

    QString socket_;
    QString problem_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace kestrove
