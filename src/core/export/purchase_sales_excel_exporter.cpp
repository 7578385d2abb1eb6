/*
 * Turns the purchase-and-sales lists into xlsx bytes and saves them in the first folder that
 * accepts them. buildWorkbook() fills the sheets, with writeParties() serving both contact lists,
 * which differ only in their data and count heading. exportTo() builds the bytes once, then walks
 * the folders, taking the time stamp, the free file name and the write itself from
 * StatisticsExcelExporter. A failed build ends up as text in the result, so callers look at the
 * result and not for an exception.
 */
#include "export/purchase_sales_excel_exporter.h"

#include "export/xlsx_workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

Q_LOGGING_CATEGORY(lcPartyExport, "stockmere.export.parties")

namespace PurchaseSalesExcel {

namespace {

void writeParties(XlsxWorkbook& book, lxw_format* bold, const QString& name, const QList<ContactItem>& parties,
                  const QMap<QString, int>& counts, const QString& countHeader)
{
    lxw_worksheet* sheet = book.addSheet(name);
    const QStringList headers{QStringLiteral("名称"), QStringLiteral("电话"), QStringLiteral("星级"),
                              QStringLiteral("备注"), countHeader};
    // One width per heading, by index: a heading added to the list above needs a width here too,
    // or the loop reads past the array.
    static constexpr double kWidths[] = {24, 18, 8, 30, 12};
    for (int column = 0; column < headers.size(); ++column) {
        XlsxWorkbook::check(worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), kWidths[column], nullptr));
        XlsxWorkbook::writeText(sheet, 0, column, headers[column], bold);
    }
    for (qsizetype i = 0; i < parties.size(); ++i) {
        const ContactItem& party = parties.at(i);
        // Row 0 holds the headings, so party 0 goes to row 1.
        const int row = int(i) + 1;
        XlsxWorkbook::writeText(sheet, row, 0, party.name);
        XlsxWorkbook::writeText(sheet, row, 1, party.phone);
        XlsxWorkbook::writeText(sheet, row, 2, party.stars);
        XlsxWorkbook::writeText(sheet, row, 3, party.mark);
        // Counts are looked up by the party's name. A party without an entry gets 0, and two
        // parties of the same name show the same count.
        XlsxWorkbook::check(worksheet_write_number(sheet, lxw_row_t(row), 4, counts.value(party.name), nullptr));
    }
}

} // namespace

QByteArray buildWorkbook(const PurchaseSalesData& data)
{
    // The writer only writes to a file; it is read back and removed with the folder.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw std::runtime_error("生成 Excel 失败：无法创建临时文件");
    const QString path = scratch.filePath(QStringLiteral("parties.xlsx"));
    {
        // The block ends the workbook object before its file is opened for reading. libxlsxwriter
        // assembles the file only on closing, so close() has to come before the read.
        XlsxWorkbook book(path);
        lxw_format* bold = book.boldFormat();
        writeParties(book, bold, kSupplierSheet, data.suppliers, data.supplierRecordCounts, QStringLiteral("入库单数"));
        writeParties(book, bold, kCustomerSheet, data.customers, data.customerRecordCounts, QStringLiteral("出库单数"));

        lxw_worksheet* prices = book.addSheet(kSpecialPriceSheet);
        const QStringList headers{QStringLiteral("客户"), QStringLiteral("商品"), QStringLiteral("价格")};
        // Runs parallel to the three headings, like the widths in writeParties().
        static constexpr double kWidths[] = {24, 30, 12};
        for (int column = 0; column < headers.size(); ++column) {
            XlsxWorkbook::check(
                worksheet_set_column(prices, lxw_col_t(column), lxw_col_t(column), kWidths[column], nullptr));
            XlsxWorkbook::writeText(prices, 0, column, headers[column], bold);
        }
        for (qsizetype i = 0; i < data.specialPrices.size(); ++i) {
            const SpecialCustomerPriceItem& item = data.specialPrices.at(i);
            const int row = int(i) + 1;
            XlsxWorkbook::writeText(prices, row, 0, item.customerName);
            XlsxWorkbook::writeText(prices, row, 1, item.goodsName);
            XlsxWorkbook::check(worksheet_write_number(prices, lxw_row_t(row), 2, item.price, nullptr));
        }
        book.close();
    }
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly))
        throw std::runtime_error("生成 Excel 失败：无法读取生成的文件");
    return written.readAll();
}

StatisticsExportResult exportTo(const PurchaseSalesData& data, const QStringList& folders, const QDateTime& time)
{
    QByteArray bytes;
    try {
        bytes = buildWorkbook(data);
    } catch (const std::exception& error) {
        // No path and a text: ok() on this result is false. No folder has been touched yet.
        return {{}, QString::fromUtf8(error.what())};
    }
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        // The free name is sought anew in each folder. With a stem S, a folder already holding
        // S.xlsx gets S-2.xlsx, while the next folder may still take plain S.xlsx.
        const QString path = StatisticsExcelExporter::freePath(
            folder, QStringLiteral("进销关系-") + StatisticsExcelExporter::timeStamp(time), QStringLiteral("%1-%2.xlsx"));
        // writeFileTo() returns the failure text, so a value here means the write failed and the
        // next folder is tried.
        if (StatisticsExcelExporter::writeFileTo(bytes, path)) {
            qCWarning(lcPartyExport).noquote() << "cannot write into" << folder;
            continue;
        }
        return {path, {}};
    }
    // Also the outcome for an empty folder list or one of empty strings only.
    return {{}, StatisticsExcelExporter::kNoWritableFolder};
}

} // namespace PurchaseSalesExcel
