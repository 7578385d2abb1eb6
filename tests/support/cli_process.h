#pragma once

// The built stockmere-cli run as a process, for the command-line tests.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace TestSupport {

struct CliRun {
    int exitCode = -1; // -1 when it did not start, crashed or hung
    QString out;
    QString err;
};

// Runs the program with `args` and `input` on its standard input. Its default
// support directory goes under `xdgDataHome`, never the developer's own.
inline CliRun runCli(const QStringList& args, const QString& xdgDataHome, const QByteArray& input = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), xdgDataHome);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(STOCKMERE_CLI_BIN), args);
    if (!process.waitForStarted(60000))
        return {};
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace TestSupport
