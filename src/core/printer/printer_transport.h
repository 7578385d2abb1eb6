#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <optional>

// Where the bytes of a print job go: a network printer (raw TCP, port 9100
// by default) or a printer device file such as /dev/usb/lp0.
struct PrintTarget {
    enum class Kind { Network, Device };
    Kind kind = Kind::Network;
    QString host;
    int port = 9100;
    QString devicePath;
};

// The outcome of one job, its message as a zh/en pair.
struct SendResult {
    bool ok = false;
    QString zh;
    QString en;
};

class PrinterTransport {
public:
    static constexpr int kDefaultTimeoutMs = 8000;

    // Sends on a worker thread; the whole job (connect and write) ends within
    // the time limit. A device file is opened write-only, never created, and
    // must be a character device.
    static QFuture<SendResult> send(const PrintTarget& target, const QByteArray& bytes,
                                    int timeoutMs = kDefaultTimeoutMs);
    // The same, blocking the calling thread (the worker's body).
    static SendResult sendNow(const PrintTarget& target, const QByteArray& bytes, int timeoutMs);

    // "host" or "host:port" → host and port; a refusal as a zh/en pair.
    static std::optional<SendResult> parseNetworkAddress(const QString& address, QString* host, int* port);
    // An absolute path without "." or ".." parts; a refusal as a zh/en pair.
    static std::optional<SendResult> checkDevicePath(const QString& path);
};
