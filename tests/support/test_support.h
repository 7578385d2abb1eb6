#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <clocale>

namespace TestSupport {

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Runs SQLite's own command-line program on a database, as an independent reader.
inline QString sqlite3(const QString& database, const QString& commands)
{
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), database});
    process.write(commands.toUtf8());
    process.closeWriteChannel();
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The comma-decimal runs of a test (see tests/CMakeLists.txt) set this. The
// locale is taken from the environment as the application object does (a test
// without one would not), and the run proves nothing unless the process then
// really reads numbers with a comma.
inline bool commaLocaleAsRequested()
{
    if (!qEnvironmentVariableIsSet("STOCKMERE_COMMA_LOCALE"))
        return true;
    std::setlocale(LC_ALL, "");
    const std::lconv* conventions = std::localeconv();
    return conventions && conventions->decimal_point && conventions->decimal_point[0] == ',';
}

} // namespace TestSupport
