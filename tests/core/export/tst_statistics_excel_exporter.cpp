/*
 * Exports stock records to an Excel workbook and checks the result from the file name down to
 * single cells and picture bytes. The smaller tests call the exporter's static helpers for naming,
 * image detection and download, with a local PictureServer playing well-behaved and broken peers.
 * The larger ones run exportRecords with a fixed clock, short timeouts and temporary folders, then
 * open the file with XlsxReader, with the separate XlsxTest::readBack, or with both. In the sheet,
 * row 1 holds the title, row 2 is empty, row 3 has the headers and the records start at row 4.
 */
#include "core/export/picture_server.h"
#include "export/statistics_excel_exporter.h"
#include "export/xlsx_reader.h"
#include "support/api_test_support.h"
#include "support/test_support.h"
#include "support/xlsx_test_support.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using TestSupport::await;

namespace {

// One fixed moment makes names and the export time line predictable: it appears as
// 20240305_070809. Its single-digit parts also show that zeros are padded in.
const QDateTime kExportTime(QDate(2024, 3, 5), QTime(7, 8, 9));
// Drawings measure in EMU, 914400 to the inch; at 96 pixels to the inch that makes 9525 for each
// pixel.
constexpr qint64 kEmuPerPixel = 9525;

// Short enough that a silent peer costs a second, long enough for a loaded machine.
const StatisticsExcelExporter::Timeouts kTestTimeouts {std::chrono::milliseconds(1000),
                                                       std::chrono::milliseconds(1000),
                                                       std::chrono::milliseconds(1000)};

// Sets only the kind, name and image address; tests fill in further fields where they matter.
WarehouseRecord record(const QString& name, const QString& imageUrl = {})
{
    WarehouseRecord r;
    r.goodsKind = QStringLiteral("饮料");
    r.goodsName = name;
    r.imageUrl = imageUrl;
    return r;
}

// The shared setup for exports. The folder list is tried in order, and tests pass only folders
// inside their own temporary directory.
StatisticsExcelExporter::Options options(const QStringList& folders)
{
    StatisticsExcelExporter::Options o;
    o.folders = folders;
    o.clock = [] { return kExportTime; };
    o.timeouts = kTestTimeouts;
    return o;
}

} // namespace

class TestStatisticsExcelExporter : public QObject {
    Q_OBJECT

private slots:
    void fileNames_data();
    void fileNames();
    void supportedImages_data();
    void supportedImages();
    void downloads_data();
    void downloads();
    void workbookReadsBackCellByCell();
    void unitColumnOnlyWhenAsked_data();
    void unitColumnOnlyWhenAsked();
    void folders_data();
    void folders();
    void sameSecondOverwrites();
};

// Each run of characters that can't stand in a file name, white space included, becomes one
// underscore. The title then sits between a fixed prefix and the time stamp.
void TestStatisticsExcelExporter::fileNames_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("expected");
    QTest::newRow("space and slash") << "库存 统计/A" << kExportTime << "零售货栈通-库存_统计_A-20240305_070809";
    QTest::newRow("hyphen kept") << "Stock-In Stats" << kExportTime << "零售货栈通-Stock-In_Stats-20240305_070809";
    QTest::newRow("one run, one underscore") << "a\\/:*?\"<>| \t\nb" << kExportTime << "零售货栈通-a_b-20240305_070809";
    // Blanks at either end are replaced and not trimmed, so " a:b " becomes "_a_b_".
    QTest::newRow("separate runs") << " a:b " << kExportTime << "零售货栈通-_a_b_-20240305_070809";
    // An empty title leaves both hyphens standing next to each other.
    QTest::newRow("empty title") << "" << kExportTime << "零售货栈通--20240305_070809";
    QTest::newRow("zero padded") << "出库" << QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5))
                                 << "零售货栈通-出库-20250102_030405";
}

void TestStatisticsExcelExporter::fileNames()
{
    QFETCH(QString, title);
    QFETCH(QDateTime, time);
    QTEST(StatisticsExcelExporter::_fileName(title, time), "expected");
}

// The decision rests on the leading bytes alone: all eight of the PNG signature, or the first two
// of a JPEG. The lengths are given explicitly so that the shortened rows end exactly where
// intended.
void TestStatisticsExcelExporter::supportedImages_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("supported");
    QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1a\n", 8) << true;
    QTest::newRow("png cut short") << QByteArray("\x89PNG\r\n\x1a", 7) << false;
    QTest::newRow("png, wrong letter") << QByteArray("\x89PNF\r\n\x1a\n", 8) << false;
    QTest::newRow("jpeg") << QByteArray("\xFF\xD8", 2) << true;
    QTest::newRow("jpeg cut short") << QByteArray("\xFF", 1) << false;
    // A GIF is a proper picture, but not of a kind the exporter accepts.
    QTest::newRow("gif") << PictureServer::gif() << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestStatisticsExcelExporter::supportedImages()
{
    QFETCH(QByteArray, bytes);
    QTEST(StatisticsExcelExporter::_isSupportedImage(bytes), "supported");
}

// An empty expected value means that the download must give no picture at all.
void TestStatisticsExcelExporter::downloads_data()
{
    QTest::addColumn<QString>("path"); // joined to the server's address when it starts with "/"
    QTest::addColumn<QByteArray>("expected");
    const QByteArray png = PictureServer::png(4, 4);
    // A real PNG filled up with 'x' to exactly the limit. The signature at the front still marks
    // it as a PNG, so size alone decides between this row and those one byte larger.
    const QByteArray atLimit = png + QByteArray(StatisticsExcelExporter::kMaxImageBytes - png.size(), 'x');
    QTest::newRow("png") << "/a.png" << png;
    QTest::newRow("padded address") << " /a.png " << png;
    QTest::newRow("jpeg") << "/a.jpg" << PictureServer::jpeg(4, 4);
    QTest::newRow("exactly the limit") << "/limit.png" << atLimit;
    QTest::newRow("one byte over, declared") << "/over.png" << QByteArray();
    // Without a declared length the excess shows only while the data arrives, so this row needs a
    // different check in the exporter than the one above.
    QTest::newRow("one byte over, streamed") << "/over-streamed.png" << QByteArray();
    // No route is registered for this path, so the server has nothing to serve.
    QTest::newRow("404") << "/missing.png" << QByteArray();
    // The body is a valid PNG, so only the status can be the reason to drop it.
    QTest::newRow("500 with a picture") << "/error.png" << QByteArray();
    QTest::newRow("gif") << "/a.gif" << QByteArray();
    QTest::newRow("never answers") << "/silent.png" << QByteArray();
    QTest::newRow("stops halfway") << "/stalls.png" << QByteArray();
    QTest::newRow("relative") << "images/a.png" << QByteArray();
    QTest::newRow("no host") << "http:///a.png" << QByteArray();
    QTest::newRow("not http") << "ftp://127.0.0.1/a.png" << QByteArray();
    QTest::newRow("nothing listening") << "closed" << QByteArray();
}

void TestStatisticsExcelExporter::downloads()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, expected);
    PictureServer server;
    QVERIFY(server.listening());
    const QByteArray png = PictureServer::png(4, 4);
    const QByteArray atLimit = png + QByteArray(StatisticsExcelExporter::kMaxImageBytes - png.size(), 'x');
    server.route("/a.png", {.body = png});
    server.route("/a.jpg", {.body = PictureServer::jpeg(4, 4)});
    server.route("/limit.png", {.body = atLimit});
    // The same body is served twice with one byte too many, here with its length declared and
    // below without it.
    server.route("/over.png", {.body = atLimit + 'x'});
    server.route("/over-streamed.png", {.body = atLimit + 'x', .contentLength = false});
    server.route("/error.png", {.status = "500 Internal Server Error", .body = png});
    server.route("/a.gif", {.body = PictureServer::gif()});
    server.route("/silent.png", {.silent = true});
    // The answer begins but never completes; a partial picture must count as none, and the timeout
    // must end the wait.
    server.route("/stalls.png", {.body = png, .stallAfter = 10});

    QString url = path;
    // The server's address goes in front of the slash and the surrounding blanks stay. For "
    // /a.png " the slash is at 1, so the blank before it comes first, then the address and "/a.png
    // ". Trimming is thus left to the exporter.
    if (path.trimmed().startsWith(QLatin1Char('/'))) {
        const qsizetype slash = path.indexOf(QLatin1Char('/'));
        url = path.left(slash) + server.url(path.mid(slash));
    }
    // Port 0 lets the system choose a free port. The listener is destroyed at the end of this
    // block, which leaves an address where nothing answers.
    if (path == QLatin1String("closed")) {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        url = QStringLiteral("http://127.0.0.1:%1/a.png").arg(closed.serverPort());
    }
    QNetworkAccessManager network;
    const auto bytes = await(StatisticsExcelExporter::_downloadImage(network, url, kTestTimeouts));
    // Sizes are compared first, so that a mismatch near the limit shows as two numbers and not as
    // a dump of bytes.
    QCOMPARE(bytes.value_or(QByteArray()).size(), expected.size());
    QCOMPARE(bytes.value_or(QByteArray()), expected);
    // A failure must come back as no value, not as an empty picture.
    QCOMPARE(bytes.has_value(), !expected.isEmpty());
}

// One export with a row for each way a picture can be found or missed, read back in full. Pictures
// that can't be had must neither stop the export nor disturb the other rows.
void TestStatisticsExcelExporter::workbookReadsBackCellByCell()
{
    PictureServer server;
    QVERIFY(server.listening());
    // Not square and at 144 dpi: the scale must come from the picture's own size and resolution.
    const QByteArray png = PictureServer::png(96, 64, 5669);
    const QByteArray jpeg = PictureServer::jpeg(30, 20);
    const QByteArray iconPng = PictureServer::png(48, 48);
    server.route("/cola.png", {.body = png});
    server.route("/anim.gif", {.body = PictureServer::gif()});
    server.route("/silent.png", {.silent = true});
    QTemporaryDir dir;
    const QString localJpeg = dir.filePath(QStringLiteral("local.jpg"));
    const QString icon = dir.filePath(QStringLiteral("icon.png"));
    QVERIFY(TestSupport::writeAll(localJpeg, jpeg));
    QVERIFY(TestSupport::writeAll(icon, iconPng));

    // Pairs a record with the picture bytes its row should show.
    struct Row {
        WarehouseRecord record;
        QByteArray picture; // empty: "无图标"
    };
    // The position decides the sheet row: index i lands in row 4 + i, so index 5 is row 9. The
    // first five rows end without a picture, each for another reason, and the last three get one
    // from the server, a local file and the synced icon.
    QList<Row> rows {
        {record(QStringLiteral("无地址")), {}},
        {record(QStringLiteral("相对地址"), QStringLiteral("images/cola.png")), {}},
        {record(QStringLiteral("不存在"), server.url("/missing.png")), {}},
        {record(QStringLiteral("动图"), server.url("/anim.gif")), {}},
        {record(QStringLiteral("不应答"), server.url("/silent.png")), {}},
        {record(QStringLiteral("可乐"), server.url("/cola.png")), png},
        {record(QStringLiteral("本机文件"), QUrl::fromLocalFile(localJpeg).toString()), jpeg},
        // The synced icon wins over an address that would fail.
        {record(QStringLiteral("有图标"), server.url("/missing.png")), iconPng},
    };
    // The record with each text field filled in. It is changed through a reference into the list,
    // so nothing may be added to rows while that is in use, and the changes must come before the
    // records are copied below.
    WarehouseRecord& full = rows[5].record;
    full.count = 12;
    full.price = 3.5;
    full.party = QStringLiteral("供应商甲");
    full.qrCode = QStringLiteral("6901234567890");
    full.time = QStringLiteral("2024-03-01 10:00:00");
    full.mark = QStringLiteral("冷藏");
    // A negative fraction and a large round value, which would show a lost sign or a number turned
    // into text.
    rows[0].record.count = -2.25;
    rows[0].record.price = 1e6;

    QList<WarehouseRecord> records;
    for (const Row& row : rows)
        records.append(row.record);
    // The downloads folder does not exist yet; the exporter has to make it.
    StatisticsExcelExporter::Options o = options({dir.filePath(QStringLiteral("downloads"))});
    // Gives a local path for one record only. For the others it returns no value, which leaves the
    // exporter to use the record's own address.
    o.localImage = [icon](const WarehouseRecord& r) -> std::optional<QString> {
        if (r.goodsName == QStringLiteral("有图标"))
            return icon;
        return std::nullopt;
    };
    const StatisticsExportResult result =
        await(StatisticsExcelExporter(o).exportRecords(records, QStringLiteral("库存统计")));
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.path, dir.filePath(QStringLiteral("downloads/零售货栈通-库存统计-20240305_070809.xlsx")));

    XlsxReader reader;
    QVERIFY2(reader.open(result.path), qPrintable(reader.error()));
    QCOMPARE(reader.sheetNames(), QStringList {QStringLiteral("统计")});
    const auto sheet = reader.sheet(0);
    QVERIFY2(sheet, qPrintable(reader.error()));

    // Rows and columns count from 1, as in the sheet. The cell must exist and be stored as text,
    // so a number that merely looks the same would fail.
    const auto expectText = [&](int r, int c, const QString& text, bool bold) {
        const XlsxCell* cell = sheet->cell(r, c);
        QVERIFY2(cell, qPrintable(QStringLiteral("no cell at %1,%2").arg(r).arg(c)));
        QCOMPARE(cell->type, XlsxCell::Type::String);
        QCOMPARE(cell->text, text);
        QCOMPARE(cell->bold, bold);
    };
    expectText(1, 1, QStringLiteral("库存统计"), true);
    expectText(1, 2, QStringLiteral("导出时间: 20240305_070809"), true);
    // Row 2 separates the title from the headers and must hold no cells at all, not even empty
    // ones.
    for (int c = 1; c <= 9; ++c)
        QVERIFY(!sheet->cell(2, c));
    const QStringList headers {"商品图标", "商品种类", "商品名称", "数量", "金额", "客户/供应商", "商品码", "更新时间", "备注"};
    for (int c = 1; c <= 9; ++c)
        expectText(3, c, headers.at(c - 1), true);
    QCOMPARE(sheet->rowHeights.value(3), 28.0);

    // Widths as stored: the character count plus the writer's fixed padding.
    const QList<double> widths {20, 24, 24, 20, 20, 30, 30, 30, 30};
    for (int c = 1; c <= 9; ++c) {
        QVERIFY2(sheet->columnWidths.contains(c), qPrintable(QString::number(c)));
        // Rounding down removes the fraction added by the padding, so the stored width can be
        // compared with the plain character count.
        QCOMPARE(std::floor(sheet->columnWidths.value(c)), widths.at(c - 1));
    }

    // Sheet row to picture bytes, collected while the rows are checked and compared with the
    // drawings afterwards.
    QMap<int, QByteArray> expectedPictures;
    for (int i = 0; i < rows.size(); ++i) {
        // The records follow the title, the empty row and the headers.
        const int r = 4 + i;
        const WarehouseRecord& rec = rows.at(i).record;
        QCOMPARE(sheet->rowHeights.value(r), 56.0);
        if (rows.at(i).picture.isEmpty()) {
            expectText(r, 1, QStringLiteral("无图标"), false);
        } else {
            // A row with a picture must not show the placeholder text behind it.
            QCOMPARE(sheet->text(r, 1), QString());
            expectedPictures.insert(r, rows.at(i).picture);
        }
        expectText(r, 2, rec.goodsKind, false);
        expectText(r, 3, rec.goodsName, false);
        // Count and price must be number cells in each row, so that a spreadsheet can calculate
        // with them. Unlike the optional texts below, they may not be missing.
        for (const auto& [c, value] : {std::pair {4, rec.count}, std::pair {5, rec.price}}) {
            const XlsxCell* cell = sheet->cell(r, c);
            QVERIFY(cell);
            QCOMPARE(cell->type, XlsxCell::Type::Number);
            QCOMPARE(cell->number, value);
        }
        // Empty texts leave no cell.
        QCOMPARE(sheet->text(r, 6), rec.party);
        QCOMPARE(sheet->text(r, 7), rec.qrCode);
        QCOMPARE(sheet->text(r, 8), rec.time);
        QCOMPARE(sheet->text(r, 9), rec.mark);
    }
    // Eight records end at row 11; anything beyond that would be a stray row.
    QCOMPARE(sheet->lastRow(), 3 + int(rows.size()));

    // Each picture in its row's first column, 48 × 48 pixels, with the bytes as received.
    QCOMPARE(sheet->pictures.size(), expectedPictures.size());
    for (const XlsxPicture& picture : sheet->pictures) {
        QVERIFY2(expectedPictures.contains(picture.row), qPrintable(QString::number(picture.row)));
        QCOMPARE(picture.column, 1);
        // The source pictures are 96 × 64, 30 × 20 and 48 × 48, yet each must fill the same
        // square. The width and height therefore have to be scaled separately.
        QCOMPARE(picture.widthEmu, 48 * kEmuPerPixel);
        QCOMPARE(picture.heightEmu, 48 * kEmuPerPixel);
        QCOMPARE(reader.entry(picture.media).value_or(QByteArray()), expectedPictures.value(picture.row));
    }
    // As many media entries as pictures, so the rejected GIF and failed downloads leave nothing in
    // the package. One drawing holds them all.
    QCOMPARE(reader.mediaEntries().size(), expectedPictures.size());
    QCOMPARE(reader.drawingEntries().size(), 1);

    // Another reader agrees, and numbers are stored as numbers.
    const QJsonObject python = XlsxTest::readBack(result.path);
    // Cells are keyed by reference such as "C9". Each value is an array with the cell type at 0
    // and its content at 1.
    const QJsonObject cells = python.value(QStringLiteral("cells")).toObject();
    QCOMPARE(cells.value(QStringLiteral("A1")).toArray().at(1).toString(), QStringLiteral("库存统计"));
    QCOMPARE(cells.value(QStringLiteral("B1")).toArray().at(1).toString(), QStringLiteral("导出时间: 20240305_070809"));
    QCOMPARE(cells.value(QStringLiteral("F3")).toArray().at(1).toString(), QStringLiteral("客户/供应商"));
    QCOMPARE(cells.value(QStringLiteral("C9")).toArray().at(1).toString(), QStringLiteral("可乐"));
    QCOMPARE(cells.value(QStringLiteral("A4")).toArray().at(1).toString(), QStringLiteral("无图标"));
    // Row 9 has a picture in its first column, so there is no cell beneath it.
    QVERIFY(!cells.contains(QStringLiteral("A9")));
    for (const auto& [ref, value] : {std::pair {"D9", 12.0}, std::pair {"E9", 3.5}, std::pair {"D4", -2.25},
                                     std::pair {"E4", 1e6}}) {
        const QJsonArray cell = cells.value(QLatin1String(ref)).toArray();
        // In the workbook format a cell without a type is a number, and "n" says so explicitly;
        // both are accepted. A number stored as text would carry another type.
        QVERIFY2(cell.at(0).toString().isEmpty() || cell.at(0).toString() == QLatin1String("n"), ref);
        QCOMPARE(cell.at(1).toString().toDouble(), value);
    }
    QCOMPARE(python.value(QStringLiteral("media")).toArray().size(), expectedPictures.size());
}

void TestStatisticsExcelExporter::unitColumnOnlyWhenAsked_data()
{
    QTest::addColumn<bool>("unitColumn");
    QTest::newRow("as before") << false;
    QTest::newRow("with units") << true;
}

// Four records in rows 4 to 7 cover the cases for the unit: a first unit only, weighed goods
// without a unit, nothing at all, and two units. The same records are exported with the column on
// and off.
void TestStatisticsExcelExporter::unitColumnOnlyWhenAsked()
{
    QFETCH(bool, unitColumn);
    QTemporaryDir dir;
    QList<WarehouseRecord> records {record(QStringLiteral("可乐")), record(QStringLiteral("大米")),
                                    record(QStringLiteral("火柴")), record(QStringLiteral("雪碧"))};
    records[0].firstUnit = QStringLiteral("箱");
    // 1 箱 = 24 罐: counted in cans.
    records[3].firstUnit = QStringLiteral("箱");
    records[3].secondUnit = QStringLiteral("罐");
    records[0].mark = QStringLiteral("冷藏");
    records[1].isWeighed = true;
    StatisticsExcelExporter::Options o = options({dir.path()});
    o.unitColumn = unitColumn;
    // Set in both cases, which shows that the weight unit alone does not bring the column out.
    o.weightUnit = QStringLiteral("斤");
    const StatisticsExportResult result =
        await(StatisticsExcelExporter(o).exportRecords(records, QStringLiteral("库存统计")));
    QVERIFY2(result.ok(), qPrintable(result.error));
    const QJsonObject cells = XlsxTest::readBack(result.path).value(QStringLiteral("cells")).toObject();
    // Without this check an unreadable workbook would pass the search for column J below, since an
    // empty object has no such keys.
    QVERIFY(!cells.isEmpty());
    // The other columns stay where they were.
    QCOMPARE(cells.value(QStringLiteral("I3")).toArray().at(1).toString(), QStringLiteral("备注"));
    QCOMPARE(cells.value(QStringLiteral("I4")).toArray().at(1).toString(), QStringLiteral("冷藏"));
    QCOMPARE(cells.value(QStringLiteral("C5")).toArray().at(1).toString(), QStringLiteral("大米"));
    // A missing cell reads as an empty string here, which is why the cell that must not exist is
    // checked with contains instead.
    const auto textAt = [&cells](const char* ref) { return cells.value(QLatin1String(ref)).toArray().at(1).toString(); };
    if (!unitColumn) {
        // Looks at each cell and not just the header, so a unit that slipped in below a missing
        // heading is found too.
        for (auto it = cells.constBegin(); it != cells.constEnd(); ++it)
            QVERIFY2(!it.key().startsWith(QLatin1Char('J')), qPrintable(it.key()));
        return;
    }
    QCOMPARE(textAt("J3"), QStringLiteral("单位"));
    QCOMPARE(textAt("J4"), QStringLiteral("箱"));
    // Weighed goods without a unit of their own read in the weight unit; others leave the cell empty.
    QCOMPARE(textAt("J5"), QStringLiteral("斤"));
    QVERIFY(!cells.contains(QStringLiteral("J6")));
    // With two units the second one is shown, because that is the one the count is in.
    QCOMPARE(textAt("J7"), QStringLiteral("罐"));
}

// usable is an index into the folder list built by the test: the folders before it are blocked and
// the export should land in that one.
void TestStatisticsExcelExporter::folders_data()
{
    QTest::addColumn<int>("usable"); // the first folder that can be written; -1 none
    QTest::newRow("downloads, made with its parents") << 0;
    QTest::newRow("downloads blocked: documents") << 1;
    QTest::newRow("documents blocked too: temporary") << 2;
    QTest::newRow("nothing writable") << -1;
}

// The exporter must fall through the list to the first folder it can write to, and report an error
// only when none is left.
void TestStatisticsExcelExporter::folders()
{
    QFETCH(int, usable);
    QTemporaryDir dir;
    // A plain file where a folder's parent should be: running as root, permissions would not stop a write.
    QVERIFY(TestSupport::writeAll(dir.filePath(QStringLiteral("blocked")), "not a folder"));
    QStringList folders;
    const QStringList names {QStringLiteral("Downloads"), QStringLiteral("Documents"), QStringLiteral("tmp")};
    for (int i = 0; i < names.size(); ++i) {
        // With usable at 1 the first folder is blocked and the other two are free, so landing in
        // the third would be wrong as well. With -1 each one is blocked.
        const bool blocked = usable < 0 || i < usable;
        // "new/parent" does not exist either, so a free folder becomes usable only if the exporter
        // creates the whole chain.
        folders.append(dir.filePath((blocked ? QStringLiteral("blocked/") : QStringLiteral("new/parent/")) + names.at(i)));
    }

    const StatisticsExportResult result =
        await(StatisticsExcelExporter(options(folders)).exportRecords({record(QStringLiteral("可乐"))}, QStringLiteral("入库")));
    if (usable < 0) {
        QVERIFY(!result.ok());
        QCOMPARE(result.error, QStringLiteral("无法写入导出文件（下载/文档/临时目录均不可写）"));
        // A failed export must not name a file, or a caller could try to open it.
        QCOMPARE(result.path, QString());
        return;
    }
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.path, QDir(folders.at(usable)).filePath(QStringLiteral("零售货栈通-入库-20240305_070809.xlsx")));
    // Only the finished file: the write went through a temporary one.
    QCOMPARE(QDir(folders.at(usable)).entryList(QDir::Files | QDir::Hidden),
             QStringList {QFileInfo(result.path).fileName()});
    XlsxReader reader;
    QVERIFY2(reader.open(result.path), qPrintable(reader.error()));
    // Row 4, column 3 is the name of the first record, which shows that the fallback folder
    // received a complete workbook.
    QCOMPARE(reader.sheet(0).value_or(XlsxSheet {}).text(4, 3), QStringLiteral("可乐"));
}

// The clock stands still, so two exports with the same title get the same name. The later one must
// replace the earlier without an error.
void TestStatisticsExcelExporter::sameSecondOverwrites()
{
    QTemporaryDir dir;
    // One exporter serves both calls, which also shows that an export leaves nothing behind in it
    // that disturbs the next.
    const StatisticsExcelExporter exporter(options({dir.path()}));
    const auto first = await(exporter.exportRecords({record(QStringLiteral("第一次"))}, QStringLiteral("统计")));
    const auto second = await(exporter.exportRecords({record(QStringLiteral("第二次"))}, QStringLiteral("统计")));
    QVERIFY2(first.ok() && second.ok(), qPrintable(first.error + second.error));
    QCOMPARE(second.path, first.path);
    XlsxReader reader;
    QVERIFY2(reader.open(second.path), qPrintable(reader.error()));
    // The second name in the cell proves that the file was really rewritten; equal paths alone
    // would not.
    QCOMPARE(reader.sheet(0).value_or(XlsxSheet {}).text(4, 3), QStringLiteral("第二次"));
    // Hidden files are counted too, so neither a numbered copy nor a leftover temporary file goes
    // unnoticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// The downloads need an event loop, which a plain core application provides; no display is
// required.
QTEST_GUILESS_MAIN(TestStatisticsExcelExporter)
#include "tst_statistics_excel_exporter.moc"
