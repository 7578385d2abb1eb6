#pragma once

#include <QFile>
#include <QString>

#include <xlsxwriter.h>

#include <stdexcept>
#include <utility>

// Owns a workbook of the xlsx writer until workbook_close() has written and
// freed it; any other way out frees it unwritten.
class XlsxBook {
public:
    explicit XlsxBook(const QString& path) : m_book(workbook_new(QFile::encodeName(path).constData())) {}
    ~XlsxBook()
    {
        if (m_book)
            lxw_workbook_free(m_book);
    }
    XlsxBook(const XlsxBook&) = delete;
    XlsxBook& operator=(const XlsxBook&) = delete;

    lxw_workbook* get() const { return m_book; }
    lxw_error close() { return workbook_close(std::exchange(m_book, nullptr)); }

    // The user text of a writer failure.
    static std::runtime_error failure(lxw_error error)
    {
        const QString reason = QString::fromUtf8(lxw_strerror(error));
        return std::runtime_error(QStringLiteral("生成 Excel 失败：%1").arg(reason).toStdString());
    }
    static void check(lxw_error error)
    {
        if (error != LXW_NO_ERROR)
            throw failure(error);
    }
    // A cell holds at most 32,767 characters; a longer text would fail the whole workbook.
    static QString cellText(const QString& text)
    {
        constexpr qsizetype kMaxCellText = 32767;
        return text.size() > kMaxCellText ? text.left(kMaxCellText) : text;
    }

private:
    lxw_workbook* m_book;
};
