/*
 * Builds small xlsx workbooks in memory and reads written ones back, with a python3 child process
 * doing the zip work in both directions. workbook() turns rows of short cell specs into sheet XML,
 * and cellXml() fills a list of shared strings along the way. That list is written out after the
 * last cell, then frame() supplies the surrounding parts and zip() packs the lot. readBack() goes
 * the other way and returns cells and picture names as JSON for a test to compare. Failures come
 * back as empty values, so a caller has to check for them.
 */
#pragma once

// Workbooks for the import tests, zipped by Python's zipfile (deflated), so
// the reader meets bytes that another program wrote; hostile ones included.

#include <QByteArray>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace XlsxTest {

// One zip entry: `head`, then `unit` repeated `times` times, then `tail`.
struct Entry {
    // Path of the entry inside the archive, such as "xl/workbook.xml".
    QString name;
    QByteArray head;
    // Repetition is described here and carried out in the Python script, so a very large entry
    // costs little memory and pipe traffic on this side.
    QByteArray unit = {};
    qint64 times = 0;
    QByteArray tail = {};
};

// Empty when python3 cannot be started, runs longer than two minutes or exits with an error.
inline QByteArray zip(const QList<Entry>& entries)
{
    QJsonArray manifest;
    // The parts travel as JSON strings, so they must be valid UTF-8; fromUtf8 would replace other
    // bytes.
    for (const Entry& e : entries)
        manifest.append(QJsonObject{{"name", e.name},
                                    {"head", QString::fromUtf8(e.head)},
                                    {"unit", QString::fromUtf8(e.unit)},
                                    {"times", double(e.times)},
                                    {"tail", QString::fromUtf8(e.tail)}});
    // The buffer is fetched after close(), because closing writes the zip's central directory.
    static const char* script =
        "import io,json,sys,zipfile\n"
        "b=io.BytesIO(); z=zipfile.ZipFile(b,'w',zipfile.ZIP_DEFLATED)\n"
        "for e in json.load(sys.stdin):\n"
        "    z.writestr(e['name'], e['head'].encode()+e['unit'].encode()*int(e['times'])+e['tail'].encode())\n"
        "z.close(); sys.stdout.buffer.write(b.getvalue())\n";
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script)});
    python.write(QJsonDocument(manifest).toJson(QJsonDocument::Compact));
    // json.load reads to the end of its input, so without this the script would wait until the
    // timeout.
    python.closeWriteChannel();
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        return {};
    return python.readAllStandardOutput();
}

// Also escapes double quotes, so the result fits both element text and a double-quoted attribute.
inline QByteArray escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

// Columns count from 1 and there is no zero digit, hence the c - 1. Column 28: 27 % 26 = 1 gives
// B, then 27 / 26 = 1 gives A, so "AB".
inline QString columnName(int column)
{
    QString name;
    for (int c = column; c > 0; c = (c - 1) / 26)
        name.prepend(QChar('A' + (c - 1) % 26));
    return name;
}

// A cell from its spec: "s:text" shared string, "i:text" inline string,
// "n:2.5" number, "b:1" boolean, "e:#N/A" error, "" no cell; a bare text is shared.
inline QByteArray cellXml(int row, int column, const QString& spec, QStringList& shared)
{
    // The caller still counts the column, so the cells after a gap keep their references.
    if (spec.isEmpty())
        return {};
    const QByteArray ref = (columnName(column) + QString::number(row)).toLatin1();
    // Any character before a colon in second place is taken as the kind, and an unknown one ends
    // up as a number cell. A text such as "2:30" therefore needs the prefix: "s:2:30".
    const QString kind = spec.size() > 1 && spec.at(1) == QLatin1Char(':') ? spec.left(1) : QStringLiteral("s");
    const QString value = kind == QLatin1String("s") && !spec.startsWith(QLatin1String("s:")) ? spec : spec.mid(2);
    if (kind == QLatin1String("s")) {
        // A repeated text reuses its first index. Cells refer to texts by position, so the list
        // may grow but must not be reordered.
        qsizetype index = shared.indexOf(value);
        if (index < 0) {
            index = shared.size();
            shared.append(value);
        }
        return "<c r=\"" + ref + "\" t=\"s\"><v>" + QByteArray::number(index) + "</v></c>";
    }
    if (kind == QLatin1String("i"))
        return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + escaped(value) + "</t></is></c>";
    if (kind == QLatin1String("b"))
        return "<c r=\"" + ref + "\" t=\"b\"><v>" + escaped(value) + "</v></c>";
    if (kind == QLatin1String("e"))
        return "<c r=\"" + ref + "\" t=\"e\"><v>" + escaped(value) + "</v></c>";
    // The text goes in unchecked, so a spec can also put a malformed number into the sheet.
    return "<c r=\"" + ref + "\"><v>" + escaped(value) + "</v></c>";
}

inline const QByteArray& sheetHead()
{
    static const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    return head;
}
inline const QByteArray& sheetTail()
{
    static const QByteArray tail = "</sheetData></worksheet>";
    return tail;
}

// Writes the texts in list order, which is what the indexes in the cells count on; xml:space keeps
// leading and trailing blanks.
inline QByteArray sharedStringsXml(const QStringList& shared)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
    for (const QString& text : shared)
        xml += "<si><t xml:space=\"preserve\">" + escaped(text) + "</t></si>";
    return xml + "</sst>";
}

// The parts around the sheet and the shared strings.
inline QList<Entry> frame(int sheets = 1)
{
    // The same number i ties a sheet's name, id, relationship and target together. The sheets and
    // sharedStrings.xml are named here but not created; the caller adds them.
    QByteArray sheetList;
    QByteArray rels;
    for (int i = 1; i <= sheets; ++i) {
        sheetList += "<sheet name=\"S" + QByteArray::number(i) + "\" sheetId=\"" + QByteArray::number(i)
            + "\" r:id=\"rId" + QByteArray::number(i) + "\"/>";
        rels += "<Relationship Id=\"rId" + QByteArray::number(i)
            + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
              "Target=\"worksheets/sheet" + QByteArray::number(i) + ".xml\"/>";
    }
    rels += "<Relationship Id=\"rIdS\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
            "Target=\"sharedStrings.xml\"/>";
    return {
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
         "Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>" + sheetList
             + "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             + rels + "</Relationships>"},
    };
}

// The header row "商品种类 … 备注" followed by `rows`, each a list of cell specs from column A.
inline QByteArray workbook(const QList<QStringList>& rows)
{
    QStringList shared;
    QByteArray data;
    // The header takes row 1, so the caller's first row becomes sheet row 2.
    QList<QStringList> all{{"商品种类", "商品名", "数量", "进价", "总价", "售价", "商品码", "供应商", "备注"}};
    all += rows;
    for (int r = 0; r < all.size(); ++r) {
        data += "<row r=\"" + QByteArray::number(r + 1) + "\">";
        for (int c = 0; c < all.at(r).size(); ++c)
            data += cellXml(r + 1, c + 1, all.at(r).at(c), shared);
        data += "</row>";
    }
    QList<Entry> entries = frame();
    entries.append({"xl/worksheets/sheet1.xml", sheetHead() + data + sheetTail()});
    // Must follow the loop above, as the list is complete only after the last cell.
    entries.append({"xl/sharedStrings.xml", sharedStringsXml(shared)});
    return zip(entries);
}

// A written workbook as Python's zipfile and ElementTree see it (not our own
// reader), first sheet: {"cells": {"A1": [its "t", its text]}, "media":
// [picture entries]}; empty when it cannot be read.
inline QJsonObject readBack(const QString& path)
{
    // An entry of the shared strings may be split into several text runs, so they are joined. A
    // cell of type "s" is resolved to its text; one without a value element reads as "".
    static const char* script =
        "import json,sys,zipfile,xml.etree.ElementTree as ET\n"
        "m='{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'\n"
        "z=zipfile.ZipFile(sys.argv[1])\n"
        "ss=[''.join(t.text or '' for t in si.iter(m+'t')) for si in ET.fromstring(z.read('xl/sharedStrings.xml')).iter(m+'si')]\n"
        "cells={}\n"
        "for c in ET.fromstring(z.read('xl/worksheets/sheet1.xml')).iter(m+'c'):\n"
        "    v=c.find(m+'v'); t=c.get('t',''); val=v.text if v is not None else ''\n"
        "    cells[c.get('r')]=[t, ss[int(val)] if t=='s' else val]\n"
        "print(json.dumps({'cells':cells,'media':sorted(n for n in z.namelist() if n.startswith('xl/media/'))}))\n";
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

} // namespace XlsxTest
