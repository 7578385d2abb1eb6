/*
 * Checks XlsxReader against small workbooks assembled in memory. XML parts held as constants are
 * packed by zipOf(), which needs python3, and handed to openData(). The good workbook is opened
 * once in initTestCase(), and the cell, size and name tests read the two sheets kept from it. The
 * refusal and streaming tests build readers of their own, so a broken archive cannot disturb the
 * shared one. Expected values are tied to the fixture text, so a changed cell or style needs its
 * table row changed too.
 */
#include "export/xlsx_reader.h"
#include "support/test_support.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Entries = QList<std::pair<QString, QByteArray>>;

// A deflated zip written by Python's zipfile. An entry whose content is
// "zeros:N" holds N zero bytes, made there (they squeeze to almost nothing).
QByteArray zipOf(const Entries& entries)
{
    QJsonArray manifest;
    for (const auto& [name, content] : entries)
        manifest.append(QJsonObject {{"name", name}, {"text", QString::fromUtf8(content)}});
    static const char* script =
        "import io,json,sys,zipfile\n"
        "b=io.BytesIO(); z=zipfile.ZipFile(b,'w',zipfile.ZIP_DEFLATED,compresslevel=1)\n"
        "for e in json.load(sys.stdin):\n"
        "    t=e['text']\n"
        "    z.writestr(e['name'], b'\\0'*int(t[6:]) if t.startswith('zeros:') else t.encode())\n"
        "z.close(); sys.stdout.buffer.write(b.getvalue())\n";
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script)});
    python.write(QJsonDocument(manifest).toJson(QJsonDocument::Compact));
    // json.load reads until end of input, so without this Python would wait for more and the run
    // would end in the 60-second timeout.
    python.closeWriteChannel();
    // Missing Python, a timeout and a script error all come back as an empty array, which
    // refusals() checks for before it counts a refusal.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {};
    return python.readAllStandardOutput();
}

const QByteArray kRels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>)";

const QByteArray kWorkbook = R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="甲" sheetId="1" r:id="rId1"/><sheet name="乙" sheetId="2" r:id="rId2"/></sheets>
</workbook>)";

// A shared-strings part under another name, and a sheet named from the root.
const QByteArray kWorkbookRels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/a.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/b.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="texts.xml"/>
<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
</Relationships>)";

// Index 0 is plain text. Index 1 is rich text whose runs join to "A B": xml:space keeps the blank
// before B, and the phonetic text in rPh must not be added.
const QByteArray kStrings = R"(<?xml version="1.0" encoding="UTF-8"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<si><t>你好</t></si>
<si><r><rPr><b/></rPr><t>A</t></r><r><t xml:space="preserve"> B</t></r><rPh><t>ふりがな</t></rPh></si>
</sst>)";

// A cell's s value counts into cellXfs, and that xf's fontId counts into fonts: s=1 reaches font
// 1, bold, and s=2 reaches font 2, where b val="0" switches bold off. If the xf under cellStyleXfs
// were counted along, the list would shift by one: s=1 would land on font 0 and s=2 on the bold
// font.
const QByteArray kStyles = R"(<?xml version="1.0" encoding="UTF-8"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<fonts count="3"><font><sz val="11"/></font><font><b/><sz val="11"/></font><font><b val="0"/></font></fonts>
<cellStyleXfs count="1"><xf fontId="1"/></cellStyleXfs>
<cellXfs count="3"><xf fontId="0"/><xf fontId="1"/><xf fontId="2"/></cellXfs>
<dxfs count="1"><dxf><font><b/></font></dxf></dxfs>
</styleSheet>)";

// Mixes value types with odd cases. The cell without r follows F1 and so counts as G1, H1 has a
// style but no value, row 2 is absent, and AB is column 1 × 26 + 2 = 28. For AB3 the stored result
// is expected, not the formula.
const QByteArray kSheetA = R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<cols><col min="2" max="3" width="12.5" customWidth="1"/></cols>
<sheetData>
<row r="1" ht="30" customHeight="1">
<c r="A1" t="s" s="1"><v>0</v></c>
<c r="B1" t="inlineStr"><is><t>内联</t></is></c>
<c r="C1" t="b"><v>1</v></c>
<c r="D1" s="2"><v>2.5</v></c>
<c r="E1" t="e"><v>#DIV/0!</v></c>
<c r="F1" t="s"><v>1</v></c>
<c><v>-7</v></c>
<c r="H1" s="1"/>
</row>
<row r="3"><c r="AB3" t="str"><f>A1&amp;"!"</f><v>公式</v></c></row>
</sheetData>
</worksheet>)";

// Positions have to be counted here: neither row has a number and the first cell has no reference,
// so it is row 1, column 1. The second row is row 2, which agrees with its B2.
const QByteArray kSheetB = R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row><c><v>1</v></c></row><row><c r="B2" t="n"><v>1e3</v></c></row>
</sheetData></worksheet>)";

// Entity b would expand to 4 × 8 = 32 letters, but no fixture uses it, so a refusal has to come
// from the declaration itself.
const QByteArray kDoctype = "<!DOCTYPE x [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>";

Entries workbookEntries()
{
    return {{"_rels/.rels", kRels},           {"xl/workbook.xml", kWorkbook}, {"xl/_rels/workbook.xml.rels", kWorkbookRels},
            {"xl/texts.xml", kStrings},       {"xl/styles.xml", kStyles},     {"xl/worksheets/a.xml", kSheetA},
            {"xl/worksheets/b.xml", kSheetB}};
}

// The entries with one replaced (or added).
Entries with(Entries entries, const QString& name, const QByteArray& content)
{
    // The list came in by value, so the caller's entries stay unchanged and one baseline serves
    // several rows.
    for (auto& entry : entries) {
        if (entry.first == name) {
            entry.second = content;
            return entries;
        }
    }
    entries.append({name, content});
    return entries;
}

// A DTD slipped in after the XML declaration.
QByteArray withDoctype(QByteArray xml)
{
    // The XML declaration must remain the first thing in the document, so the DTD goes after the
    // first newline. With no newline, indexOf gives -1 and the text would land at position 0,
    // ahead of the declaration.
    return xml.insert(xml.indexOf('\n') + 1, kDoctype + '\n');
}

} // namespace

// initTestCase() fills the shared reader and sheets before the other slots run. Qt Test pairs a
// slot with its _data namesake, so the two names must change together.
class TestXlsxReader : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cells_data();
    void cells();
    void sizesAndNames();
    void refusals_data();
    void refusals();
    void rowsStreamWithoutOptionalParts();

private:
    XlsxReader m_reader;
    std::optional<XlsxSheet> m_first;
    std::optional<XlsxSheet> m_second;
};

// Asks for one sheet by name and one by index, so both lookups are covered. When a check fails
// here, Qt Test skips the test functions, so they can use the optionals without testing them
// first.
void TestXlsxReader::initTestCase()
{
    QVERIFY2(m_reader.openData(zipOf(workbookEntries())), qPrintable(m_reader.error()));
    m_first = m_reader.sheet(QStringLiteral("甲"));
    m_second = m_reader.sheet(1);
    QVERIFY2(m_first && m_second, qPrintable(m_reader.error()));
}

// Rows and columns count from 1. The text column keeps the spelling of the file, as in 1e3 beside
// the number 1000, and number is 0 for strings and errors.
void TestXlsxReader::cells_data()
{
    QTest::addColumn<int>("sheet");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("number");
    QTest::addColumn<bool>("bold");
    using T = XlsxCell::Type;
    QTest::newRow("shared string, bold") << 0 << 1 << 1 << int(T::String) << "你好" << 0.0 << true;
    QTest::newRow("inline string") << 0 << 1 << 2 << int(T::InlineString) << "内联" << 0.0 << false;
    QTest::newRow("bool") << 0 << 1 << 3 << int(T::Bool) << "1" << 1.0 << false;
    QTest::newRow("number, bold switched off") << 0 << 1 << 4 << int(T::Number) << "2.5" << 2.5 << false;
    QTest::newRow("error") << 0 << 1 << 5 << int(T::Error) << "#DIV/0!" << 0.0 << false;
    QTest::newRow("rich text without phonetics") << 0 << 1 << 6 << int(T::String) << "A B" << 0.0 << false;
    QTest::newRow("cell without reference") << 0 << 1 << 7 << int(T::Number) << "-7" << -7.0 << false;
    QTest::newRow("formula text, two-letter column") << 0 << 3 << 28 << int(T::String) << "公式" << 0.0 << false;
    QTest::newRow("row without reference") << 1 << 1 << 1 << int(T::Number) << "1" << 1.0 << false;
    QTest::newRow("explicit number") << 1 << 2 << 2 << int(T::Number) << "1e3" << 1000.0 << false;
}

void TestXlsxReader::cells()
{
    QFETCH(int, sheet);
    QFETCH(int, row);
    QFETCH(int, column);
    const XlsxCell* cell = (sheet == 0 ? m_first : m_second)->cell(row, column);
    QVERIFY(cell);
    QTEST(int(cell->type), "type");
    QTEST(cell->text, "text");
    QTEST(cell->number, "number");
    QTEST(cell->bold, "bold");
}

void TestXlsxReader::sizesAndNames()
{
    QCOMPARE(m_reader.sheetNames(), (QStringList {QStringLiteral("甲"), QStringLiteral("乙")}));
    // Both target spellings end as archive names without a leading slash: worksheets/a.xml is
    // taken from xl/, /xl/worksheets/b.xml from the root.
    QCOMPARE(m_first->entry, QStringLiteral("xl/worksheets/a.xml"));
    QCOMPARE(m_second->entry, QStringLiteral("xl/worksheets/b.xml"));
    // A styled cell without a value is blank, not zero.
    QVERIFY(!m_first->cell(1, 8));
    // Row 3 states no height and so is absent, while the one col element with min 2 and max 3
    // becomes an entry for each of its columns.
    QCOMPARE(m_first->rowHeights, (QMap<int, double> {{1, 30.0}}));
    QCOMPARE(m_first->columnWidths, (QMap<int, double> {{2, 12.5}, {3, 12.5}}));
    QCOMPARE(m_first->lastRow(), 3);
    QVERIFY(m_first->pictures.isEmpty());
    QVERIFY(m_reader.mediaEntries().isEmpty());
    QVERIFY(!m_reader.sheet(2));
}

// The opens column tells when the fault shows: with false openData() itself refuses, with true the
// archive opens and reading the part fails. Faults in the workbook and shared strings are of the
// first kind, those in sheets and media of the second.
void TestXlsxReader::refusals_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("entry"); // read after opening; empty: the first sheet
    const Entries good = workbookEntries();
    QTest::newRow("not a zip") << QByteArray("PK\x03\x04 but nothing more") << false << "";
    QTest::newRow("no workbook") << zipOf({{"_rels/.rels", kRels}}) << false << "";
    QTest::newRow("DTD in the workbook") << zipOf(with(good, "xl/workbook.xml", withDoctype(kWorkbook))) << false << "";
    QTest::newRow("entities in the shared strings") << zipOf(with(good, "xl/texts.xml", withDoctype(kStrings))) << false
                                                    << "";
    QTest::newRow("DTD in a sheet") << zipOf(with(good, "xl/worksheets/a.xml", withDoctype(kSheetA))) << true << "";
    QByteArray badIndex = kSheetA;
    // The pattern includes the start of the following cell, because a value of 1 also occurs in
    // C1. Just F1 matches, and its new index 9 lies beyond the two shared strings.
    badIndex.replace("<v>1</v></c>\n<c><v>", "<v>9</v></c>\n<c><v>");
    QTest::newRow("shared string out of range") << zipOf(with(good, "xl/worksheets/a.xml", badIndex)) << true << "";
    const QByteArray big = "zeros:" + QByteArray::number(XlsxReader::kMaxEntryBytes + 1);
    QTest::newRow("entry over the cap") << zipOf(with(good, "xl/media/big.png", big)) << true << "xl/media/big.png";
}

void TestXlsxReader::refusals()
{
    QFETCH(QByteArray, archive);
    QFETCH(bool, opens);
    QFETCH(QString, entry);
    // An empty archive would be refused as well, so without this check a failed Python run could
    // pass for a good result.
    QVERIFY(!archive.isEmpty());
    XlsxReader reader;
    QCOMPARE(reader.openData(archive), opens);
    QCOMPARE(reader.error().isEmpty(), opens);
    if (!opens)
        return;
    if (entry.isEmpty())
        QVERIFY(!reader.sheet(0));
    else
        QVERIFY(!reader.entry(entry));
    QVERIFY(!reader.error().isEmpty());
    // What was refused spoils nothing else.
    QVERIFY(reader.sheet(1));
}

void TestXlsxReader::rowsStreamWithoutOptionalParts()
{
    // No shared strings, no styles, no workbook relationships beyond the sheet.
    const QByteArray sheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="inlineStr"><is><t>一</t></is></c><c r="C1"><v>3</v></c></row>
<row r="4"><c r="B4" t="b"><v>1</v></c></row>
<row r="5"><c r="A5"><v>5</v></c></row>
</sheetData></worksheet>)";
    // Two sheets are declared but just a.xml is packed below: opening must still succeed, and the
    // gap shows when sheet 1 is read.
    const QByteArray rels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/a.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/b.xml"/>
</Relationships>)";
    XlsxReader reader;
    QVERIFY2(reader.openData(zipOf({{"_rels/.rels", kRels}, {"xl/workbook.xml", kWorkbook},
                                    {"xl/_rels/workbook.xml.rels", rels}, {"xl/worksheets/a.xml", sheet}})),
             qPrintable(reader.error()));
    QList<int> numbers;
    QStringList texts;
    // The callback's answer decides whether reading goes on. Row 1 gives 1 < 4, so it does; row 4
    // is recorded first, then 4 < 4 is false and row 5 never arrives. Stopping this way still
    // counts as success.
    QVERIFY(reader.readRows(0, [&](const XlsxRow& row) {
        numbers.append(row.number);
        for (const XlsxRow::Entry& entry : row.cells)
            texts.append(QStringLiteral("%1,%2:%3").arg(entry.row).arg(entry.column).arg(entry.cell.text));
        return row.number < 4; // stops after the second row
    }));
    QCOMPARE(numbers, (QList<int>{1, 4}));
    QCOMPARE(texts, (QStringList{"1,1:一", "1,3:3", "4,2:1"}));
    // The second sheet's part is missing: a failure, said as such.
    QVERIFY(!reader.readRows(1, [](const XlsxRow&) { return true; }));
    QCOMPARE(reader.failure(), XlsxFailure::missingPart);
}

QTEST_GUILESS_MAIN(TestXlsxReader)
#include "tst_xlsx_reader.moc"
