/*
 * Lays out the inventory warnings as an xlsx sheet and stores it in a folder under a free name.
 * build writes through libxlsxwriter into a scratch file, closes it and reads the bytes back;
 * write calls build and turns a thrown error into the text of its result. Row and column indexes
 * count from 0.
 */
#include "export/warning_workbook.h"

#include "export/xlsx_workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace WarningWorkbook {

QByteArray build(const QList<InventoryWarningItem>& items, const QDateTime& time)
{
    // The writer only writes to a file; it is read back and removed with the folder.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw std::runtime_error("生成 Excel 失败：无法创建临时文件");
    const QString path = scratch.filePath(QStringLiteral("warnings.xlsx"));
    // Declared after scratch, so it is destroyed first and the workbook is let go before its
    // folder is removed.
    XlsxWorkbook book(path);
    if (!book.get())
        throw std::runtime_error("生成 Excel 失败：无法创建工作簿");
    lxw_worksheet* sheet = workbook_add_worksheet(book.get(), kSheetName.toUtf8().constData());
    lxw_format* bold = workbook_add_format(book.get());
    if (!sheet || !bold)
        throw std::runtime_error("生成 Excel 失败：无法创建工作表");
    format_set_bold(bold);

    const auto text = [sheet](int row, int column, const QString& value, lxw_format* format = nullptr) {
        // The bytes need a name of their own: constData() has to stay valid through the write call
        // below.
        const QByteArray utf8 = XlsxWorkbook::cellText(value).toUtf8();
        XlsxWorkbook::check(worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), format));
    };
    const auto number = [sheet](int row, int column, std::optional<double> value) {
        // No limit stays an empty cell.
        if (value)
            XlsxWorkbook::check(worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(column), *value, nullptr));
    };

    // One width for each header, in the same order. A new column needs an entry here and in
    // kHeaders, and both loop bounds raised.
    static constexpr double kWidths[] = {18, 30, 10, 12, 10, 12, 12, 24};
    for (int column = 0; column < 8; ++column)
        XlsxWorkbook::check(worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), kWidths[column], nullptr));
    text(0, 0, kSheetName, bold);
    text(0, 1, QStringLiteral("导出时间: ") + StatisticsExcelExporter::timeStamp(time), bold);
    static const char* const kHeaders[] = {"商品种类", "商品名称", "状态", "库存", "单位", "下限", "上限", "更新时间"};
    // Row index 1 stays empty, as a gap between the title and the header.
    for (int column = 0; column < 8; ++column)
        text(2, column, QString::fromUtf8(kHeaders[column]), bold);

    for (qsizetype i = 0; i < items.size(); ++i) {
        const InventoryWarningItem& item = items.at(i);
        // Item 0 lands on index 3, which a spreadsheet shows as row 4.
        const int row = 3 + int(i);
        text(row, 0, item.goodsKind);
        text(row, 1, item.displayName);
        // The list knows two states: whatever is not over its upper limit is shown as low stock.
        text(row, 2, item.isOver ? QStringLiteral("超上限") : QStringLiteral("低库存"));
        number(row, 3, item.count);
        text(row, 4, item.firstUnit);
        number(row, 5, item.minCount);
        number(row, 6, item.maxCount);
        text(row, 7, item.time);
    }

    // The file is complete only once the book is closed, so reading it back has to wait until
    // here.
    book.close();
    QFile written(path);
    if (!written.open(QIODevice::ReadOnly))
        throw std::runtime_error("生成 Excel 失败：无法读取生成的文件");
    return written.readAll();
}

StatisticsExportResult write(const QList<InventoryWarningItem>& items, const QString& folder, const QDateTime& time)
{
    QByteArray bytes;
    try {
        bytes = build(items, time);
    } catch (const std::exception& error) {
        return {{}, QString::fromUtf8(error.what())};
    }
    // Tested after building, so a failure of the writer is reported ahead of a missing folder.
    if (folder.isEmpty())
        return {{}, QStringLiteral("找不到下载目录")};
    const QString path = StatisticsExcelExporter::freePath(
        folder, kFilePrefix + StatisticsExcelExporter::timeStamp(time), QStringLiteral("%1 (%2).xlsx"));
    // A returned value is the error text; an empty optional means the file was written.
    if (const auto failure = StatisticsExcelExporter::writeFileTo(bytes, path))
        return {{}, *failure};
    return {path, {}};
}

} // namespace WarningWorkbook
