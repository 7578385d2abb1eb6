#pragma once

#include "features/warehouse/models/warehouse_records.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// What an export came to: the written file, or the user text of its failure.
struct StatisticsExportResult {
    QString path;
    QString error;

    bool ok() const { return error.isEmpty() && !path.isEmpty(); }
};

// How long a picture download may wait in each phase.
struct StatisticsExportTimeouts {
    std::chrono::milliseconds connect{2000};
    std::chrono::milliseconds headers{3000};
    // Between two pieces of the body.
    std::chrono::milliseconds idle{3000};
};

struct StatisticsExportOptions {
    // Tried in order; the user's downloads, documents and temporary folders by default.
    QStringList folders;
    // "Now", for the sheet and the file name.
    std::function<QDateTime()> clock;
    StatisticsExportTimeouts timeouts;
    // A local file holding the record's picture (the synced goods icons), if any.
    std::function<std::optional<QString>(const WarehouseRecord&)> localImage;
    // A last column "单位" with the unit each count is in (weighed goods without one: the weight unit).
    bool unitColumn = false;
    QString weightUnit = QStringLiteral("kg");
};

// A list of records as a one-sheet workbook "统计": title and export time,
// a header row, then one row per record with its picture in the first column.
// Pictures are read from local copies where they can be had, otherwise
// fetched over HTTP one after another; a picture that cannot be had leaves
// "无图标" in its cell and never fails the export.
class StatisticsExcelExporter {
public:
    using Timeouts = StatisticsExportTimeouts;
    using Options = StatisticsExportOptions;

    static constexpr qint64 kMaxImageBytes = 3 * 1024 * 1024;
    static constexpr int kImagePixels = 48;
    static inline const QString kFilePrefix = QStringLiteral("零售货栈通-");
    static inline const QString kSheetName = QStringLiteral("统计");
    static inline const QString kNoImage = QStringLiteral("无图标");
    static inline const QString kUnitHeader = QStringLiteral("单位");
    static inline const QString kNoWritableFolder = QStringLiteral("无法写入导出文件（下载/文档/临时目录均不可写）");

    // Missing folders and clock take the defaults.
    explicit StatisticsExcelExporter(Options options = {});

    const Options& options() const { return m_options; }
    static QStringList defaultFolders();

    // Writes the workbook into the first writable folder. Never throws.
    QCoro::Task<StatisticsExportResult> exportRecords(QList<WarehouseRecord> records, QString title) const;

    // "零售货栈通-" + the title with each run of \ / : * ? " < > | and white
    // space made one "_", "-" and the time as yyyyMMdd_HHmmss; no extension.
    static QString _fileName(const QString& title, const QDateTime& time);
    static QString timeStamp(const QDateTime& time);

    // The bytes of an http(s) picture, or none on any failure: a bad address,
    // a timeout, a status outside 2xx, more than kMaxImageBytes, not PNG or JPEG.
    static QCoro::Task<std::optional<QByteArray>> _downloadImage(QNetworkAccessManager& network, QString url,
                                                                 Timeouts timeouts = {});
    // A local picture file under the same rules.
    static std::optional<QByteArray> readLocalImage(const QString& path);
    static bool _isSupportedImage(const QByteArray& bytes);

    // Pixel size and resolution of a PNG or JPEG, as the workbook's writer reads them.
    struct ImageGeometry {
        QSize pixels;
        double xDpi = 96;
        double yDpi = 96;
    };
    static std::optional<ImageGeometry> imageGeometry(const QByteArray& bytes);

    // Writes `bytes` as `fileName` into the first of `folders` that takes it;
    // the path, or the user text when none did.
    static StatisticsExportResult _writeFile(const QByteArray& bytes, const QString& fileName,
                                             const QStringList& folders);
    // Replaces `path` atomically, creating its folder; the user text on failure.
    static std::optional<QString> writeFileTo(const QByteArray& bytes, const QString& path);
    // `stem`.xlsx in `folder`, or, while that is taken, `numbered` with the stem
    // and 2, 3, … ("%1-%2.xlsx"), so an export never replaces an earlier one.
    static QString freePath(const QString& folder, const QString& stem, const QString& numbered);

    // The workbook itself, pictures given per record (empty: none). Throws
    // std::runtime_error with the user text when the writer fails.
    // With `unitColumn` the rows end in the goods' unit (see Options).
    static QByteArray buildWorkbook(const QList<WarehouseRecord>& records, const QList<QByteArray>& pictures,
                                    const QString& title, const QDateTime& time, bool unitColumn = false,
                                    const QString& weightUnit = {});
    // The unit a row's count is in: the small unit of a conversion, else the goods' unit, else for weighed goods the weight unit.
    static QString unitOf(const WarehouseRecord& record, const QString& weightUnit);

private:
    static QCoro::Task<StatisticsExportResult> run(Options options, QList<WarehouseRecord> records, QString title);
    static QCoro::Task<std::optional<QByteArray>> pictureFor(QNetworkAccessManager& network, const Options& options,
                                                             const WarehouseRecord& record);

    Options m_options;
};
