#pragma once

#include "features/xls/models/xls_row.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class LocalDatabase;
struct XlsxCell;
class XlsxReader;

// A workbook refused or an import that failed; the message is the user text.
class XlsImportError : public std::runtime_error {
public:
    explicit XlsImportError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Builds a warehouse's stock from a workbook: reads and classifies its rows
// against the goods table, and books them as stock-in records. The workbook
// is outside input; every bound below ends the read with a message.
class XlsImportRepository {
public:
    using Clock = std::function<QDateTime()>;

    struct Limits {
        qint64 maxFileBytes = qint64(50) * 1024 * 1024;
        // Data rows (rows naming a kind or a goods) of the first sheet.
        int maxRows = 100000;
        qsizetype maxCellText = 32767; // the most a spreadsheet cell holds
        qsizetype maxSharedStrings = 1000000;
        qint64 maxEntryBytes = qint64(100) * 1024 * 1024;
        double maxCompressionRatio = 200;
    };

    static inline const QString kTemplateSheetName = QStringLiteral("建库模板");
    static inline const QString kTemplateFileName = QStringLiteral("建库模板.xlsx");

    explicit XlsImportRepository(LocalDatabase& database, Clock clock = {});

    void setLimits(const Limits& limits) { m_limits = limits; }
    const Limits& limits() const { return m_limits; }

    // The data rows of the first sheet, classified for the warehouse; none
    // for a workbook without sheets. Throws XlsImportError.
    QList<XlsRow> parsePreview(const QByteArray& bytes, int warehouseId);
    // The same for a file, its size checked before it is read.
    QList<XlsRow> parsePreviewFile(const QString& path, int warehouseId);

    // Books every row that is not a conflict, in one transaction: all rows or
    // none. A row that cannot be booked throws XlsImportError naming it.
    XlsImportSummary applyImport(const QList<XlsRow>& rows, int warehouseId);

    // The template workbook: headers and one example row, all text cells.
    static QByteArray buildTemplate();
    static const QStringList& templateHeaders();
    static const QStringList& templateExample();

    // A cell's text by its type; "" for no cell.
    static QString _cellText(const XlsxCell* cell);
    // Counts and prices as the import stores them: integers bare, others with three decimals.
    static QString _storedNumber(double value);

private:
    QString refusalOf(const XlsxReader& reader) const;

    LocalDatabase& m_database;
    Clock m_clock;
    Limits m_limits;
};
