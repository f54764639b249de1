#include "single_instance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

namespace kestrove {

namespace {

const QByteArray acknowledgement = "taken\n";

// Turns the event loop for a short while.
void pause()
{
    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

SingleInstance::SingleInstance(QString socket, QObject* parent) : QObject(parent), socket_(std::move(socket)) { }

SingleInstance::~SingleInstance()
{
    if (server_)
        server_->close(); // removes the socket file
}

void SingleInstance::stopListening()
{
    if (server_)
        server_->close();
    server_.reset();
}

QString SingleInstance::defaultSocket()
{
    // XDG_RUNTIME_DIR, checked to be the user's own and private; Qt makes a private one otherwise.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(folder).filePath(QStringLiteral("com.kestrove.Kestrove.socket"));
}

SingleInstance::Outcome SingleInstance::claim(const QStringList& arguments, std::chrono::milliseconds wait)
{
    problem_.clear();
    if (!QDir().mkpath(QFileInfo(socket_).path())) {
        problem_ = QStringLiteral("The folder of %1 could not be made.").arg(socket_);
        return Outcome::failed;
    }
    // Only one start at a time decides; a lock left by a process that died is taken over.
    QLockFile deciding(socket_ + QStringLiteral(".lock"));
    deciding.setStaleLockTime(0);
    if (!deciding.tryLock(0)) {
        Q_EMIT waiting(QStringLiteral("Waiting for another start of Kestrove to finish…"));
        const QDeadlineTimer deadline(wait);
        do {
            if (deadline.hasExpired()) {
                problem_ = QStringLiteral("Another start of Kestrove did not finish starting.");
                return Outcome::failed;
            }
            pause();
        } while (!deciding.tryLock(0));
    }
    switch (handOver(arguments, wait)) {
    case Handed::taken:
        return Outcome::handedOff;
    case Handed::noAnswer:
        problem_ = QStringLiteral("Kestrove is running but did not answer.");
        return Outcome::failed;
    case Handed::nobody:
        break;
    }
    return listen() ? Outcome::first : Outcome::failed;
}

SingleInstance::Handed SingleInstance::handOver(const QStringList& arguments, std::chrono::milliseconds wait)
{
    QLocalSocket client;
    client.connectToServer(socket_);
    if (!client.waitForConnected(int(wait.count())))
        return Handed::nobody;
    client.write(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n');
    if (!client.waitForBytesWritten(int(wait.count())))
        return Handed::noAnswer;
    // The instance answers from its event loop, which may be busy.
    Q_EMIT waiting(QStringLiteral("Waiting for the open Kestrove to answer…"));
    QByteArray answer;
    QEventLoop answered;
    QTimer::singleShot(wait, &answered, &QEventLoop::quit);
    const auto read = [&] {
        answer += client.readAll();
        if (answer.contains('\n'))
            answered.quit();
    };
    connect(&client, &QLocalSocket::readyRead, &answered, read);
    connect(&client, &QLocalSocket::disconnected, &answered, &QEventLoop::quit);
    read();
    if (!answer.contains('\n') && client.state() == QLocalSocket::ConnectedState)
        answered.exec();
    return answer == acknowledgement ? Handed::taken : Handed::noAnswer;
}

bool SingleInstance::listen()
{
    // Nobody answered: a socket file that is still there was left by an instance that died.
    QLocalServer::removeServer(socket_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socket_)) {
        problem_ = QStringLiteral("Kestrove could not listen on %1: %2").arg(socket_, server_->errorString());
        server_.reset();
        return false;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = server_->nextPendingConnection())
            serve(client);
    });
    return true;
}

void SingleInstance::serve(QLocalSocket* client)
{
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    connect(client, &QLocalSocket::readyRead, this, [this, client] {
        if (client->property("answered").toBool())
            return;
        const QByteArray buffered = client->peek(maximumMessage + 1);
        const qsizetype end = buffered.indexOf('\n');
        if (end < 0) {
            if (buffered.size() > maximumMessage)
                client->abort();
            return;
        }
        const QByteArray line = client->read(end + 1);
        const QJsonDocument message = QJsonDocument::fromJson(line);
        if (!message.isArray()) {
            client->abort();
            return;
        }
        QStringList arguments;
        for (const QJsonValue& value : message.array()) {
            if (value.isString())
                arguments << value.toString();
        }
        client->setProperty("answered", true);
        client->write(acknowledgement);
        client->flush();
        Q_EMIT received(arguments);
    });
}

} // namespace kestrove
