/*
 * Checks printer addresses and delivers the bytes of a print job, over TCP or into a device file.
 * send() moves the work to a worker thread, where sendNow() picks the route, logs a failure and
 * returns the result. The TCP route and the Unix device route each measure their steps against one
 * deadline. Success means the operating system took the bytes; nothing is read back from the
 * printer.
 */
#include "printer/printer_transport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QFile>
#endif

Q_LOGGING_CATEGORY(lcPrinterTransport, "stockmere.printer.transport")

namespace {

SendResult failure(QString zh, QString en)
{
    return {false, std::move(zh), std::move(en)};
}

SendResult sent()
{
    return {true, QStringLiteral("已发送到打印机"), QStringLiteral("Sent to the printer")};
}

// Time left for the next wait. Steps share the limit: of 8000 ms, 3000 spent connecting leave 5000
// for writing. An expired deadline still gives 1, so callers must test hasExpired() themselves to
// stop.
int remaining(const QDeadlineTimer& deadline)
{
    return int(qMax<qint64>(1, deadline.remainingTime()));
}

SendResult sendTcp(const PrintTarget& target, const QByteArray& bytes, int timeoutMs)
{
    const QString where = target.host + QLatin1Char(':') + QString::number(target.port);
    QDeadlineTimer deadline(timeoutMs);
    QTcpSocket socket;
    socket.connectToHost(target.host, quint16(target.port), QIODevice::WriteOnly);
    if (!socket.waitForConnected(remaining(deadline))) {
        switch (socket.error()) {
        case QAbstractSocket::ConnectionRefusedError:
            return failure(QStringLiteral("打印机拒绝连接（%1），请确认打印机已开机且端口正确").arg(where),
                           QStringLiteral("The printer refused the connection (%1); check that it is on and the port is right").arg(where));
        case QAbstractSocket::HostNotFoundError:
            return failure(QStringLiteral("找不到打印机地址 %1").arg(target.host),
                           QStringLiteral("Printer address %1 not found").arg(target.host));
        case QAbstractSocket::SocketTimeoutError:
            return failure(QStringLiteral("连接打印机超时（%1）").arg(where),
                           QStringLiteral("The printer did not answer in time (%1)").arg(where));
        default:
            return failure(QStringLiteral("无法连接打印机（%1）：%2").arg(where, socket.errorString()),
                           QStringLiteral("Could not reach the printer (%1): %2").arg(where, socket.errorString()));
        }
    }
    qint64 written = 0;
    // write() only queues data in the socket's buffer; the next loop sends it. An error ends the
    // queuing and is reported after that loop.
    while (written < bytes.size()) {
        const qint64 n = socket.write(bytes.constData() + written, bytes.size() - written);
        if (n < 0)
            break;
        written += n;
    }
    while (socket.bytesToWrite() > 0) {
        // One successful wait may send just part of the buffer. The deadline is tested after a
        // success too, because remaining() grants at least 1 ms each round and a slow printer
        // could otherwise stretch the job past its limit.
        if (!socket.waitForBytesWritten(remaining(deadline)) || deadline.hasExpired()) {
            // The last bytes may leave just as the time runs out; an empty buffer still counts as
            // sent.
            if (socket.bytesToWrite() == 0)
                break;
            if (deadline.hasExpired() || socket.error() == QAbstractSocket::SocketTimeoutError)
                return failure(QStringLiteral("打印机未及时接收数据（%1）").arg(where),
                               QStringLiteral("The printer did not take the data in time (%1)").arg(where));
            return failure(QStringLiteral("发送到打印机失败（%1）：%2").arg(where, socket.errorString()),
                           QStringLiteral("Sending to the printer failed (%1): %2").arg(where, socket.errorString()));
        }
    }
    if (written < bytes.size())
        return failure(QStringLiteral("发送到打印机失败（%1）：%2").arg(where, socket.errorString()),
                       QStringLiteral("Sending to the printer failed (%1): %2").arg(where, socket.errorString()));
    socket.disconnectFromHost();
    // The socket may be closed already, and waiting is not allowed in that state. The wait's
    // result does not change the outcome.
    if (socket.state() != QAbstractSocket::UnconnectedState)
        socket.waitForDisconnected(remaining(deadline));
    return sent();
}

SendResult deviceError(const QString& path, int error)
{
#ifdef Q_OS_UNIX
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    // ENXIO and ENODEV can occur although the path exists, when no device is behind it; the user
    // gets the same advice as for a missing path.
    if (error == ENOENT || error == ENODEV || error == ENXIO)
        return failure(QStringLiteral("找不到打印设备 %1，请确认打印机已连接").arg(path),
                       QStringLiteral("Printer device %1 not found; check that the printer is connected").arg(path));
    if (error == EACCES || error == EPERM)
        return failure(QStringLiteral("没有写入打印设备 %1 的权限").arg(path),
                       QStringLiteral("No permission to write to the printer device %1").arg(path));
    return failure(QStringLiteral("写入打印设备 %1 失败：%2").arg(path, reason),
                   QStringLiteral("Writing to the printer device %1 failed: %2").arg(path, reason));
#else
    Q_UNUSED(error);
    return failure(QStringLiteral("写入打印设备 %1 失败").arg(path),
                   QStringLiteral("Writing to the printer device %1 failed").arg(path));
#endif
}

SendResult sendDevice(const PrintTarget& target, const QByteArray& bytes, int timeoutMs)
{
    const QString path = target.devicePath;
    if (const auto refusal = PrinterTransport::checkDevicePath(path))
        return *refusal;
#ifdef Q_OS_UNIX
    QDeadlineTimer deadline(timeoutMs);
    // Write-only, never created, not our terminal; non-blocking so a stalled
    // printer ends in the time limit instead of hanging the worker.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return deviceError(path, errno);
    // Closes the descriptor on every return below. Those returns read errno before this destructor
    // runs, so close() cannot overwrite it.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    // Looks at the open descriptor rather than the path, so the check covers the very file that
    // will be written. Opening did not truncate, so an ordinary file refused here keeps its
    // contents.
    if (::fstat(fd, &info) != 0)
        return deviceError(path, errno);
    if (!S_ISCHR(info.st_mode))
        return failure(QStringLiteral("%1 不是打印设备").arg(path), QStringLiteral("%1 is not a printer device").arg(path));
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN means the device cannot take more for now, so it leads to the wait below; other
        // errors end the job.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return deviceError(path, errno);
        if (deadline.hasExpired())
            break;
        // An interrupted poll() leaves revents at 0, and the loop simply tries the write again, so
        // its return value is not needed.
        pollfd wait{fd, POLLOUT, 0};
        ::poll(&wait, 1, remaining(deadline));
        // If the device became writable just as the time ran out, one more write is tried; should
        // it be refused, the deadline test above ends the loop.
        if (deadline.hasExpired() && !(wait.revents & POLLOUT))
            break;
    }
    if (written < bytes.size())
        return failure(QStringLiteral("打印设备 %1 无响应，请检查纸张和电源").arg(path),
                       QStringLiteral("The printer device %1 does not respond; check its paper and power").arg(path));
    return sent();
#else
    Q_UNUSED(timeoutMs);
    QFile file(path);
    if (!file.exists())
        return deviceError(path, 0);
    if (!file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly) || file.write(bytes) != bytes.size())
        return deviceError(path, 0);
    return sent();
#endif
}

} // namespace

QFuture<SendResult> PrinterTransport::send(const PrintTarget& target, const QByteArray& bytes, int timeoutMs)
{
    // Captures copies, because the caller's target and bytes may be gone when the worker runs. The
    // time limit starts in the worker, so waiting for a free thread is not counted.
    return QtConcurrent::run([target, bytes, timeoutMs] { return sendNow(target, bytes, timeoutMs); });
}

SendResult PrinterTransport::sendNow(const PrintTarget& target, const QByteArray& bytes, int timeoutMs)
{
    const SendResult result = target.kind == PrintTarget::Kind::Network ? sendTcp(target, bytes, timeoutMs)
                                                                        : sendDevice(target, bytes, timeoutMs);
    if (!result.ok)
        qCWarning(lcPrinterTransport) << "print job failed:" << result.en;
    return result;
}

// Returns nothing on success. Only then are host and port written, and they must not be null; a
// refusal leaves them untouched.
std::optional<SendResult> PrinterTransport::parseNetworkAddress(const QString& address, QString* host, int* port)
{
    const QString text = address.trimmed();
    const SendResult bad = failure(QStringLiteral("请输入打印机地址，如 192.168.1.50 或 192.168.1.50:9100"),
                                   QStringLiteral("Enter the printer's address, e.g. 192.168.1.50 or 192.168.1.50:9100"));
    if (text.isEmpty())
        return bad;
    // "[v6]:port", "host:port", a bare IPv6 address, or a bare host.
    QString parsedHost = text;
    QString portText;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return bad;
        // "[::1]:9100" has its closing bracket at index 4, giving the host "::1", the rest ":9100"
        // and the port text "9100".
        parsedHost = text.mid(1, close - 1);
        const QString rest = text.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char(':')))
            return bad;
        portText = rest.mid(1);
        if (!rest.isEmpty() && portText.isEmpty())
            return bad;
        if (QHostAddress(parsedHost).protocol() != QAbstractSocket::IPv6Protocol)
            return bad;
    } else if (text.count(QLatin1Char(':')) == 1) {
        // An empty host, as in ":9100", gets through here and is refused by the host name pattern
        // below.
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        parsedHost = text.left(colon);
        portText = text.mid(colon + 1);
        if (portText.isEmpty())
            return bad;
    } else if (text.contains(QLatin1Char(':'))) {
        // Without brackets an IPv6 address cannot carry a port, since "::1:9100" is itself a valid
        // address; the default port applies.
        if (QHostAddress(text).protocol() != QAbstractSocket::IPv6Protocol)
            return bad;
    }
    // A host name or an IPv4 address: letters, digits, dots and hyphens only.
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    if (!parsedHost.contains(QLatin1Char(':')) && !hostName.match(parsedHost).hasMatch())
        return bad;
    int parsedPort = 9100;
    if (!portText.isEmpty()) {
        bool ok = false;
        parsedPort = portText.toInt(&ok);
        // toInt() accepts a leading plus sign, so "+9100" has to be refused separately.
        if (!ok || parsedPort <= 0 || parsedPort > 65535 || portText.startsWith(QLatin1Char('+')))
            return failure(QStringLiteral("端口应为 1-65535 的数字"), QStringLiteral("The port must be a number from 1 to 65535"));
    }
    *host = parsedHost;
    *port = parsedPort;
    return std::nullopt;
}

std::optional<SendResult> PrinterTransport::checkDevicePath(const QString& path)
{
    // Refuses a path instead of correcting it, because sendDevice() opens it exactly as given.
    // cleanPath() turns both "/dev/usb/../lp0" and "/dev//lp0" into "/dev/lp0", so they differ
    // from their input and fail.
    const QString text = path.trimmed();
    if (text.isEmpty() || text != path || !QDir::isAbsolutePath(text) || QDir::cleanPath(text) != text
        || text.contains(QChar(0)))
        return failure(QStringLiteral("请输入打印设备的完整路径，如 /dev/usb/lp0"),
                       QStringLiteral("Enter the printer device's full path, e.g. /dev/usb/lp0"));
    return std::nullopt;
}
