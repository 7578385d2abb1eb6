#pragma once

#include <QString>

#include <stdexcept>

#include <xlsxwriter.h>

// Owns a workbook until workbook_close() has written and freed it; any other
// way out frees it unwritten. Failures are thrown as std::runtime_error with
// the user text ("生成 Excel 失败：…").
class XlsxWorkbook {
public:
    explicit XlsxWorkbook(const QString& path);
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    lxw_workbook* get() const { return m_book; }
    lxw_worksheet* addSheet(const QString& name);
    lxw_format* boldFormat();
    // Writes the file; throws on failure.
    void close();

    static std::runtime_error failure(lxw_error error);
    static void check(lxw_error error);
    // A cell holds at most 32,767 characters; a longer text would fail the whole workbook.
    static QString cellText(const QString& text);
    static void writeText(lxw_worksheet* sheet, int row, int column, const QString& value,
                          lxw_format* format = nullptr);

private:
    lxw_workbook* m_book;
};
