/*
 * Wraps a libxlsxwriter workbook so that each library failure checked here becomes an exception
 * with a user-facing text. A caller constructs it, adds sheets and formats, writes cells, then
 * calls close(); leaving early through an exception lets the destructor release the workbook.
 */
#include "export/xlsx_workbook.h"

#include <QFile>

#include <utility>

XlsxWorkbook::XlsxWorkbook(const QString& path) : m_book(workbook_new(QFile::encodeName(path).constData()))
{
    if (!m_book)
        throw std::runtime_error("生成 Excel 失败：无法创建工作簿");
}

XlsxWorkbook::~XlsxWorkbook()
{
    if (m_book)
        lxw_workbook_free(m_book);
}

lxw_worksheet* XlsxWorkbook::addSheet(const QString& name)
{
    lxw_worksheet* sheet = workbook_add_worksheet(m_book, name.toUtf8().constData());
    if (!sheet)
        throw std::runtime_error("生成 Excel 失败：无法创建工作表");
    return sheet;
}

lxw_format* XlsxWorkbook::boldFormat()
{
    // Each call adds another format to the workbook, which owns it; get one and reuse it across
    // cells.
    lxw_format* bold = workbook_add_format(m_book);
    if (!bold)
        throw std::runtime_error("生成 Excel 失败：无法创建工作表");
    format_set_bold(bold);
    return bold;
}

void XlsxWorkbook::close()
{
    // The member is cleared before the result is checked, so when check() throws, the destructor
    // does not free the workbook a second time.
    check(workbook_close(std::exchange(m_book, nullptr)));
}

std::runtime_error XlsxWorkbook::failure(lxw_error error)
{
    const QString reason = QString::fromUtf8(lxw_strerror(error));
    return std::runtime_error(QStringLiteral("生成 Excel 失败：%1").arg(reason).toStdString());
}

void XlsxWorkbook::check(lxw_error error)
{
    if (error != LXW_NO_ERROR)
        throw failure(error);
}

QString XlsxWorkbook::cellText(const QString& text)
{
    constexpr qsizetype kMaxCellText = 32767;
    // Counts UTF-16 units: 40,000 are cut to the first 32,767.
    return text.size() > kMaxCellText ? text.left(kMaxCellText) : text;
}

void XlsxWorkbook::writeText(lxw_worksheet* sheet, int row, int column, const QString& value, lxw_format* format)
{
    const QByteArray utf8 = cellText(value).toUtf8();
    check(worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), format));
}
