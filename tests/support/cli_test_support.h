#pragma once

// Runs the built command line as a process, as a script would.

#include "database/local_database.h"
#include "support/test_support.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace CliTest {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// `home` stands in for the user's data folder: the default support directory
// must never be the developer's own.
inline Run cli(const QString& home, const QStringList& args)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", QDir(home).filePath("xdg"));
    process.setProcessEnvironment(env);
    process.start(STOCKMERE_CLI_BIN, args);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// The JSON a command printed; what went wrong is logged, and the object is then empty.
inline QJsonObject jsonOf(const QString& home, const QStringList& args)
{
    const Run run = cli(home, args);
    if (run.exitCode != 0)
        qWarning() << run.err;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        qWarning() << error.errorString() << run.out;
    return document.object();
}

inline QByteArray fileHash(const QString& path)
{
    return QCryptographicHash::hash(TestSupport::readAll(path), QCryptographicHash::Sha256);
}

} // namespace CliTest
