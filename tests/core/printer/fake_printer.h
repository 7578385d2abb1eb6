#pragma once

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>

// A network printer on 127.0.0.1 (port 0: a free one): keeps every byte a
// client sends until it closes. With `reading` false it accepts and never
// reads, so a large job fills the socket buffers and stalls.
class FakePrinter : public QObject {
public:
    explicit FakePrinter(bool reading = true) : m_reading(reading)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++m_connections;
                if (!m_reading) {
                    socket->setReadBufferSize(1);
                    socket->setParent(this);
                    continue;
                }
                QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { m_received += socket->readAll(); });
                QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                    m_received += socket->readAll();
                    ++m_closed;
                    socket->deleteLater();
                });
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    const QByteArray& received() const { return m_received; }
    int connections() const { return m_connections; }
    // Jobs whose client closed the connection after sending.
    int closed() const { return m_closed; }
    void clear() { m_received.clear(); }

private:
    QTcpServer m_server;
    bool m_reading;
    QByteArray m_received;
    int m_connections = 0;
    int m_closed = 0;
};

// A loopback port nobody listens on.
inline quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}
