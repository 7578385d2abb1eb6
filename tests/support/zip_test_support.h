#pragma once

// Archives written by another program (Python's zipfile), so the application's
// unpacker is tested against bytes it did not make.

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QTemporaryDir>
#include <QProcess>
#include <QString>
#include <QtTest>

#include <utility>

namespace TestSupport {

// Writes a zip with Python's own zipfile module: names exactly as given,
// which is what a hostile archive looks like. Entries: name → content; a
// content starting with "->" makes a symbolic link to the rest. Contents go
// through files and the list through stdin, so entries of any size fit.
inline void writeZip(const QString& path, const QList<std::pair<QString, QByteArray>>& entries)
{
    QTemporaryDir parts;
    QJsonArray manifest;
    int n = 0;
    for (const auto& [name, content] : entries) {
        const QString file = parts.filePath(QString::number(n++));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        const bool link = content.startsWith("->");
        out.write(link ? content.mid(2) : content);
        out.close();
        manifest.append(QJsonObject{{"name", name}, {"file", file}, {"link", link}});
    }
    static const char* script =
        "import json,sys,zipfile\n"
        "z=zipfile.ZipFile(sys.argv[1],'w')\n"
        "for e in json.load(sys.stdin):\n"
        "    data=open(e['file'],'rb').read()\n"
        "    if e['link']:\n"
        "        i=zipfile.ZipInfo(e['name']); i.external_attr=0o120777<<16; i.create_system=3\n"
        "        z.writestr(i,data)\n"
        "    else:\n"
        "        z.writestr(e['name'],data)\n"
        "z.close()\n";
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    python.write(QJsonDocument(manifest).toJson(QJsonDocument::Compact));
    python.closeWriteChannel();
    QVERIFY(python.waitForFinished(30000));
    QCOMPARE(python.exitCode(), 0);
}

} // namespace TestSupport
