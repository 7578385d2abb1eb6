#pragma once

// Starts the real stockmere-server on 127.0.0.1 with a fresh data directory.
//
//   TestServer server;
//   QVERIFY(server.start());
//   client.setBaseUrl(server.apiBaseUrl());
//
// Password hashing runs with 1000 PBKDF2 rounds unless the test passes its own
// --kdf-iterations: the production default is deliberately slow. The limits on
// hashing and registrations are lifted the same way unless the test sets them.

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

#ifndef STOCKMERE_SERVER_BIN
#error "STOCKMERE_SERVER_BIN must name the stockmere-server executable"
#endif

class TestServer {
public:
    static constexpr int kStartTimeoutMs = 30000;

    // An existing data directory starts a server over an earlier one's state.
    explicit TestServer(QString dataDir = {})
        : m_existingDir(std::move(dataDir))
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process,
                         [this] { m_log += m_process.readAllStandardError(); });
    }

    ~TestServer()
    {
        stop();
        if (QTest::currentTestFailed() || m_startFailed)
            qWarning().noquote() << "stockmere-server log:\n" << QString::fromUtf8(m_log);
    }

    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    static QString executable() { return QStringLiteral(STOCKMERE_SERVER_BIN); }
    // Runs another copy of the server, e.g. one unpacked from its package.
    void setProgram(QString program) { m_program = std::move(program); }

    bool start(QStringList extraArgs = {})
    {
        if (m_existingDir.isEmpty() && !m_dir.isValid()) {
            qWarning() << "TestServer: no temporary directory";
            return false;
        }
        QStringList args {QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--data"), dataDir()};
        if (!extraArgs.contains(QStringLiteral("--kdf-iterations")))
            args << QStringLiteral("--kdf-iterations") << QStringLiteral("1000");
        // Tests register and sign in far more often than a shop; the limits have tests of their own.
        if (!extraArgs.contains(QStringLiteral("--hash-actions-per-minute")))
            args << QStringLiteral("--hash-actions-per-minute") << QStringLiteral("100000");
        if (!extraArgs.contains(QStringLiteral("--registrations-per-day")))
            args << QStringLiteral("--registrations-per-day") << QStringLiteral("100000");
        args << extraArgs;
        m_process.start(m_program, args);
        if (!m_process.waitForStarted(kStartTimeoutMs))
            return failStart(QStringLiteral("cannot run ") + m_program);

        // The first stdout line is the port the server bound.
        QElapsedTimer timer;
        timer.start();
        while (!m_process.canReadLine() && timer.elapsed() < kStartTimeoutMs) {
            if (m_process.state() == QProcess::NotRunning)
                break;
            m_process.waitForReadyRead(200);
        }
        bool ok = false;
        const quint16 port = QString::fromUtf8(m_process.readLine()).trimmed().toUShort(&ok);
        if (!ok || port == 0)
            return failStart(QStringLiteral("no port on the first output line"));
        m_port = port;
        return true;
    }

    // SIGTERM and wait; true when the server ended by itself with status 0.
    bool stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
        m_process.terminate();
        bool ended = m_process.waitForFinished(kStartTimeoutMs);
        if (!ended) {
            m_process.kill();
            m_process.waitForFinished(kStartTimeoutMs);
        }
        m_log += m_process.readAllStandardError();
        return ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    }

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    quint16 port() const { return m_port; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString apiBaseUrl() const { return baseUrl() + QStringLiteral("/php"); }
    QString dataDir() const { return m_existingDir.isEmpty() ? m_dir.path() + QStringLiteral("/data") : m_existingDir; }

    // Everything the server wrote to stderr so far: one line per request.
    QString serverLog()
    {
        m_log += m_process.readAllStandardError();
        return QString::fromUtf8(m_log);
    }

    QString mailOutbox() const
    {
        QFile file(dataDir() + QStringLiteral("/mail-outbox.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The code of the latest mail sent for an account, or "" when none was sent.
    QString lastMailCode(const QString& userName) const
    {
        const QRegularExpression line(QStringLiteral(" user=%1 code=(\\d{6})$")
                                          .arg(QRegularExpression::escape(userName)),
                                      QRegularExpression::MultilineOption);
        QString code;
        auto matches = line.globalMatch(mailOutbox());
        while (matches.hasNext())
            code = matches.next().captured(1);
        return code;
    }

private:
    bool failStart(const QString& why)
    {
        m_startFailed = true;
        qWarning().noquote() << "TestServer:" << why;
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(kStartTimeoutMs);
        }
        m_log += m_process.readAllStandardError();
        return false;
    }

    QString m_existingDir;
    QString m_program = executable();
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_log;
    quint16 m_port = 0;
    bool m_startFailed = false;
};
