#pragma once

// Archives written by another program (Python's zipfile), so the application's
// unpacker is tested against bytes it did not make.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QtTest>

#include <utility>

namespace TestSupport {

// Writes a zip with Python's own zipfile module: names exactly as given,
// which is what a hostile archive looks like. Entries: name → content; a
// content starting with "->" makes a symbolic link to the rest.
inline void writeZip(const QString& path, const QList<std::pair<QString, QByteArray>>& entries)
{
    QString script = QStringLiteral("import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1],'w')\n");
    for (const auto& [name, content] : entries) {
        const QString n = QString::fromLatin1(name.toUtf8().toBase64());
        if (content.startsWith("->")) {
            script += QStringLiteral("i=zipfile.ZipInfo(__import__('base64').b64decode('%1').decode())\n"
                                     "i.external_attr=0o120777<<16\ni.create_system=3\n"
                                     "z.writestr(i,%2)\n")
                          .arg(n, QStringLiteral("__import__('base64').b64decode('%1')")
                                      .arg(QString::fromLatin1(content.mid(2).toBase64())));
        } else {
            script += QStringLiteral("z.writestr(__import__('base64').b64decode('%1').decode(),"
                                     "__import__('base64').b64decode('%2'))\n")
                          .arg(n, QString::fromLatin1(content.toBase64()));
        }
    }
    script += QStringLiteral("z.close()\n");
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    QVERIFY(python.waitForFinished(30000));
    QCOMPARE(python.exitCode(), 0);
}


} // namespace TestSupport
