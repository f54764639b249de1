/*
 * Serves a painted car picture over HTTP from a port of its own on the local machine. Each
 * incoming connection is wired to answer(), which waits for complete headers and then picks one of
 * three outcomes by path: the PNG, a 404, or silence. Answered sockets are closed and delete
 * themselves once disconnected; silent ones stay open until the client leaves or the server is
 * destroyed.
 */
#include "photo_server.h"

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTcpSocket>

namespace kestrove {

PhotoServer::PhotoServer(QObject* parent) : QObject(parent)
{
    // Port 0 lets the system pick a free port. url() reads the chosen one back, so addresses are
    // right only once listening has begun.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

PhotoServer::~PhotoServer()
{
    // The sockets are children of this object and would be deleted only after its members are
    // gone, so the held ones are closed here. Those whose client left earlier have become null.
    for (const QPointer<QTcpSocket>& socket : held_) {
        if (socket)
            socket->abort();
    }
}

QUrl PhotoServer::url(const char* path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(QLatin1String(path)));
}

void PhotoServer::answer(QTcpSocket* socket)
{
    // The request line is all that matters; wait until the headers are complete.
    const QByteArray head = socket->peek(64 * 1024);
    if (!head.contains("\r\n\r\n"))
        return;
    // Until now the bytes were only peeked at, so a request that arrives in pieces is seen from
    // its start at each readyRead.
    socket->readAll();
    // "GET /car.png HTTP/1.1" splits into three parts, the second being the path. The method is
    // not looked at, and a line with fewer than two parts leaves the path empty and gets the 404.
    const QList<QByteArray> request = head.left(head.indexOf("\r\n")).split(' ');
    const QByteArray path = request.size() >= 2 ? request[1] : QByteArray();
    if (path == "/held.png") {
        held_.push_back(socket);
        return;
    }
    QByteArray status = "404 Not Found";
    QByteArray type = "text/plain";
    QByteArray body = "no such photo\n";
    if (path == "/car.png") {
        status = "200 OK";
        type = "image/png";
        body = carPhoto();
    }
    // The length counts the body's bytes, 14 for the 404 text with its line feed.
    socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    // Closes only after the pending bytes are written, so the reply is not cut short.
    socket->disconnectFromHost();
}

QByteArray PhotoServer::carPhoto()
{
    QImage image(480, 320, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, 210);
    sky.setColorAt(0, QColor(118, 170, 222));
    sky.setColorAt(1, QColor(214, 229, 240));
    p.fillRect(QRectF(0, 0, 480, 210), sky);
    QLinearGradient ground(0, 210, 0, 320);
    ground.setColorAt(0, QColor(150, 150, 146));
    ground.setColorAt(1, QColor(92, 94, 92));
    p.fillRect(QRectF(0, 210, 480, 110), ground);

    // A hatchback from the side: body, cabin, windows, wheels.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawEllipse(QRectF(70, 246, 340, 22));
    QPainterPath body;
    body.moveTo(78, 232);
    body.lineTo(78, 196);
    body.quadTo(80, 176, 112, 170);
    body.lineTo(170, 162);
    body.lineTo(214, 124);
    body.quadTo(226, 114, 250, 114);
    body.lineTo(330, 114);
    body.quadTo(352, 114, 366, 132);
    body.lineTo(396, 170);
    body.quadTo(404, 180, 404, 196);
    body.lineTo(404, 232);
    body.closeSubpath();
    QLinearGradient paint(0, 114, 0, 240);
    paint.setColorAt(0, QColor(214, 58, 52));
    paint.setColorAt(1, QColor(140, 26, 24));
    p.setBrush(paint);
    p.drawPath(body);
    QPainterPath windows;
    // Two panes in one path: the first ends at x = 284 and the second starts at 294, leaving a
    // pillar 10 pixels wide.
    windows.moveTo(184, 164);
    windows.lineTo(222, 130);
    windows.quadTo(230, 124, 248, 124);
    windows.lineTo(284, 124);
    windows.lineTo(284, 164);
    windows.closeSubpath();
    windows.moveTo(294, 164);
    windows.lineTo(294, 124);
    windows.lineTo(328, 124);
    windows.quadTo(344, 124, 354, 138);
    windows.lineTo(374, 164);
    windows.closeSubpath();
    p.setBrush(QColor(40, 52, 66));
    p.drawPath(windows);
    p.setBrush(QColor(250, 236, 180));
    p.drawRoundedRect(QRectF(386, 180, 16, 10), 3, 3);
    // Drawn last to cover the body, whose lower edge at y = 232 runs through the wheel centres.
    // With a radius of 32 the tyres reach 264, inside the shadow's 246 to 268.
    for (const double x : { 140.0, 338.0 }) {
        p.setBrush(QColor(28, 28, 30));
        p.drawEllipse(QPointF(x, 232), 32, 32);
        p.setBrush(QColor(176, 180, 186));
        p.drawEllipse(QPointF(x, 232), 15, 15);
    }
    // Painting must end before the image is saved below.
    p.end();

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace kestrove
