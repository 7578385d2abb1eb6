#pragma once

#include <QFile>
#include <QString>

#include <xlsxwriter.h>

#include <utility>

// Owns a workbook of the xlsx writer until workbook_close() has written and
// freed it; any other way out frees it unwritten.
class XlsxWorkbook {
public:
    explicit XlsxWorkbook(const QString& path) : m_book(workbook_new(QFile::encodeName(path).constData())) {}
    ~XlsxWorkbook()
    {
        if (m_book)
            lxw_workbook_free(m_book);
    }
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    lxw_workbook* get() const { return m_book; }
    lxw_error close() { return workbook_close(std::exchange(m_book, nullptr)); }

private:
    lxw_workbook* m_book;
};
