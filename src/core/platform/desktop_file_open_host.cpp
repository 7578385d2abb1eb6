#include "platform/desktop_file_open_host.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcChannels)

namespace {
constexpr int kTimeoutMs = 1500;
constexpr qint64 kMaxMessage = 64 * 1024;
}

DesktopFileOpenHost::DesktopFileOpenHost(const QString& supportDirectory, QObject* parent)
    : QObject(parent)
{
    const QByteArray key = QDir(supportDirectory).absolutePath().toUtf8();
    m_serverName = QStringLiteral("stockmere-")
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
#ifdef Q_OS_UNIX
    // A bare name would be a socket in /tmp, where another user could take it
    // first: the socket lives in this user's runtime directory (Qt makes that 0700),
    // else in a 0700 folder of the support directory.
    QString directory = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (directory.isEmpty()) {
        directory = QDir(supportDirectory).filePath(QStringLiteral("run"));
        QDir().mkpath(directory);
        QFile::setPermissions(directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    m_serverName = QDir(directory).filePath(m_serverName);
#endif
}

DesktopFileOpenHost::~DesktopFileOpenHost() = default;

std::optional<QString> DesktopFileOpenHost::fileFromArguments(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--server") || argument == QLatin1String("--data")) {
            ++i; // its value is an address or the support directory, not a file
            continue;
        }
        if (argument.startsWith(QLatin1Char('-')) || argument.trimmed().isEmpty())
            continue;
        return QFileInfo(argument).absoluteFilePath();
    }
    return std::nullopt;
}

bool DesktopFileOpenHost::forwardToRunningInstance(const std::optional<QString>& file) const
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    socket.write((file ? file->toUtf8() : QByteArray()) + '\n');
    socket.waitForBytesWritten(kTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool DesktopFileOpenHost::listen()
{
    m_server = new QLocalServer(this);
    // Only this user may hand files to the running instance.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        // A stale socket from a crashed run blocks the name; nobody answered on it.
        QLocalServer::removeServer(m_serverName);
        if (!m_server->listen(m_serverName)) {
            qCWarning(lcChannels) << "cannot listen for second launches:" << m_server->errorString();
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->bytesAvailable() > kMaxMessage) {
                    socket->abort();
                    return;
                }
                if (!socket->canReadLine())
                    return;
                const QString path = QString::fromUtf8(socket->readLine()).trimmed();
                emit activationRequested();
                if (!path.isEmpty())
                    emit fileOpened(path);
            });
        }
    });
    return true;
}
