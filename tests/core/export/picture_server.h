/*
 * Plays a small web server on a free loopback port, so that download code can meet exact replies
 * without a network. Answers are registered per path; a request looks its answer up, and an
 * unknown path gets a 404 with a short text body. All of it runs on signals, so the owning thread
 * must spin an event loop while the client waits. A connection carries one exchange, and later
 * data on it is ignored.
 */
#pragma once

// A loopback HTTP peer for picture downloads: each path answers as set up,
// including answers that never come or stop halfway.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QHostAddress>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>

class PictureServer : public QObject {
public:
    struct Route {
        QByteArray status = "200 OK";
        QByteArray body;
        // When false, no length header goes out and the closing connection alone marks the end of
        // the body.
        bool contentLength = true;
        // Headers never sent.
        bool silent = false;
        // Only this many body bytes are sent, then nothing more.
        qsizetype stallAfter = -1;
    };

    PictureServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Reparented so the socket lives as long as this object; its pointer is a key in
                // m_requests, and a freed address could be handed out again.
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }

    bool listening() const { return m_server.isListening(); }
    void route(const QByteArray& path, Route answer) { m_routes.insert(path, std::move(answer)); }
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

    // A PNG of the given size and resolution, as a camera or editor saves one.
    static QByteArray png(int width, int height, int dotsPerMeter = 3780)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(0, 160, 220));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return encode(image, "PNG");
    }
    static QByteArray jpeg(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(240, 120, 0));
        return encode(image, "JPG");
    }
    // The length is passed because the data holds zero bytes, where a C string would end.
    static QByteArray gif() { return QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 13); }

private:
    static QByteArray encode(const QImage& image, const char* format)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }

    void serve(QTcpSocket* socket)
    {
        QByteArray& request = m_requests[socket];
        request += socket->readAll();
        // A request may arrive in pieces, gathered until the blank line that ends its headers. The
        // DONE marker keeps later data from being answered again.
        if (!request.contains("\r\n\r\n") || request.startsWith("DONE"))
            return;
        const QByteArray path = request.split(' ').value(1);
        request = "DONE";
        const Route answer = m_routes.value(path, Route {"404 Not Found", "no such picture"});
        if (answer.silent)
            return;
        QByteArray head = "HTTP/1.1 " + answer.status + "\r\nContent-Type: application/octet-stream\r\n";
        if (answer.contentLength)
            head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
        socket->write(head + "Connection: close\r\n\r\n");
        if (answer.stallAfter >= 0) {
            socket->write(answer.body.left(answer.stallAfter));
            // The socket stays open, so a client that was told the full length goes on waiting for
            // the rest.
            return;
        }
        socket->write(answer.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Route> m_routes;
    QHash<QTcpSocket*, QByteArray> m_requests;
};
