#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

#include <vector>

class QTcpSocket;

namespace kestrove {

// A small web server on 127.0.0.1 for car photos, so thumbnails can be shown loading, loaded and
// failing without the internet: "/car.png" is a drawn photo of a car, "/held.png" never answers
// (it stays loading), and everything else is 404. Runs on the thread that made it.
class PhotoServer : public QObject {
    Q_OBJECT
public:
    explicit PhotoServer(QObject* parent = nullptr);
    ~PhotoServer() override;

    QUrl photo() const { return url("/car.png"); }
    QUrl held() const { return url("/held.png"); }
    QUrl missing() const { return url("/no-such-car.png"); }

    // The drawn photo itself (PNG).
    static QByteArray carPhoto();

private:
    QUrl url(const char* path) const;
    void answer(QTcpSocket* socket);

    QTcpServer server_;
    std::vector<QPointer<QTcpSocket>> held_;
};

} // namespace kestrove
