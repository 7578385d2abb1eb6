/*
 * Exports warehouse records, with a picture per row, as an xlsx file. exportRecords() hands copies
 * of everything to the static coroutine run(), which first collects the pictures one after another
 * through pictureFor(), then builds the workbook in a temporary folder, and finally writes the
 * bytes to the first folder that takes them. Pictures and records are matched by index, so a
 * picture that could not be had still occupies an empty entry. Before a picture is placed, its
 * header is parsed for size and resolution, because the scale in the sheet depends on both. The
 * time stamp, free-name and file-writing helpers are static and also serve other exports.
 */
#include "export/statistics_excel_exporter.h"

#include "export/xlsx_workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>

#include <xlsxwriter.h>

#include <memory>
#include <stdexcept>
#include <utility>

Q_LOGGING_CATEGORY(lcExcelExport, "stockmere.export.excel")

namespace {

quint32 bigEndian32(const QByteArray& bytes, qsizetype at)
{
    // Through quint8 first, since a plain char of 0x80 or more may be negative and would spread
    // its sign over the upper bits. The bytes 00 00 01 2C give 300. The caller makes sure that
    // four bytes exist at `at`.
    const auto b = [&](qsizetype i) { return quint32(quint8(bytes.at(at + i))); };
    return (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3);
}

quint16 bigEndian16(const QByteArray& bytes, qsizetype at)
{
    return quint16((quint8(bytes.at(at)) << 8) | quint8(bytes.at(at + 1)));
}

// Chunk by chunk, as the workbook's writer reads a PNG: IHDR gives the size, pHYs the resolution.
std::optional<StatisticsExcelExporter::ImageGeometry> pngGeometry(const QByteArray& bytes)
{
    StatisticsExcelExporter::ImageGeometry geometry;
    bool sized = false;
    // The PNG signature takes eight bytes; the first chunk follows it.
    qsizetype at = 8;
    while (at + 8 <= bytes.size()) {
        // Kept in 64 bits, so a length field of 2^31 or more stays positive and fails the size
        // test below.
        const qint64 length = bigEndian32(bytes, at);
        const QByteArray type = bytes.mid(at + 4, 4);
        const qsizetype data = at + 8;
        // A chunk that claims more bytes than are left ends the walk; a size already found still
        // counts.
        if (length > bytes.size() - data)
            break;
        if (type == "IHDR" && length >= 8) {
            // A side of 2^31 or more turns negative in the cast and is then refused by isEmpty()
            // after the loop.
            geometry.pixels = QSize(int(bigEndian32(bytes, data)), int(bigEndian32(bytes, data + 4)));
            sized = true;
        } else if (type == "pHYs" && length >= 9 && quint8(bytes.at(data + 8)) == 1) {
            // Pixels per metre to pixels per inch.
            const double x = bigEndian32(bytes, data) * 0.0254;
            const double y = bigEndian32(bytes, data + 4) * 0.0254;
            // Both axes or neither: a zero on one side leaves the 96 dpi default on both. 2835
            // pixels per metre come out at about 72 dpi.
            if (x > 0 && y > 0) {
                geometry.xDpi = x;
                geometry.yDpi = y;
            }
        } else if (type == "IEND" || type == "IDAT") {
            // The format puts pHYs before the image data, so nothing of use follows.
            break;
        }
        // The length covers the data alone. An IHDR at 8 with 13 bytes has its data at 16, and the
        // next chunk starts at 16 + 13 + 4 = 33.
        at = data + length + 4; // past the CRC
    }
    if (!sized || geometry.pixels.isEmpty())
        return std::nullopt;
    return geometry;
}

// Marker by marker: a start-of-frame gives the size, the JFIF header the resolution.
std::optional<StatisticsExcelExporter::ImageGeometry> jpegGeometry(const QByteArray& bytes)
{
    StatisticsExcelExporter::ImageGeometry geometry;
    // Past the two-byte start-of-image marker, which has no length field.
    qsizetype at = 2;
    while (at + 4 <= bytes.size()) {
        if (quint8(bytes.at(at)) != 0xFF)
            return std::nullopt;
        const quint8 marker = quint8(bytes.at(at + 1));
        if (marker == 0xFF) { // fill byte
            // Only one byte on, as the second 0xFF may itself begin the real marker.
            ++at;
            continue;
        }
        const quint16 length = bigEndian16(bytes, at + 2);
        const qsizetype data = at + 4;
        // The length counts its own two bytes, so less than 2 is malformed and the data is length
        // - 2 bytes long.
        if (length < 2 || data + length - 2 > bytes.size())
            return std::nullopt;
        if (marker == 0xE0 && length >= 16 && bytes.mid(data, 5) == QByteArray("JFIF\0", 5)) {
            const quint8 units = quint8(bytes.at(data + 7));
            const double x = bigEndian16(bytes, data + 8);
            const double y = bigEndian16(bytes, data + 10);
            // Unit 1 is dots per inch and unit 2 dots per centimetre, so 118 becomes about 300
            // dpi. With any other unit the two numbers give only a pixel aspect ratio, and the
            // default resolution stays.
            const double perInch = units == 1 ? 1.0 : units == 2 ? 2.54 : 0.0;
            if (perInch > 0 && x > 0 && y > 0) {
                geometry.xDpi = x * perInch;
                geometry.yDpi = y * perInch;
            }
        }
        // C4, C8 and CC lie inside the start-of-frame range but are no frames: Huffman tables, a
        // reserved code and arithmetic-coding settings.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && length >= 7) {
            // After one byte of sample precision the height comes first, then the width. The
            // length test above guarantees these five bytes.
            geometry.pixels = QSize(bigEndian16(bytes, data + 3), bigEndian16(bytes, data + 1));
            return geometry.pixels.isEmpty() ? std::nullopt : std::optional(geometry);
        }
        if (marker == 0xDA) // image data follows; no frame header came first
            return std::nullopt;
        // The same as at + 2 + length: a segment at 2 with length 16 is followed by one at 20.
        at = data + length - 2;
    }
    return std::nullopt;
}

} // namespace

StatisticsExcelExporter::StatisticsExcelExporter(Options options) : m_options(std::move(options))
{
    // Filled in once here, so run() can count on a callable clock and on the default folders when
    // none were given.
    if (m_options.folders.isEmpty())
        m_options.folders = defaultFolders();
    if (!m_options.clock)
        m_options.clock = [] { return QDateTime::currentDateTime(); };
}

QStringList StatisticsExcelExporter::defaultFolders()
{
    QStringList folders;
    // On the tablets the documents location is the application's own folder.
    for (const auto location : {QStandardPaths::DownloadLocation, QStandardPaths::DocumentsLocation,
                                QStandardPaths::TempLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        if (!folder.isEmpty())
            folders.append(folder);
    }
    return folders;
}

// Used for the sheet's export time and for file names, hence no colons or spaces. A UTC time is
// converted to local time first.
QString StatisticsExcelExporter::timeStamp(const QDateTime& time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

QString StatisticsExcelExporter::_fileName(const QString& title, const QDateTime& time)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\s]+"));
    // A whole run becomes one underscore: "a/b: c" gives "a_b_c".
    QString safe = title;
    safe.replace(unsafe, QStringLiteral("_"));
    return kFilePrefix + safe + QLatin1Char('-') + timeStamp(time);
}

// Looks at the leading bytes only, so a truncated picture passes here and can still fail in
// imageGeometry(). The PNG branch asks for eight bytes because pngGeometry() starts reading behind
// the full signature.
bool StatisticsExcelExporter::_isSupportedImage(const QByteArray& bytes)
{
    static const QByteArray png("\x89PNG", 4);
    if (bytes.size() >= 8 && bytes.startsWith(png))
        return true;
    return bytes.size() >= 2 && quint8(bytes.at(0)) == 0xFF && quint8(bytes.at(1)) == 0xD8;
}

std::optional<StatisticsExcelExporter::ImageGeometry> StatisticsExcelExporter::imageGeometry(const QByteArray& bytes)
{
    if (!_isSupportedImage(bytes))
        return std::nullopt;
    // The check above left just two formats and at least two bytes, so the first byte is enough to
    // choose the parser.
    return quint8(bytes.at(0)) == 0x89 ? pngGeometry(bytes) : jpegGeometry(bytes);
}

std::optional<QByteArray> StatisticsExcelExporter::readLocalImage(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || file.size() > kMaxImageBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One byte more than allowed: if the file grew after the size test, the extra byte shows it
    // without reading the whole file.
    QByteArray bytes = file.read(kMaxImageBytes + 1);
    if (bytes.size() > kMaxImageBytes || !_isSupportedImage(bytes))
        return std::nullopt;
    return bytes;
}

// The address and timeouts are taken by value because the coroutine frame may outlive the caller's
// arguments. `network` is only referenced and must live until the task is done. While the frame is
// suspended, the signal handlers below work directly on its locals.
QCoro::Task<std::optional<QByteArray>> StatisticsExcelExporter::_downloadImage(QNetworkAccessManager& network,
                                                                               QString url, Timeouts timeouts)
{
    const QUrl address(url.trimmed());
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        co_return std::nullopt;

    QNetworkRequest request(address);
    // deleteLater() rather than delete, as the frame can be resumed from within one of the reply's
    // own signals. The smart pointer covers every co_return.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(network.get(request),
                                                                   [](QNetworkReply* r) { r->deleteLater(); });
    QNetworkReply* const raw = reply.get();
    // Every connection below ends with this object, before the frame's locals do.
    QObject scope;
    QByteArray body;
    bool failed = false;
    // Aborted from the event loop: abort() finishes the reply at once, which
    // would resume this frame inside the very signal that is calling here.
    const auto fail = [&] {
        // Set at once, while the abort waits in the event loop. Should the reply finish normally
        // in between, its error() would report nothing, and this flag alone marks the download as
        // failed.
        failed = true;
        QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
    };

    // One timer for the phase the transfer is in: connecting, waiting for the
    // headers, then waiting for each next piece of the body.
    QTimer phase;
    phase.setSingleShot(true);
    QObject::connect(&phase, &QTimer::timeout, &scope, fail);
    // Each start() restarts the running timer with the new phase's limit. By default that is 2 s
    // until the request is sent, 3 s until the headers arrive, then 3 s for each further piece, so
    // a slow but steady transfer is not cut off.
    QObject::connect(raw, &QNetworkReply::requestSent, &scope, [&] { phase.start(timeouts.headers); });
    QObject::connect(raw, &QNetworkReply::metaDataChanged, &scope, [&] {
        // Refuses a declared oversize before the body is loaded. Without a Content-Length the
        // limit is still enforced on the bytes received.
        const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kMaxImageBytes)
            return fail();
        phase.start(timeouts.idle);
    });
    QObject::connect(raw, &QNetworkReply::readyRead, &scope, [&] {
        if (failed)
            return;
        // Drained on every signal, so body.size() is the running total that the limit is tested
        // against.
        body += raw->readAll();
        if (body.size() > kMaxImageBytes)
            return fail();
        phase.start(timeouts.idle);
    });
    phase.start(timeouts.connect);

    co_await qCoro(raw).waitForFinished();
    // The outcome is settled now; a late timeout must not mark a finished transfer as failed.
    phase.stop();
    if (failed || raw->error() != QNetworkReply::NoError)
        co_return std::nullopt;
    // Picks up whatever arrived after the last readyRead. This can push the body over the limit,
    // so the size is tested once more below.
    body += raw->readAll();
    // A reply without a status code yields 0, which the range test refuses.
    const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299 || body.size() > kMaxImageBytes || !_isSupportedImage(body))
        co_return std::nullopt;
    co_return body;
}

// Tries the sources from cheapest to dearest: synced copy, file URL, plain path, then the network.
// Every failure ends in an empty optional, which later shows as the no-picture text.
QCoro::Task<std::optional<QByteArray>> StatisticsExcelExporter::pictureFor(QNetworkAccessManager& network,
                                                                           const Options& options,
                                                                           const WarehouseRecord& record)
{
    // The synced copy first: no transfer, and it is there offline.
    if (options.localImage) {
        if (const auto path = options.localImage(record)) {
            // A synced copy that is missing, too big or of another format does not end the search;
            // the record's own address is tried next.
            if (auto bytes = readLocalImage(*path))
                co_return bytes;
        }
    }
    const QString url = record.imageUrl.trimmed();
    if (url.isEmpty())
        co_return std::nullopt;
    const QUrl parsed(url);
    // A file URL is final: if the file cannot be read, no download is attempted.
    if (parsed.isLocalFile())
        co_return readLocalImage(parsed.toLocalFile());
    // A picture chosen on this device is stored as its plain path.
    if (QDir::isAbsolutePath(url) && QFileInfo(url).isFile())
        co_return readLocalImage(url);
    co_return co_await _downloadImage(network, url, options.timeouts);
}

// Layout by zero-based row: 0 title and export time, 1 empty, 2 headings, records from 3 on.
// `pictures` runs parallel to `records` and may be shorter, the missing ones counting as empty.
QByteArray StatisticsExcelExporter::buildWorkbook(const QList<WarehouseRecord>& records,
                                                  const QList<QByteArray>& pictures, const QString& title,
                                                  const QDateTime& time, bool unitColumn,
                                                  const QString& weightUnit)
{
    // The writer only writes to a file; it is read back and removed with the folder.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw std::runtime_error("生成 Excel 失败：无法创建临时文件");
    const QString path = scratch.filePath(QStringLiteral("statistics.xlsx"));

    XlsxWorkbook book(path);
    lxw_worksheet* sheet = book.addSheet(kSheetName);
    lxw_format* bold = book.boldFormat();

    const auto text = [sheet](int row, int column, const QString& value, lxw_format* format = nullptr) {
        XlsxWorkbook::writeText(sheet, row, column, value, format);
    };

    static constexpr double kWidths[] = {20, 24, 24, 20, 20, 30, 30, 30, 30, 12};
    // The tenth width belongs to the unit column and is used only when that column is asked for.
    const int columns = unitColumn ? 10 : 9;
    for (int column = 0; column < columns; ++column)
        XlsxWorkbook::check(worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), kWidths[column], nullptr));

    text(0, 0, title, bold);
    text(0, 1, QStringLiteral("导出时间: ") + timeStamp(time), bold);

    static const char* const kHeaders[] = {"商品图标", "商品种类", "商品名称", "数量", "金额",
                                           "客户/供应商", "商品码", "更新时间", "备注"};
    XlsxWorkbook::check(worksheet_set_row(sheet, 2, 28, nullptr));
    for (int column = 0; column < 9; ++column)
        text(2, column, QString::fromUtf8(kHeaders[column]), bold);
    // Last, so every other column stays where readers of the plain workbook expect it.
    if (unitColumn)
        text(2, 9, kUnitHeader, bold);

    for (qsizetype i = 0; i < records.size(); ++i) {
        const WarehouseRecord& record = records.at(i);
        const int row = 3 + int(i);
        // Heights are in points: 56 points are about 75 pixels at 96 dpi, which leaves room for
        // the 48-pixel picture.
        XlsxWorkbook::check(worksheet_set_row(sheet, lxw_row_t(row), 56, nullptr));

        bool placed = false;
        const QByteArray picture = i < pictures.size() ? pictures.at(i) : QByteArray();
        // Empty bytes fail the signature check, so a record without a picture goes straight to the
        // text below.
        if (const auto geometry = imageGeometry(picture)) {
            lxw_image_options options {};
            // The writer sizes a picture by its pixels at its own resolution.
            options.x_scale = double(kImagePixels) / geometry->pixels.width() * geometry->xDpi / 96.0;
            // A side of 480 pixels at 192 dpi gets 48 / 480 * 192 / 96 = 0.2. The writer would
            // draw it 240 pixels long, and 0.2 of that is 48. Each axis has its own scale, so a
            // picture that is not square is stretched to 48 by 48.
            options.y_scale = double(kImagePixels) / geometry->pixels.height() * geometry->yDpi / 96.0;
            // The picture travels with its cell when rows or columns shift but keeps its size.
            options.object_position = LXW_OBJECT_MOVE_DONT_SIZE;
            const lxw_error inserted = worksheet_insert_image_buffer_opt(
                sheet, lxw_row_t(row), 0, reinterpret_cast<const unsigned char*>(picture.constData()),
                size_t(picture.size()), &options);
            // Not passed to check() like the other writer calls: a refused picture costs only its
            // own cell, not the export.
            placed = inserted == LXW_NO_ERROR;
            if (!placed)
                qCWarning(lcExcelExport) << "picture not placed:" << lxw_strerror(inserted);
        }
        if (!placed)
            text(row, 0, kNoImage);
        text(row, 1, record.goodsKind);
        text(row, 2, record.goodsName);
        XlsxWorkbook::check(worksheet_write_number(sheet, lxw_row_t(row), 3, record.count, nullptr));
        XlsxWorkbook::check(worksheet_write_number(sheet, lxw_row_t(row), 4, record.price, nullptr));
        text(row, 5, record.party);
        text(row, 6, record.qrCode);
        text(row, 7, record.time);
        text(row, 8, record.mark);
        if (unitColumn)
            text(row, 9, unitOf(record, weightUnit));
    }

    // libxlsxwriter assembles the file on closing; before this there is no finished workbook to
    // read back.
    book.close();
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly))
        throw std::runtime_error("生成 Excel 失败：无法读取生成的文件");
    return written.readAll();
}

QString StatisticsExcelExporter::unitOf(const WarehouseRecord& record, const QString& weightUnit)
{
    // The count's unit: the small unit of a conversion, else the goods' unit.
    const QString unit = record.secondUnit.trimmed().isEmpty() ? record.firstUnit.trimmed() : record.secondUnit.trimmed();
    // The weight unit is the last resort. A weighed record with a unit of its own keeps that; one
    // with both units blank gets, say, "kg".
    if (unit.isEmpty() && record.isWeighed)
        return weightUnit;
    return unit;
}

QString StatisticsExcelExporter::freePath(const QString& folder, const QString& stem, const QString& numbered)
{
    const QDir dir(folder);
    QString path = dir.filePath(stem + QStringLiteral(".xlsx"));
    // Counting starts at 2 because the plain name stands for the first: S.xlsx, S-2.xlsx,
    // S-3.xlsx.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(numbered.arg(stem).arg(n));
    return path;
}

// The returned value is the failure text; an empty optional means success. Callers therefore treat
// "has a value" as the error case.
std::optional<QString> StatisticsExcelExporter::writeFileTo(const QByteArray& bytes, const QString& path)
{
    const QString failure = QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(path));
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return failure;
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and renames it on commit(). If any step before that
    // fails, the temporary is dropped and an existing file at `path` stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        return failure;
    return std::nullopt;
}

StatisticsExportResult StatisticsExcelExporter::_writeFile(const QByteArray& bytes, const QString& fileName,
                                                           const QStringList& folders)
{
    // Gives every folder the same name and stops at the first success; failures are logged and
    // only matter when no folder is left.
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        const QString path = QDir(folder).filePath(fileName);
        if (const auto failure = writeFileTo(bytes, path)) {
            qCWarning(lcExcelExport).noquote() << "cannot write into" << folder;
            continue;
        }
        return {path, {}};
    }
    return {{}, kNoWritableFolder};
}

QCoro::Task<StatisticsExportResult> StatisticsExcelExporter::exportRecords(QList<WarehouseRecord> records,
                                                                           QString title) const
{
    // The export runs on copies: it may outlive this object.
    return run(m_options, std::move(records), std::move(title));
}

// Static and with its arguments by value, so the suspended frame holds no reference to the
// exporter or to the caller's list.
QCoro::Task<StatisticsExportResult> StatisticsExcelExporter::run(Options options, QList<WarehouseRecord> records,
                                                                 QString title)
{
    // Read once, before the downloads, so the time in the sheet and the one in the file name
    // agree.
    const QDateTime time = options.clock();
    QList<QByteArray> pictures;
    pictures.reserve(records.size());
    {
        // One manager serves all downloads and is gone before the workbook is built. It must
        // outlive each awaited pictureFor(), which only borrows it.
        QNetworkAccessManager network;
        for (const WarehouseRecord& record : records) {
            const auto picture = co_await pictureFor(network, options, record);
            // An empty entry keeps the list in step with `records`; skipping it would shift every
            // later picture up a row.
            pictures.append(picture.value_or(QByteArray()));
        }
    }
    QByteArray workbook;
    try {
        workbook = buildWorkbook(records, pictures, title, time, options.unitColumn, options.weightUnit);
    } catch (const std::exception& error) {
        // A failed build ends here, before any export folder is touched.
        co_return StatisticsExportResult {{}, QString::fromUtf8(error.what())};
    }
    co_return _writeFile(workbook, _fileName(title, time) + QStringLiteral(".xlsx"), options.folders);
}
