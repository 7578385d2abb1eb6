/*
 * Checks the import below the interface: workbook bytes go through parsePreview, which gives each
 * listed row a status, and applyImport books those rows, deciding afresh against the warehouse as
 * it then stands. init builds a database whose goods cover the cases the rules tell apart: plain,
 * one name under two kinds, serial, one or several specifications, dated. Refusals come as
 * XlsImportError and are mostly compared by their text. The apply helper fixes the clock, so
 * stored times can be compared exactly. The template and the list model are checked at the end.
 */
#include "database/local_database.h"
#include "export/xlsx_reader.h"
#include "features/warehouse/data/warehouse_repository.h"
#include "features/xls/data/xls_import_repository.h"
#include "features/xls/models/xls_row_list_model.h"
#include "support/test_support.h"
#include "support/xlsx_test_support.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <SQLiteCpp/Statement.h>

using XlsxTest::Entry;

namespace {

// Later than the seeding's real clock: record times of a database only rise.
const QDateTime kNow(QDate(2099, 5, 1), QTime(10, 0, 0));

// -1 in the status column: the row is not in the preview.
constexpr int kSkipped = -1;

} // namespace

// Qt Test runs init and cleanup around each test function and around each row of a data table, so
// no case sees what another has booked.
class TestXlsImportRepository : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    // A slot ending in _data fills the table for the slot of the same name without the ending,
    // which then runs once per table row.
    void cellText_data();
    void cellText();
    void classification_data();
    void classification();
    void previewOfAnEmptyWorkbook();
    void hostileWorkbooks_data();
    void hostileWorkbooks();
    void fileLargerThanTheCapIsNotRead();
    void rowCapStopsTheRead();
    void applyWritesStoredTexts();
    void applyAddsToExistingGoods();
    void applyFollowsTheWarehouseAsItIsNow();
    void applyKeepsBreakdownsInStep();
    void applyIsAllOrNothing();
    void templateReadsBack();
    void listModel();

private:
    QString value(const QString& sql)
    {
        SQLite::Statement query(m_db->open(), sql.toStdString());
        return query.executeStep() ? QString::fromStdString(query.getColumn(0).getString()) : QStringLiteral("<none>");
    }
    // `rows` are the data rows; the helper puts the header above them, so the first one is row 2
    // of the sheet. In a cell `n:` marks a number and `b:` a boolean, and a cell without a prefix
    // is text.
    QList<XlsRow> preview(const QList<QStringList>& rows, int warehouse = 1)
    {
        const QByteArray book = XlsxTest::workbook(rows);
        // An empty array means that no workbook could be built. The lambda is needed because
        // QVERIFY returns without a value.
        [&] { QVERIFY(!book.isEmpty()); }();
        return XlsImportRepository(*m_db).parsePreview(book, warehouse);
    }
    XlsImportSummary apply(const QList<XlsRow>& rows, int warehouse = 1)
    {
        // The second argument is the clock. Each call makes a new repository; what carries over
        // from one import to the next is in the database.
        return XlsImportRepository(*m_db, [] { return kNow; }).applyImport(rows, warehouse);
    }

    // Declared before the database, so that the database is also destroyed first when cleanup does
    // not get to it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LocalDatabase> m_db;
};

void TestXlsImportRepository::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_db = std::make_unique<LocalDatabase>(m_dir->path());
    WarehouseRepository shop(*m_db);
    // Supplier, mark and barcode are filled in here to show later which of them an import replaces
    // and which it keeps.
    shop.addStockIn(QStringLiteral("饮料"), QStringLiteral("可乐"), QStringLiteral("老供应商"), 1, 10, 2, 3, false,
                    QStringLiteral("旧备注"), QStringLiteral("690001"));
    // One name under two kinds.
    shop.addStockIn(QStringLiteral("饮料"), QStringLiteral("雪碧"), {}, 1, 1, 2, 3);
    shop.addStockIn(QStringLiteral("零食"), QStringLiteral("雪碧"), {}, 1, 1, 2, 3);
    // Booked by serial number A1, so a row with a mere count has nothing to say which piece came
    // in.
    shop.addSnStockIn(QStringLiteral("数码"), QStringLiteral("手机"), {}, {QStringLiteral("A1")}, QStringLiteral("900"),
                      1200, {}, 1);
    // Two specifications: a count cannot tell whether the red L or the blue M came in, so an
    // import refuses this one.
    shop.addSpecStockIn(QStringLiteral("服装"), QStringLiteral("衬衫"), {},
                        {{QStringLiteral("红"), QStringLiteral("L"), 2, QStringLiteral("10"), {}},
                         {QStringLiteral("蓝"), QStringLiteral("M"), 3, QStringLiteral("10"), {}}},
                        {}, 30, 1);
    // With a single specification there is no choice to make, so a count can be booked: 2 now, 3
    // after the import of one.
    shop.addSpecStockIn(QStringLiteral("服装"), QStringLiteral("帽子"), {},
                        {{QStringLiteral("黑"), QStringLiteral("均码"), 2, QStringLiteral("8"), {}}}, {}, 20, 1);
    // A first batch of 4 with a date; the imports add theirs beside it.
    shop.addFreshStockIn(QStringLiteral("2026-12-01"), QStringLiteral("乳品"), QStringLiteral("牛奶"), {}, {}, 4, 5, 8, 1);
}

void TestXlsImportRepository::cleanup()
{
    // The database closes before its folder is deleted, since some platforms refuse to remove open
    // files.
    m_db.reset();
    m_dir.reset();
}

void TestXlsImportRepository::cellText_data()
{
    QTest::addColumn<int>("type"); // -1: no cell
    QTest::addColumn<QString>("stored");
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");
    using T = XlsxCell::Type;
    QTest::newRow("no cell") << -1 << "" << 0.0 << "";
    // A boolean is stored as 1 or 0 but reads as a word, so in a text column such as the supplier
    // it shows as `true`.
    QTest::newRow("bool true") << int(T::Bool) << "1" << 1.0 << "true";
    QTest::newRow("bool false") << int(T::Bool) << "0" << 0.0 << "false";
    QTest::newRow("integer") << int(T::Number) << "10" << 10.0 << "10";
    // The text is made from the value, not copied from the file: 3.0 loses its decimals, and 1E3
    // below becomes 1000. A numeric barcode therefore reads without a decimal point.
    QTest::newRow("decimal holding 3") << int(T::Number) << "3.0" << 3.0 << "3";
    QTest::newRow("decimal 2.5") << int(T::Number) << "2.5" << 2.5 << "2.5";
    QTest::newRow("exponent") << int(T::Number) << "1E3" << 1000.0 << "1000";
    // Nothing is rounded here: the digits are those needed to get the same double back.
    QTest::newRow("binary noise") << int(T::Number) << "0.30000000000000004" << 0.30000000000000004
                                  << "0.30000000000000004";
    // Blanks stay at this stage. They are trimmed when the row is built, as the typed cells of the
    // classification table show.
    QTest::newRow("shared string") << int(T::String) << " 可乐 " << 0.0 << " 可乐 ";
    QTest::newRow("inline string") << int(T::InlineString) << "内联" << 0.0 << "内联";
    QTest::newRow("error") << int(T::Error) << "#N/A" << 0.0 << "#N/A";
}

void TestXlsImportRepository::cellText()
{
    QFETCH(int, type);
    QFETCH(QString, stored);
    QFETCH(double, number);
    XlsxCell cell;
    // -1 is not a cell type, so it is raised to 0 to keep the cast valid. That case passes a null
    // pointer and the cell goes unused.
    cell.type = XlsxCell::Type(qMax(type, 0));
    cell.text = stored;
    cell.number = number;
    QTEST(XlsImportRepository::_cellText(type < 0 ? nullptr : &cell), "text");
}

void TestXlsImportRepository::classification_data()
{
    // Several rows can be given, where earlier ones matter for the verdict; the expectations are
    // for the last.
    QTest::addColumn<QList<QStringList>>("rows");
    // Of the last row.
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QList<double>>("numbers"); // count, purchase, total, sale
    QTest::addColumn<QStringList>("texts");     // kind, name, barcode, supplier, mark
    using S = XlsRowStatus;
    using Rows = QList<QStringList>;
    using N = QList<double>;
    // The total is blank and is worked out: 10 × 2.5 = 25.
    QTest::newRow("new goods") << Rows{{"零食", "薯片", "n:10", "n:2.5", "", "n:3", "6901", "甲", "备"}} << int(S::create)
                               << "" << N{10, 2.5, 25, 3} << QStringList{"零食", "薯片", "6901", "甲", "备"};
    // A blank sale price reads as 0 in the preview, even though the goods held have one.
    QTest::newRow("stock in to held goods") << Rows{{"饮料", "可乐", "n:5", "n:3"}} << int(S::update) << ""
                                            << N{5, 3, 15, 0} << QStringList{"饮料", "可乐", "", "", ""};
    // The message names the kind the shop holds, so that the user can correct the file.
    QTest::newRow("name held under another kind")
        << Rows{{"零食", "可乐", "n:1"}} << int(S::conflict) << "商品名已存在但种类不一致（现:饮料）" << N{1, 0, 0, 0}
        << QStringList{"零食", "可乐", "", "", ""};
    // With the name held under two kinds, either of them matches. Both orders are tried, because a
    // lookup that kept a single kind per name would turn one of the two into a conflict.
    QTest::newRow("name held under two kinds, second") << Rows{{"零食", "雪碧", "n:1"}} << int(S::update) << ""
                                                       << N{1, 0, 0, 0} << QStringList{"零食", "雪碧", "", "", ""};
    QTest::newRow("name held under two kinds, first") << Rows{{"饮料", "雪碧", "n:1"}} << int(S::update) << ""
                                                      << N{1, 0, 0, 0} << QStringList{"饮料", "雪碧", "", "", ""};
    // The kind alone is enough to keep the row in the preview, where the missing name makes it a
    // conflict.
    QTest::newRow("empty name") << Rows{{"零食", "", "n:4"}} << int(S::conflict) << "缺少商品名" << N{4, 0, 0, 0}
                                << QStringList{"零食", "", "", "", ""};
    // An empty kind is allowed as long as there is a name.
    QTest::newRow("empty kind, named") << Rows{{"", "无类"}} << int(S::create) << "" << N{0, 0, 0, 0}
                                       << QStringList{"", "无类", "", "", ""};
    // The name is a single blank and counts as empty after trimming. The numbers do not save the
    // row: kind and name decide.
    QTest::newRow("kind and name empty: skipped") << Rows{{"", " ", "n:5", "n:1"}} << kSkipped << "" << N{} << QStringList{};
    // The blank first row is skipped; the second ends after two cells, and the cells it lacks read
    // as 0 or empty.
    QTest::newRow("short row: only a name") << Rows{{"", "", ""}, {"日用", "纸巾"}} << int(S::create) << ""
                                            << N{0, 0, 0, 0} << QStringList{"日用", "纸巾", "", "", ""};
    // The total cell holds 0, which counts as not given, so it becomes 3 × 2.5 = 7.5.
    QTest::newRow("typed cells") << Rows{{"i:日用", "s: 毛巾 ", "n:3.0", "n:2.5", "n:0", "n:4", "n:690012", "b:1", "b:0"}}
                                 << int(S::create) << "" << N{3, 2.5, 7.5, 4}
                                 << QStringList{"日用", "毛巾", "690012", "true", "false"};
    // A given total wins over the product: 5 stays although 2 × 3 is 6.
    QTest::newRow("given total kept") << Rows{{"日用", "牙刷", "n:2", "n:3", "n:5"}} << int(S::create) << ""
                                      << N{2, 3, 5, 0} << QStringList{"日用", "牙刷", "", "", ""};
    // What does not read as a number becomes 0 and is no conflict. `1,5` is among them: a comma is
    // not taken as the decimal point.
    QTest::newRow("unreadable numbers") << Rows{{"日用", "肥皂", "abc", "1,5", "", "x"}} << int(S::create) << ""
                                        << N{0, 0, 0, 0} << QStringList{"日用", "肥皂", "", "", ""};
    // The derived total is negative as well, -1 × 2 = -2, yet the count is reported: it is checked
    // before the total.
    QTest::newRow("negative count") << Rows{{"日用", "梳子", "n:-1", "n:2"}} << int(S::conflict) << "数量不能为负数"
                                    << N{-1, 2, -2, 0} << QStringList{"日用", "梳子", "", "", ""};
    // Here too the total of 1 × -2 is negative, and the purchase price is named because it is
    // checked first.
    QTest::newRow("negative purchase price") << Rows{{"日用", "梳子", "n:1", "n:-2"}} << int(S::conflict)
                                             << "进价不能为负数" << N{1, -2, -2, 0} << QStringList{"日用", "梳子", "", "", ""};
    // The -5 comes as a text cell and is read as a number all the same.
    QTest::newRow("negative total") << Rows{{"日用", "梳子", "n:1", "n:2", "-5"}} << int(S::conflict) << "总价不能为负数"
                                    << N{1, 2, -5, 0} << QStringList{"日用", "梳子", "", "", ""};
    QTest::newRow("negative sale price") << Rows{{"日用", "梳子", "n:1", "n:2", "", "n:-3"}} << int(S::conflict)
                                         << "售价不能为负数" << N{1, 2, 2, -3} << QStringList{"日用", "梳子", "", "", ""};
    QTest::newRow("serial goods") << Rows{{"数码", "手机", "n:1"}} << int(S::conflict) << "序列号商品请在入库页按序列号入库"
                                  << N{1, 0, 0, 0} << QStringList{"数码", "手机", "", "", ""};
    QTest::newRow("several specifications") << Rows{{"服装", "衬衫", "n:1"}} << int(S::conflict)
                                            << "多规格商品请在入库页选择规格入库" << N{1, 0, 0, 0}
                                            << QStringList{"服装", "衬衫", "", "", ""};
    QTest::newRow("one specification") << Rows{{"服装", "帽子", "n:1"}} << int(S::update) << "" << N{1, 0, 0, 0}
                                       << QStringList{"服装", "帽子", "", "", ""};
    // Dated goods can be stocked in although the sheet has no column for a date.
    QTest::newRow("dated goods") << Rows{{"乳品", "牛奶", "n:2"}} << int(S::update) << "" << N{2, 0, 0, 0}
                                 << QStringList{"乳品", "牛奶", "", "", ""};
    // The preview does not count the first row as booked, so both are marked as new. applyImport
    // then creates the goods with the first and stocks in the second.
    QTest::newRow("same name twice in the file, same kind") << Rows{{"零食", "果冻", "n:1"}, {"零食", "果冻", "n:2"}}
                                                            << int(S::create) << "" << N{2, 0, 0, 0}
                                                            << QStringList{"零食", "果冻", "", "", ""};
    // An earlier row of the same file holds the name just as the warehouse does, here under 零食.
    QTest::newRow("same name twice in the file, two kinds")
        << Rows{{"零食", "果冻", "n:1"}, {"饮料", "果冻", "n:2"}} << int(S::conflict) << "商品名已存在但种类不一致（现:零食）"
        << N{2, 0, 0, 0} << QStringList{"饮料", "果冻", "", "", ""};
}

void TestXlsImportRepository::classification()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(int, status);
    QFETCH(QList<double>, numbers);
    QFETCH(QStringList, texts);
    const QList<XlsRow> previewed = preview(rows);
    // The rows before the last drop out when kind and name are both empty, and the last one when
    // it is expected to be skipped. For the short row case that is 2 - 0 - 1 = 1, for the skipped
    // one 1 - 1 - 0 = 0.
    const int expectedRows = int(rows.size()) - (status == kSkipped ? 1 : 0)
        - int(std::count_if(rows.cbegin(), rows.cend() - 1, [](const QStringList& r) {
              return r.value(0).trimmed().isEmpty() && r.value(1).trimmed().isEmpty();
          }));
    QCOMPARE(previewed.size(), expectedRows);
    if (status == kSkipped)
        return;
    const XlsRow& row = previewed.last();
    QCOMPARE(int(row.status), status);
    QTEST(row.message, "message");
    // sheetRow is the row in the sheet, counting header and skipped rows: with two rows given, the
    // last is row 3 even if the first was blank.
    QCOMPARE(row.sheetRow, int(rows.size()) + 1);
    // The extra parentheses keep the commas of the braces from splitting the macro's arguments.
    QCOMPARE((QList<double>{row.count, row.purchasePrice, row.totalPrice, row.salePrice}), numbers);
    QCOMPARE((QStringList{row.kind, row.name, row.barcode, row.supplier, row.mark}), texts);
}

void TestXlsImportRepository::previewOfAnEmptyWorkbook()
{
    // Only the header: an empty preview. No sheet at all: the same.
    QVERIFY(preview({}).isEmpty());
    QList<Entry> noSheets = XlsxTest::frame(0);
    QVERIFY(XlsImportRepository(*m_db).parsePreview(XlsxTest::zip(noSheets), 1).isEmpty());
    // A warehouse whose goods table is missing: every named row is new.
    m_db->open().exec("drop table storage_4");
    // Cola is known in warehouse 1, but without a goods table warehouse 4 has nothing to compare
    // with, and the missing table must not stop the preview.
    const QList<XlsRow> rows = preview({{"饮料", "可乐"}}, 4);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().status, XlsRowStatus::create);
}

void TestXlsImportRepository::hostileWorkbooks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("sharedStringCap"); // -1: the default
    const QByteArray strings = XlsxTest::sharedStringsXml({"可乐"});
    // The cell points at entry 0 of the shared strings, so this row is good as long as the strings
    // hold one text.
    const QByteArray row = "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c></row>";
    // Puts a sheet and shared strings of the case's choosing into an otherwise complete workbook.
    const auto book = [](const QByteArray& sheet, const QByteArray& shared) {
        QList<Entry> entries = XlsxTest::frame();
        entries.append({"xl/worksheets/sheet1.xml", sheet});
        entries.append({"xl/sharedStrings.xml", shared});
        return XlsxTest::zip(entries);
    };
    const QByteArray plainSheet = XlsxTest::sheetHead() + row + XlsxTest::sheetTail();
    // Ten characters in `a`, ten times more at each level: `h` would unfold to 100 million. The
    // expected message is about the declarations, so the refusal comes without unfolding them.
    const QByteArray laughs = "<!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                              "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
                              "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\"><!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">"
                              "<!ENTITY g \"&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;\"><!ENTITY h \"&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;\">]>";
    const QByteArray xmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

    // The signature of a zip entry at the start is not enough; no archive follows it.
    QTest::newRow("not a zip") << QByteArray("PK\x03\x04 nothing more") << "文件不是有效的 xlsx 工作簿" << -1;
    QTest::newRow("billion laughs in the shared strings")
        << book(plainSheet, xmlDeclaration + laughs + "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>&h;</t></si></sst>")
        << "工作簿含有文档类型或实体声明，已拒绝读取" << -1;
    // A document type has to stand after the XML declaration, so the sheet's own declaration is
    // cut off by length and the text is put together again. The sheet uses none of the entities:
    // declaring them is enough for the refusal.
    QTest::newRow("entity declarations in the sheet")
        << book(xmlDeclaration + laughs + plainSheet.mid(xmlDeclaration.size()), strings)
        << "工作簿含有文档类型或实体声明，已拒绝读取" << -1;
    // 64 MiB of one repeated row squeezes to a few hundred kilobytes.
    const QByteArray blank = "<row><c t=\"inlineStr\"><is><t>                                </t></is></c></row>";
    // The long form of an entry: name, start, a piece to repeat, how often, end. The division
    // gives as many repeats as fill 64 MiB.
    QTest::newRow("zip bomb ratio")
        << XlsxTest::zip(XlsxTest::frame()
                         + QList<Entry>{{"xl/worksheets/sheet1.xml", XlsxTest::sheetHead(), blank,
                                         qint64(64) * 1024 * 1024 / blank.size(), XlsxTest::sheetTail()}})
        << "工作簿压缩比异常（疑似压缩炸弹），已拒绝读取" << -1;
    // 40000 repeats of one character in a single inline cell, over the limit of 32767.
    QTest::newRow("cell text too long")
        << XlsxTest::zip(XlsxTest::frame()
                         + QList<Entry>{{"xl/worksheets/sheet1.xml",
                                         XlsxTest::sheetHead() + "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>", "长",
                                         40000, "</t></is></c></row>" + XlsxTest::sheetTail()}})
        << "单元格文字超过 32767 个字符" << -1;
    // The same limit holds for texts in the shared strings, here with 33000 characters.
    QTest::newRow("shared string too long")
        << XlsxTest::zip(XlsxTest::frame()
                         + QList<Entry>{{"xl/worksheets/sheet1.xml", plainSheet},
                                        {"xl/sharedStrings.xml", "<sst><si><t>", "x", 33000, "</t></si></sst>"}})
        << "单元格文字超过 32767 个字符" << -1;
    // Eleven entries against a cap lowered to 10. This is the one case that changes the cap, which
    // keeps the file small.
    QTest::newRow("too many shared strings")
        << XlsxTest::zip(XlsxTest::frame()
                         + QList<Entry>{{"xl/worksheets/sheet1.xml", plainSheet},
                                        {"xl/sharedStrings.xml", "<sst>", "<si><t>a</t></si>", 11, "</sst>"}})
        << "工作簿文字条目超过 10 条" << 10;
    // The cell asks for entry 7 while the shared strings hold a single text.
    QTest::newRow("shared string out of range")
        << book(XlsxTest::sheetHead() + "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>7</v></c></row>" + XlsxTest::sheetTail(), strings)
        << "工作簿内容已损坏或格式不正确" << -1;
    // The frame alone: the workbook lists a sheet whose content is not in the archive.
    QTest::newRow("sheet missing") << XlsxTest::zip(XlsxTest::frame()) << "工作簿缺少必要的内容" << -1;
}

void TestXlsImportRepository::hostileWorkbooks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, sharedStringCap);
    // An empty array would mean that the archive was not built, and the case would then test the
    // wrong refusal.
    QVERIFY(!bytes.isEmpty());
    XlsImportRepository repository(*m_db);
    XlsImportRepository::Limits limits;
    // The remaining limits keep their defaults.
    if (sharedStringCap >= 0)
        limits.maxSharedStrings = sharedStringCap;
    repository.setLimits(limits);
    try {
        repository.parsePreview(bytes, 1);
        QFAIL("the workbook was read");
    } catch (const XlsImportError& error) {
        // Another kind of exception is not caught here and fails the test: the import reports its
        // refusals as XlsImportError.
        QTEST(error.message(), "message");
    }
}

void TestXlsImportRepository::fileLargerThanTheCapIsNotRead()
{
    // A sparse file: the size alone refuses it, nothing of it is read.
    const QString path = m_dir->filePath(QStringLiteral("huge.xlsx"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One byte over the cap. resize sets the length without writing content.
    QVERIFY(file.resize(XlsImportRepository::Limits().maxFileBytes + 1));
    file.close();
    try {
        XlsImportRepository(*m_db).parsePreviewFile(path, 1);
        QFAIL("the file was read");
    } catch (const XlsImportError& error) {
        QCOMPARE(error.message(), QStringLiteral("文件超过 50 MB"));
    }
    // A missing file is refused with a message of its own, not taken for an empty workbook.
    try {
        XlsImportRepository(*m_db).parsePreviewFile(m_dir->filePath(QStringLiteral("missing.xlsx")), 1);
        QFAIL("a missing file was read");
    } catch (const XlsImportError& error) {
        QCOMPARE(error.message(), QStringLiteral("文件不存在或无法读取"));
    }
}

void TestXlsImportRepository::rowCapStopsTheRead()
{
    // The rows past the cap are never looked at: the one after it is broken.
    QByteArray rows;
    // Rows 2 to 101 are the 100 rows that fit under the first cap. Each has a name and no kind,
    // which is enough to count as data.
    for (int r = 2; r <= 101; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"B" + QByteArray::number(r)
            + "\" t=\"inlineStr\"><is><t>货" + QByteArray::number(r) + "</t></is></c></row>";
    // The 101st data row is sound in itself and goes one over the cap.
    rows += "<row r=\"102\"><c r=\"B102\" t=\"inlineStr\"><is><t>多一行</t></is></c></row>";
    // Points at shared string 99 in a workbook without shared strings, so reading this row would
    // give another error than the cap's.
    const QByteArray broken = "<row r=\"103\"><c r=\"B103\" t=\"s\"><v>99</v></c></row>";
    const QByteArray book = XlsxTest::zip(
        XlsxTest::frame() + QList<Entry>{{"xl/worksheets/sheet1.xml", XlsxTest::sheetHead() + rows + broken + XlsxTest::sheetTail()}});
    XlsImportRepository repository(*m_db);
    XlsImportRepository::Limits limits;
    // The read has to stop at row 102. Were row 103 looked at first, the message compared below
    // would be a different one.
    limits.maxRows = 100;
    repository.setLimits(limits);
    try {
        repository.parsePreview(book, 1);
        QFAIL("the rows past the cap were read");
    } catch (const XlsImportError& error) {
        QCOMPARE(error.message(), QStringLiteral("数据行超过 100 行，请分批导入"));
    }
    // With one row more allowed the read gets as far as row 103 and must fail there. The check
    // takes any XlsImportError, as the message depends on whether the cap or the broken cell is
    // met first.
    limits.maxRows = 101;
    repository.setLimits(limits);
    QVERIFY_THROWS_EXCEPTION(XlsImportError, repository.parsePreview(book, 1));
}

void TestXlsImportRepository::applyWritesStoredTexts()
{
    const QList<XlsRow> rows = preview({{"零食", "薯片", "n:10", "n:2.5", "", "n:3", "6901", "甲", "备注"},
                                        {"零食", "瓜子", "n:2.5", "n:4", "n:9.999", "n:6.25"},
                                        {"", "", ""},
                                        {"日用", "纸巾"},
                                        {"零食", "", "n:3"}});
    // The row of blanks is dropped, while the nameless one stays as a conflict: 4 of 5.
    QCOMPARE(rows.size(), 4);
    // The seeding has marked the database as changed. Cleared here, the mark can only come from
    // the import.
    m_db->clearDirty();
    const XlsImportSummary summary = apply(rows);
    QCOMPARE(summary.created, 3);
    QCOMPARE(summary.stockedIn, 0);
    QCOMPARE(summary.skipped, 1);
    QVERIFY(m_db->isDirty());

    const QString goods = QStringLiteral("select %1 from storage_1 where BG_goodsName = '%2'");
    // In SQL a null joined with `||` makes the whole text null, so a match also shows that the
    // empty columns hold empty texts and not null.
    const QString columns = QStringLiteral("BG_goodsKind||'|'||BG_goodsCount||'|'||BG_purchasePrice||'|'||BG_salePrice||'|'||"
                                           "BG_averageCostPrice||'|'||BG_goodsQRCode||'|'||BG_goodsMark||'|'||"
                                           "BG_supplierName||'|'||BG_sortNum||'|'||BG_goodsStorageTime||'|'||BG_bg_createTime");
    // Whole numbers are stored without decimals, others with three. For new goods the average cost
    // is the purchase price.
    QCOMPARE(value(goods.arg(columns, "薯片")),
             QStringLiteral("零食|10|2.500|3|2.500|6901|备注|甲|0|2099.05.01 10:00|2099-05-01 10:00:00.000"));
    // Rows of one import share a single time: the three goods carry the same one, to the
    // millisecond.
    QCOMPARE(value(goods.arg(columns, "瓜子")),
             QStringLiteral("零食|2.500|4|6.250|4||||0|2099.05.01 10:00|2099-05-01 10:00:00.000"));
    // Cells missing from the row are stored as 0 or an empty text.
    QCOMPARE(value(goods.arg(columns, "纸巾")),
             QStringLiteral("日用|0|0|0|0||||0|2099.05.01 10:00|2099-05-01 10:00:00.000"));

    const QString record = QStringLiteral(
        "select BG_goodsKind||'|'||BG_goodsCount||'|'||BG_goodsPrice||'|'||BG_goodsQRCode||'|'||BG_goodsMark||'|'||"
        "BG_suppliersName||'|'||BG_goodsStorageTime||'|'||BG_bg_updateTime from statisticsStorage_1 where BG_goodsName = '%1'");
    // The record's price is the total of the row, with two decimals: 10 × 2.5 is written as 25.00.
    QCOMPARE(value(record.arg("薯片")), QStringLiteral("零食|10|25.00|6901|备注|甲|2099.05.01 10:00|2099-05-01 10:00:00.000"));
    QCOMPARE(value(record.arg("瓜子")), QStringLiteral("零食|2.500|10.00||||2099.05.01 10:00|2099-05-01 10:00:00.000"));
    // A row without a count still gets a record, with count 0 and price 0.00.
    QCOMPARE(value(record.arg("纸巾")), QStringLiteral("日用|0|0.00||||2099.05.01 10:00|2099-05-01 10:00:00.000"));
    // The conflict wrote nothing.
    QCOMPARE(value(QStringLiteral("select count(*) from statisticsStorage_1 where BG_goodsName = ''")), QStringLiteral("0"));
}

void TestXlsImportRepository::applyAddsToExistingGoods()
{
    // Cola: 10 at an average cost of 2. Without an average the purchase price counts.
    m_db->open().exec("update storage_1 set BG_averageCostPrice = '' where BG_goodsName = '雪碧' and BG_goodsKind = '零食'");
    // With the average blanked, this price of 4 is the old cost the new average is reckoned from.
    m_db->open().exec("update storage_1 set BG_purchasePrice = '4' where BG_goodsName = '雪碧' and BG_goodsKind = '零食'");
    const QList<XlsRow> rows = preview({{"饮料", "可乐", "n:10", "n:3", "", "n:5", "", "新供应商", "新备注"},
                                        {"零食", "雪碧", "n:1", "n:1", "", "", "690777"},
                                        {"饮料", "可乐", "n:5", "n:1"}});
    QCOMPARE(rows.at(0).status, XlsRowStatus::update);
    const XlsImportSummary summary = apply(rows);
    // Counts rows, not goods: cola is in the file twice.
    QCOMPARE(summary.stockedIn, 3);
    QCOMPARE(summary.created, 0);
    // Purchase price, sale price and mark come from the last row of the goods, even where it
    // leaves them blank. Cola therefore ends with sale price 0 and no mark, though its first row
    // gave 5 and 新备注.
    const QString goods = QStringLiteral(
        "select BG_goodsCount||'|'||BG_purchasePrice||'|'||BG_salePrice||'|'||BG_averageCostPrice||'|'||BG_goodsQRCode||'|'||"
        "BG_goodsMark||'|'||BG_supplierName||'|'||BG_bg_updateTime from storage_1 where BG_goodsName = '%1' and BG_goodsKind = '%2'");
    // 10 × 2 + 10 × 3 over 20 = 2.5; then 20 × 2.5 + 5 × 1 over 25 = 2.2. The empty
    // barcode keeps the stored one, the supplier stays.
    QCOMPARE(value(goods.arg("可乐", "饮料")), QStringLiteral("25|1|0|2.200|690001||老供应商|2099-05-01 10:00:00.000"));
    // (1 × 4 + 1 × 1) / 2 = 2.5; the barcode given replaces.
    QCOMPARE(value(goods.arg("雪碧", "零食")), QStringLiteral("2|1|0|2.500|690777|||2099-05-01 10:00:00.000"));
    // One record from the seeding and one for each of the two imported rows.
    QCOMPARE(value(QStringLiteral("select count(*) from statisticsStorage_1 where BG_goodsName = '可乐'")), QStringLiteral("3"));

    // Rows of one file that create a goods add up one after another.
    const XlsImportSummary twice = apply(preview({{"日用", "毛巾", "n:5", "n:1"}, {"日用", "毛巾", "n:7", "n:2"}}));
    // The preview marked both rows as new. The second finds the goods the first has just created
    // and is booked as stock in.
    QCOMPARE(twice.created, 1);
    QCOMPARE(twice.stockedIn, 1);
    // The average is (5 × 1 + 7 × 2) / 12 = 1.583. The clock stands still, but times have to rise,
    // so this second import is put one millisecond after the first.
    QCOMPARE(value(goods.arg("毛巾", "日用")), QStringLiteral("12|2|0|1.583||||2099-05-01 10:00:00.001"));
}

void TestXlsImportRepository::applyFollowsTheWarehouseAsItIsNow()
{
    const QList<XlsRow> rows = preview({{"饮料", "可乐", "n:2", "n:2"}, {"日用", "香皂", "n:3", "n:1"}});
    QCOMPARE(rows.at(0).status, XlsRowStatus::update);
    QCOMPARE(rows.at(1).status, XlsRowStatus::create);
    // Meanwhile the cola went and the soap came.
    m_db->open().exec("delete from storage_1 where BG_goodsName = '可乐'");
    WarehouseRepository(*m_db).addStockIn(QStringLiteral("日用"), QStringLiteral("香皂"), {}, 1, 1, 1, 2);
    // The rows still carry the status of the preview, now wrong for both. applyImport looks the
    // goods up again and does the opposite of each.
    const XlsImportSummary summary = apply(rows);
    QCOMPARE(summary.created, 1);
    QCOMPARE(summary.stockedIn, 1);
    // 2 and not 12: the goods is created anew, without the 10 that were deleted.
    QCOMPARE(value(QStringLiteral("select BG_goodsCount from storage_1 where BG_goodsName = '可乐'")), QStringLiteral("2"));
    // 1 stocked in meanwhile and 3 from the file. Taken at its previewed status, the soap would
    // have been created a second time.
    QCOMPARE(value(QStringLiteral("select BG_goodsCount from storage_1 where BG_goodsName = '香皂'")), QStringLiteral("4"));
}

void TestXlsImportRepository::applyKeepsBreakdownsInStep()
{
    const QList<XlsRow> rows = preview({{"乳品", "牛奶", "n:2", "n:5"}, {"乳品", "牛奶", "n:3", "n:5"}, {"服装", "帽子", "n:1", "n:8"}});
    apply(rows);
    // The milk's count is the sum of its batches; the cap's of its only specification.
    QCOMPARE(value(QStringLiteral("select BG_goodsCount from storage_1 where BG_goodsName = '牛奶'")), QStringLiteral("9"));
    // 4 seeded, then 2 and 3 imported. The goods' own count and the sum of its batches have to
    // agree, since both are stored.
    QCOMPARE(value(QStringLiteral("select sum(BG_goodsCount) from freshGoodsStorageList_1 where BG_goodsName = '牛奶'")),
             QStringLiteral("9"));
    // Each imported row opens a batch with an id of its own beside the seeded one; the two milk
    // rows are not merged.
    QCOMPARE(value(QStringLiteral("select count(distinct BG_freshGoodsId) from freshGoodsStorageList_1 where BG_goodsName = '牛奶'")),
             QStringLiteral("3"));
    QCOMPARE(value(QStringLiteral("select BG_goodsCount from storage_1 where BG_goodsName = '帽子'")), QStringLiteral("3"));
    // The count of a specification is stored a second time inside this text, so the import has to
    // rewrite it together with the goods' count.
    const QString specs = value(QStringLiteral("select BG_goodsParamsArr from storage_1 where BG_goodsName = '帽子'"));
    const QList<SpecItem> parsed = WarehouseRepository::_parseSpecParams(specs);
    QCOMPARE(parsed.size(), 1);
    QCOMPARE(parsed.first().count, 3.0);

    // A row that a preview never saw through: serial goods are refused at booking too.
    XlsRow serial;
    // Built by hand, without the conflict status a preview would have given it. The kind of goods
    // therefore has to be checked again while booking.
    serial.kind = QStringLiteral("数码");
    serial.name = QStringLiteral("手机");
    serial.count = 1;
    serial.sheetRow = 7;
    try {
        apply({serial});
        QFAIL("a serial goods was booked by count");
    } catch (const XlsImportError& error) {
        // Row number, kind and name come from the row itself and are put before the reason.
        QCOMPARE(error.message(), QStringLiteral("第 7 行（数码-手机）：序列号商品请在入库页按序列号入库"));
    }
    // For serial goods this column holds the serial numbers, so an unchanged A1 shows that nothing
    // was written.
    QCOMPARE(value(QStringLiteral("select BG_goodsQRCode from storage_1 where BG_goodsName = '手机'")), QStringLiteral("A1"));
}

void TestXlsImportRepository::applyIsAllOrNothing()
{
    // Gives the count as text, which is enough to compare before and after.
    const auto count = [this](const char* table) { return value(QStringLiteral("select count(*) from %1").arg(table)); };
    const QString goodsBefore = count("storage_1");
    const QString recordsBefore = count("statisticsStorage_1");
    const QString colaBefore = value(QStringLiteral("select BG_goodsCount from storage_1 where BG_goodsName = '可乐'"));
    // The database refuses the fourth row's record.
    m_db->open().exec("create trigger refuse before insert on statisticsStorage_1 when new.BG_goodsName = '坏' "
                      "begin select raise(abort, 'refused by the test'); end");
    // Sheet rows 2 to 6. When row 5 fails, the cola and 新品 are already written, the conflict is
    // passed over and the last row is still to come.
    const QList<XlsRow> rows = preview({{"饮料", "可乐", "n:5", "n:2"},
                                        {"零食", "新品", "n:1", "n:1"},
                                        {"零食", "可乐", "n:1"},
                                        {"零食", "坏", "n:1", "n:1"},
                                        {"零食", "后来", "n:1", "n:1"}});
    // Set back after the seeding, so that the check after the failure speaks for the import alone.
    m_db->clearDirty();
    try {
        apply(rows);
        QFAIL("the import reported success");
    } catch (const XlsImportError& error) {
        // Only the start is compared in full, as the database may add words of its own around the
        // trigger's text.
        QVERIFY2(error.message().startsWith(QStringLiteral("第 5 行（零食-坏）：")), qPrintable(error.message()));
        QVERIFY(error.message().contains(QStringLiteral("refused by the test")));
    }
    QCOMPARE(count("storage_1"), goodsBefore);
    QCOMPARE(count("statisticsStorage_1"), recordsBefore);
    QCOMPARE(value(QStringLiteral("select BG_goodsCount from storage_1 where BG_goodsName = '可乐'")), colaBefore);
    // A rolled back import has changed nothing, so it must not mark the database as changed
    // either.
    QVERIFY(!m_db->isDirty());
    // The connection is usable and the same rows book once the cause is gone.
    m_db->open().exec("drop trigger refuse");
    // The same list is used again: a failed import leaves the rows as they were. New are 新品, 坏 and
    // 后来.
    const XlsImportSummary summary = apply(rows);
    QCOMPARE(summary.created, 3);
    QCOMPARE(summary.stockedIn, 1);
    QCOMPARE(summary.skipped, 1);
}

void TestXlsImportRepository::templateReadsBack()
{
    const QByteArray bytes = XlsImportRepository::buildTemplate();
    // Spelled out just below, because both sheet checks compare with these two functions: a wrong
    // header would otherwise agree with itself.
    const QList<QStringList> expected{XlsImportRepository::templateHeaders(), XlsImportRepository::templateExample()};
    QCOMPARE(expected.at(0), (QStringList{"商品种类", "商品名", "数量", "进价", "总价", "售价", "商品码", "供应商", "备注"}));
    QCOMPARE(expected.at(1), (QStringList{"零食", "可乐", "10", "2.50", "25.00", "3.00", "6901234567890", "示例供应商", "示例备注"}));

    // The project's reader, cell by cell: text cells only, nothing else.
    XlsxReader reader;
    QVERIFY(reader.openData(bytes));
    QCOMPARE(reader.sheetNames(), QStringList{QStringLiteral("建库模板")});
    const std::optional<XlsxSheet> sheet = reader.sheet(0);
    QVERIFY(sheet);
    // Two rows of nine columns, with no cell beyond them.
    QCOMPARE(sheet->cells.size(), 18);
    for (int row = 1; row <= 2; ++row) {
        for (int column = 1; column <= 9; ++column) {
            // Rows and columns of the sheet count from 1, those of the list from 0.
            const XlsxCell* cell = sheet->cell(row, column);
            QVERIFY(cell);
            // The numbers are text as well, which keeps 2.50 and the long barcode exactly as
            // written.
            QCOMPARE(cell->type, XlsxCell::Type::String);
            QCOMPARE(cell->text, expected.at(row - 1).at(column - 1));
        }
    }

    // Python's zipfile and ElementTree, apart from the project's reader.
    const QString path = QDir(QDir::tempPath()).filePath(QStringLiteral("xls_template_%1.xlsx").arg(QCoreApplication::applicationPid()));
    // The process number in the name keeps test runs at the same time apart.
    QVERIFY(TestSupport::writeAll(path, bytes));
    // Prints the sheet names and, under references such as A1, the type and text of each cell. For
    // type `s` the stored value is an index and is looked up in the shared strings.
    static const char* script =
        "import json,sys,zipfile,xml.etree.ElementTree as ET\n"
        "m='{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'\n"
        "z=zipfile.ZipFile(sys.argv[1])\n"
        "names=[s.get('name') for s in ET.fromstring(z.read('xl/workbook.xml')).iter(m+'sheet')]\n"
        "ss=[''.join(t.text or '' for t in si.iter(m+'t')) for si in ET.fromstring(z.read('xl/sharedStrings.xml')).iter(m+'si')]\n"
        "cells={}\n"
        "for c in ET.fromstring(z.read('xl/worksheets/sheet1.xml')).iter(m+'c'):\n"
        "    v=c.find(m+'v'); t=c.get('t','')\n"
        "    cells[c.get('r')]=[t, ss[int(v.text)] if t=='s' else (v.text if v is not None else '')]\n"
        "print(json.dumps({'sheets':names,'cells':cells}))\n";
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    // Also false when python3 could not be started, so the test needs it on the search path.
    QVERIFY(python.waitForFinished(30000));
    // Removed before the comparisons, so that a failed one does not leave the file in the
    // temporary folder.
    QFile::remove(path);
    QCOMPARE(python.exitCode(), 0);
    const QJsonObject read = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    QCOMPARE(read.value("sheets").toVariant().toStringList(), QStringList{QStringLiteral("建库模板")});
    const QJsonObject cells = read.value("cells").toObject();
    QCOMPARE(cells.size(), 18);
    for (int row = 1; row <= 2; ++row) {
        for (int column = 1; column <= 9; ++column) {
            const QJsonArray cell = cells.value(XlsxTest::columnName(column) + QString::number(row)).toArray();
            // `s` is the type of a cell whose text is in the shared strings.
            QCOMPARE(cell.at(0).toString(), QStringLiteral("s"));
            QCOMPARE(cell.at(1).toString(), expected.at(row - 1).at(column - 1));
        }
    }

    // The template imports as its example says.
    const QList<XlsRow> rows = XlsImportRepository(*m_db).parsePreview(bytes, 2);
    QCOMPARE(rows.size(), 1);
    // Read for warehouse 2, which holds no cola. In warehouse 1 the example would be a conflict,
    // as cola is held there under 饮料.
    QCOMPARE(rows.first().status, XlsRowStatus::create);
    // All four are parsed from text cells, and the total is the 25.00 given in the example.
    QCOMPARE((QList<double>{rows.first().count, rows.first().purchasePrice, rows.first().totalPrice, rows.first().salePrice}),
             (QList<double>{10, 2.5, 25, 3}));
}

void TestXlsImportRepository::listModel()
{
    XlsRowListModel model;
    // Watches the model's signals and answers through each change below and reports a breach as a
    // test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QList<XlsRow> rows = preview({{"零食", "薯片", "n:10", "n:2.5", "", "n:3"}, {"饮料", "可乐", "n:1.234", "n:2"}, {"零食", "", "n:1"}});
    model.setRows(rows);
    QCOMPARE(model.rowCount(), 3);
    const auto at = [&model](int row, int role) { return model.data(model.index(row, 0), role).toString(); };
    QCOMPARE(at(0, XlsRowListModel::TitleRole), QStringLiteral("零食-薯片"));
    // Whole numbers show without decimals, others with two: 薯片 has 2.50 beside 10 and 3.
    QCOMPARE(at(0, XlsRowListModel::SubtitleRole), QStringLiteral("数量 10  进价 2.50  售价 3"));
    QCOMPARE(at(0, XlsRowListModel::BadgeRole), QStringLiteral("新增"));
    // 1.234 is shortened to 1.23 for display only; the row keeps its value.
    QCOMPARE(at(1, XlsRowListModel::SubtitleRole), QStringLiteral("数量 1.23  进价 2  售价 0"));
    // The status role gives the name of the status for QML to compare with, the badge role the
    // word for the user.
    QCOMPARE(at(1, XlsRowListModel::StatusRole), QStringLiteral("update"));
    QCOMPARE(at(1, XlsRowListModel::BadgeRole), QStringLiteral("入库"));
    // The reason of a conflict is put behind the numbers, after a dot; rows without a message get
    // neither.
    QCOMPARE(at(2, XlsRowListModel::SubtitleRole), QStringLiteral("数量 1  进价 0  售价 0  ·  缺少商品名"));
    QCOMPARE(at(2, XlsRowListModel::BadgeRole), QStringLiteral("冲突"));
    // Emptying a filled model is the step where wrong removal signals would show in the tester.
    model.setRows({});
    QCOMPARE(model.rowCount(), 0);
}

// No window is involved, so the test runs without a display.
QTEST_GUILESS_MAIN(TestXlsImportRepository)
#include "tst_xls_import_repository.moc"
