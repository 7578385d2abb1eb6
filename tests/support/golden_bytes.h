#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

// Byte-exact golden files of printer streams. A mismatch writes the actual
// bytes beside the golden file (".actual") and prints a diff of readable dumps.
// STOCKMERE_UPDATE_GOLDEN=1 writes missing golden files instead of failing.
namespace GoldenBytes {

// Text decoded as GB18030 with control bytes shown as \xNN, one printed line per line.
inline QString dump(const QByteArray& bytes)
{
    QString out;
    QByteArray text;
    auto flush = [&] {
        if (text.isEmpty())
            return;
        QStringDecoder decoder("GB18030");
        out += decoder.isValid() ? QString(decoder.decode(text)) : QString::fromLatin1(text);
        text.clear();
    };
    for (qsizetype at = 0; at < bytes.size(); ++at) {
        const auto c = static_cast<unsigned char>(bytes[at]);
        // A trail byte of a two-byte character may fall in the ASCII range.
        const bool trail = !text.isEmpty() && static_cast<unsigned char>(text.back()) >= 0x81;
        if (c == '\n') {
            flush();
            out += QStringLiteral("\\n\n");
        } else if ((c < 0x20 || c == 0x7f) && !trail) {
            flush();
            out += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
        } else {
            text.append(char(c));
        }
    }
    flush();
    return out;
}

inline QString diffOf(const QByteArray& expected, const QByteArray& actual)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("expected.txt"));
    const QString b = dir.filePath(QStringLiteral("actual.txt"));
    for (const auto& [path, bytes] : {std::pair{a, expected}, std::pair{b, actual}}) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(dump(bytes).toUtf8());
    }
    QProcess diff;
    diff.start(QStringLiteral("diff"), {QStringLiteral("-u"), a, b});
    diff.waitForFinished(10000);
    return QString::fromUtf8(diff.readAllStandardOutput());
}

// QVERIFY-style check; answers whether the bytes match the golden file.
inline bool matches(const QString& goldenPath, const QByteArray& actual)
{
    QFile golden(goldenPath);
    if (!golden.open(QIODevice::ReadOnly)) {
        if (qEnvironmentVariableIntValue("STOCKMERE_UPDATE_GOLDEN") == 1) {
            QFile out(goldenPath);
            return out.open(QIODevice::WriteOnly) && out.write(actual) == actual.size();
        }
        qWarning("golden file %s is missing", qPrintable(goldenPath));
        return false;
    }
    const QByteArray expected = golden.readAll();
    if (expected == actual)
        return true;
    QFile out(goldenPath + QStringLiteral(".actual"));
    if (out.open(QIODevice::WriteOnly))
        out.write(actual);
    qWarning("%s differs; actual bytes written to %s.actual\n%s", qPrintable(goldenPath), qPrintable(goldenPath),
             qPrintable(diffOf(expected, actual)));
    return false;
}

} // namespace GoldenBytes
