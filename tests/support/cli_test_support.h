#pragma once

// Runs the built command line as a process, as a script would.

#include "database/local_database.h"
#include "support/cli_process.h"
#include "support/test_support.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace CliTest {

using Run = TestSupport::CliRun;

// `home` stands in for the user's data folder: the default support directory
// must never be the developer's own.
inline Run cli(const QString& home, const QStringList& args, const QByteArray& input = {})
{
    return TestSupport::runCli(args, QDir(home).filePath("xdg"), input);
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
